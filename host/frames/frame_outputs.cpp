// Writing the frames to their files, dropped whole when the writing stops.
#include "host/frames/frame_outputs.h"

#include "host/frames/frame_files.h"
#include "host/frames/frame_pages.h"

namespace
{

// The GIF's bytes go to its file as they are made.
class CFileSink : public CGifSink
{
  public:
    CFileSink(CReplacingFile& file, const StopTest& isStopped)
        : m_file(file), m_isStopped(isStopped)
    {
    }
    // Once stopped the writing fails: the new GIF is dropped and the earlier one kept.
    bool Write(const uint8_t* pBytes, size_t nBytes) override
    {
        return !m_isStopped() && m_file.Write(pBytes, nBytes);
    }

  private:
    CReplacingFile& m_file;
    const StopTest& m_isStopped;
};

} // namespace

bool CheckFrameOutputs(const std::wstring& strGif, const std::wstring& strFramesDir,
                       COutputFolder& framesFolder, std::string& strError)
{
    if (!strGif.empty() && !CheckOutputFile(strGif, strError))
        return false;
    if (!strFramesDir.empty() && (!framesFolder.Prepare(strFramesDir, strError) ||
                                  !CheckFrameFolder(strFramesDir, strError)))
        return false;
    return true;
}

bool WriteGifFile(const std::wstring& strPath, const FrameSource& source, const GifLayout& layout,
                  const StopTest& isStopped, const FrameProgress& onFrame, GifWritten& gif,
                  std::string& strError)
{
    CReplacingFile file;
    if (!file.Open(strPath, strError))
        return false;
    CFileSink sink(file, isStopped);
    const CPageImage& newPage = source.newPage;
    gif.timing = TimeGifFrames(source.frames, source.log.dEndMs, layout.nSlow, layout.nHoldMs);
    gif.size = GifSizeFor(newPage.GetWidth(), newPage.GetHeight(), layout.nGifWidth);
    const FrameGifInput input = {source.oldPage.GetPixels(),
                                 newPage.GetPixels(),
                                 newPage.GetWidth(),
                                 newPage.GetHeight(),
                                 &source.log,
                                 &gif.timing.frames,
                                 gif.size};
    WriteFrameGif(input, sink, gif.report, onFrame);
    // Not renamed into place once stopped: the temporary file goes with the writer.
    return !isStopped() && file.Commit(strError);
}

bool WriteFrameFiles(IWICImagingFactory* pFactory, const std::wstring& strDir,
                     const FrameSource& source, const StopTest& isStopped,
                     const FrameProgress& onFrame, size_t& nWritten, std::string& strError)
{
    const CPageImage& newPage = source.newPage;
    CFrameFiles files(pFactory, strDir, newPage.GetWidth(), newPage.GetHeight());
    if (!files.Start(strError))
        return false;
    const bool bWritten = ReplayFrames(
        source.frames, source.log, source.oldPage, newPage,
        [&](size_t nFrame, const DWORD* pPixels)
        {
            onFrame(nFrame, source.frames.size());
            return !isStopped() && files.Add(pPixels, source.frames[nFrame].dTimeMs, strError);
        });
    if (!bWritten || isStopped() || !files.Commit(source.log.dEndMs, strError))
        return false;
    nWritten = files.GetCount();
    return true;
}
