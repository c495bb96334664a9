// The largest page the preview host takes, given by size or read from a picture, and the largest
// GIF it makes of one. Portable: the frames' GIF is built natively too.
#pragma once

const int kMaxPageSide = 8192;
const long long kMaxPagePixels = 16LL * 1024 * 1024;
