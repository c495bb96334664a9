// The effect's frames written out, as an animated GIF or as PNG files: each output checked before
// the effect plays, and put in place of an earlier run's only once it is whole.
#pragma once

#include "host/frames/file_writer.h"
#include "host/frames/frame.h"
#include "host/frames/frame_gif.h"
#include "host/frames/frame_timing.h"
#include "host/pages/page_image.h"
#include "host/recorder/copy_log.h"

#include <wincodec.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Before anything plays, after every check that writes nothing: the GIF's temporary file can be
// made beside it, and the frames folder exists (framesFolder makes it when its parent does, and
// removes it again when nothing was written into it) and holds no frame an earlier run did not
// list. An empty path checks nothing.
bool CheckFrameOutputs(const std::wstring& strGif, const std::wstring& strFramesDir,
                       COutputFolder& framesFolder, std::string& strError);

// What each writer is given: the frames, the log of copies they show, and the two pages.
struct FrameSource
{
    const std::vector<Frame>& frames;
    const CopyLog& log;
    const CPageImage& oldPage;
    const CPageImage& newPage;
};

// Asked before every write and before the output is put in place: once it says so the writing
// stops, what was written is dropped and the earlier output stays as it was.
typedef std::function<bool()> StopTest;
// Called as the frames are written, with the frames done and their count.
typedef std::function<void(size_t, size_t)> FrameProgress;

struct GifLayout
{
    int nSlow;     // the effect plays this many times slower
    int nHoldMs;   // the old page before and the new page after the effect, each this long
    int nGifWidth; // 0: the page's own width
};

struct GifWritten
{
    GifTiming timing;
    GifSize size;
    FrameGifReport report;
};

bool WriteGifFile(const std::wstring& strPath, const FrameSource& source, const GifLayout& layout,
                  const StopTest& isStopped, const FrameProgress& onFrame, GifWritten& gif,
                  std::string& strError);

// DIR\frame_NNNN.png for each frame and their times in DIR\frames.txt; nWritten the files.
bool WriteFrameFiles(IWICImagingFactory* pFactory, const std::wstring& strDir,
                     const FrameSource& source, const StopTest& isStopped,
                     const FrameProgress& onFrame, size_t& nWritten, std::string& strError);
