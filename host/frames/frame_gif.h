// The host's animated GIF of a dissolve, written frame by frame from the two pages and the log
// of the module's copies: the old page in its own colours in the global table, the new page's
// in a local table on every later frame, each page scaled and quantized once.
#pragma once

#include "host/frames/frame.h"
#include "host/gif/gif_output.h"
#include "host/recorder/copy_log.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The GIF's size for pages of the given size and the width asked for (0: the page's own). The
// height keeps the page's proportions; an enlargement stops at the largest page accepted
// (host/pages/page_limits.h), and bLimited says so.
struct GifSize
{
    int nWidth;
    int nHeight;
    bool bLimited;
};
GifSize GifSizeFor(int nPageWidth, int nPageHeight, int nRequestedWidth);

struct FrameGifInput
{
    const uint32_t* pOld; // 0x00RRGGBB, top-down rows
    const uint32_t* pNew; // the source of the copies
    int nWidth;
    int nHeight;
    const CopyLog* pLog;
    const std::vector<Frame>* pFrames; // the first shows the old page whole, its copies deferred
    GifSize size;
};

struct PageColours
{
    int nColours = 0;
    bool bExact = false; // the page's own colours, else quantized and dithered
};

struct FrameGifReport
{
    PageColours oldPage;
    PageColours newPage;
    size_t nFrames = 0;    // written
    size_t nBytes = 0;     // handed to the sink
    size_t nBytesHeld = 0; // the most the writer held at once for its frames and their bytes
    bool bWritten = false; // false when the sink refused the bytes
};

// Every frame after the first leaves the pixels it does not change transparent, and its image
// covers only the rectangle its changes fall in; a GIF pixel shows the new page once the copies
// have reached the middle of the page pixels under it. The bytes go to the sink as they are
// made. onFrame is called after each frame with the frames written and their count.
bool WriteFrameGif(const FrameGifInput& input, CGifSink& sink, FrameGifReport& report,
                   const std::function<void(size_t, size_t)>& onFrame);
