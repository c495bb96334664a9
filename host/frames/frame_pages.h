// The frames of the effect as whole pages of pixels, made one at a time, for the frame files.
#pragma once

#include "host/frames/frame.h"
#include "host/pages/page_image.h"
#include "host/recorder/copy_log.h"

#include <windows.h>

#include <functional>
#include <vector>

// Replays the log onto one copy of the old page and hands over the page as it stands at each
// frame, in order; stops, and gives false, when onFrame does.
bool ReplayFrames(const std::vector<Frame>& frames, const CopyLog& log, const CPageImage& oldPage,
                  const CPageImage& newPage,
                  const std::function<bool(size_t nFrame, const DWORD* pPixels)>& onFrame);

// Whether the old page with every logged copy replayed onto it shows what the destination does.
bool ReplaysToDestination(const CopyLog& log, const CPageImage& oldPage, const CPageImage& newPage,
                          const CPageImage& destination);
