// The largest page the preview host takes, given by size or read from a picture, and the largest
// GIF it makes of one. Portable: the frames' GIF is built natively too.
#pragma once

#include <string>

const int kMaxPageSide = 8192;
const long long kMaxPagePixels = 16LL * 1024 * 1024;

// The limits as the messages write them: "8192", "16M".
inline std::string MaxPageSideText()
{
    return std::to_string(kMaxPageSide);
}
inline std::string MaxPagePixelsText()
{
    return std::to_string(kMaxPagePixels / (1024 * 1024)) + "M";
}
