// The sampled frames written as PNG files with a list of their times.
#pragma once

#include "host/frame_pages.h"

#include <wincodec.h>

#include <string>
#include <vector>

// Writes DIR\frame_NNNN.png for each frame and DIR\frames.txt ("frame_0000.png 0.0" per line,
// the time in ms since the start of the call, then "end" and the call's end time), after
// removing the frame files of an earlier run there. On failure none of this run's files is left.
bool WriteFrameFiles(IWICImagingFactory* pFactory, const std::wstring& strDir,
                     const std::vector<SampledFrame>& frames, int nWidth, int nHeight,
                     double dEndMs, std::string& strError);
