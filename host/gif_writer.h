// The host's animated GIF of a dissolve, made from the two pages and the log of the module's
// copies: one palette for all frames, each frame's indices from the pages' indexed pixels.
#pragma once

#include "host/copy_log.h"
#include "host/frame.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct DissolveGifInput
{
    const uint32_t* pOld; // 0x00RRGGBB, top-down rows
    const uint32_t* pNew; // the source of the copies
    int nWidth;
    int nHeight;
    const CopyLog* pLog;
    std::vector<Frame> frames; // the first shows the old page whole
    int nGifWidth;                    // 0, or narrower than the page: scaled, nearest neighbour
};

struct DissolveGifReport
{
    int nWidth = 0; // of the GIF
    int nHeight = 0;
    bool bExactColours = false; // every colour of the pages is in the palette
    int nColours = 0;
};

// Every frame after the first leaves the pixels it does not change transparent, and its image
// covers only the rectangle its changes fall in. onFrame is called after each frame with the
// frames written and their count.
void WriteDissolveGif(const DissolveGifInput& input, std::vector<uint8_t>& bytes,
                      DissolveGifReport& report,
                      const std::function<void(size_t, size_t)>& onFrame);
