// Outputs that would overwrite one of the run's inputs, refused before anything is written.
#pragma once

#include <string>
#include <vector>

struct RunInput
{
    const char* pszRole; // "the old page", "the module", ...
    std::wstring strPath;
};

// False with strError when the GIF would replace an input, or an input lies in the frames
// folder under a name the frames are written as (frame_NNNN.png, frames.txt). Files are told
// apart by the identity the file system gives them, so a path spelt with another case, a short
// name, "..", or either slash is still the same file. An empty path checks nothing.
bool CheckOutputsSpareInputs(const std::wstring& strGif, const std::wstring& strFramesDir,
                             const std::vector<RunInput>& inputs, std::string& strError);
