// Planning the GIF's frames on the effect's clock, and writing its control blocks into the bytes.
#include "host/gif_timing.h"

#include <algorithm>
#include <cmath>

namespace
{

const int kShortestDelayCs = 2;

long long Hundredths(double dTimeMs, int nSlow)
{
    return std::llround(dTimeMs * nSlow / 10.0);
}

// Walks the sub-blocks that follow an extension's label or an image's code size; returns the
// offset after the terminator, or 0 when they run past the end.
size_t SkipSubBlocks(const std::vector<BYTE>& gif, size_t nAt)
{
    while (nAt < gif.size())
    {
        const size_t nLength = gif[nAt];
        nAt += 1 + nLength;
        if (nLength == 0)
            return nAt;
    }
    return 0;
}

void AppendControlExtension(std::vector<BYTE>& out, const GifFrameControl& frame)
{
    const int nDelay = frame.nDelayCs < 0 ? 0 : (frame.nDelayCs > 0xFFFF ? 0xFFFF : frame.nDelayCs);
    const bool bTransparent = frame.nTransparentIndex >= 0;
    const BYTE bPacked = static_cast<BYTE>((1 << 2) | (bTransparent ? 1 : 0)); // leave in place
    const BYTE block[] = {0x21,
                          0xF9,
                          0x04,
                          bPacked,
                          static_cast<BYTE>(nDelay & 0xFF),
                          static_cast<BYTE>(nDelay >> 8),
                          static_cast<BYTE>(bTransparent ? frame.nTransparentIndex : 0),
                          0x00};
    out.insert(out.end(), block, block + sizeof(block));
}

void AppendLoopExtension(std::vector<BYTE>& out)
{
    const BYTE block[] = {0x21, 0xFF, 0x0B, 'N', 'E',  'T',  'S',  'C',  'A', 'P',
                          'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};
    out.insert(out.end(), block, block + sizeof(block));
}

bool IsLoopExtension(const std::vector<BYTE>& gif, size_t nAt)
{
    static const char kName[] = "NETSCAPE2.0";
    if (nAt + 14 > gif.size() || gif[nAt + 1] != 0xFF || gif[nAt + 2] != 0x0B)
        return false;
    for (size_t i = 0; i < 11; ++i)
    {
        if (gif[nAt + 3 + i] != static_cast<BYTE>(kName[i]))
            return false;
    }
    return true;
}

} // namespace

std::vector<PlannedGifFrame> PlanGifFrames(const std::vector<double>& frameTimesMs, double dEndMs,
                                           int nSlow, int nHoldMs)
{
    std::vector<PlannedGifFrame> plan;
    std::vector<long long> starts;
    const size_t nFrames = frameTimesMs.size();
    for (size_t k = 0; k < nFrames; ++k)
    {
        const long long llStart = Hundredths(frameTimesMs[k], nSlow);
        if (plan.empty() || llStart - starts.back() >= kShortestDelayCs)
        {
            plan.push_back({k, 0});
            starts.push_back(llStart);
        }
        else if (k + 1 == nFrames && plan.size() > 1)
        {
            // The last frame is the new page: it replaces the one it follows too closely.
            plan.back().nFrame = k;
        }
        else if (k + 1 == nFrames)
        {
            plan.push_back({k, 0});
            starts.push_back(llStart);
        }
    }
    if (plan.empty())
        return plan;
    const long long llHold = std::llround(nHoldMs / 10.0);
    long long llEnd = Hundredths(dEndMs, nSlow);
    if (llEnd < starts.back())
        llEnd = starts.back();
    for (size_t i = 0; i + 1 < plan.size(); ++i)
        plan[i].nDelayCs = static_cast<int>(starts[i + 1] - starts[i]);
    plan.back().nDelayCs = static_cast<int>(llEnd - starts.back() + llHold);
    plan.front().nDelayCs += static_cast<int>(llHold);
    // Without holds the first and the last frame may be shorter than viewers show.
    for (PlannedGifFrame& planned : plan)
        planned.nDelayCs = std::max(planned.nDelayCs, kShortestDelayCs);
    return plan;
}

bool AddGifControlBlocks(std::vector<BYTE>& gif, const std::vector<GifFrameControl>& frames,
                         bool bOverwrite, bool& bChanged, std::string& strError)
{
    bChanged = false;
    strError = "the encoded GIF does not parse";
    if (gif.size() < 13 || gif[0] != 'G' || gif[1] != 'I' || gif[2] != 'F')
        return false;
    size_t nAt = 13;
    if (gif[10] & 0x80)
        nAt += static_cast<size_t>(3) << ((gif[10] & 0x07) + 1);
    if (nAt > gif.size())
        return false;

    std::vector<BYTE> out(gif.begin(), gif.begin() + static_cast<std::ptrdiff_t>(nAt));
    // Extensions need GIF89a.
    if (out[3] != '8' || out[4] != '9' || out[5] != 'a')
    {
        out[3] = '8';
        out[4] = '9';
        out[5] = 'a';
        bChanged = true;
    }
    const size_t nLoopAt = out.size();
    bool bLoopFound = false;
    bool bControlPending = false; // a control extension since the last image
    size_t nControlAt = 0;        // where it is in out
    size_t nImage = 0;
    for (;;)
    {
        if (nAt >= gif.size())
            return false;
        const BYTE bIntroducer = gif[nAt];
        size_t nEnd = 0;
        if (bIntroducer == 0x3B)
        {
            out.push_back(0x3B);
            break;
        }
        if (bIntroducer == 0x21)
        {
            if (nAt + 2 > gif.size())
                return false;
            if (gif[nAt + 1] == 0xF9 && nAt + 8 <= gif.size() && gif[nAt + 2] == 0x04)
            {
                bControlPending = true;
                nControlAt = out.size();
            }
            if (IsLoopExtension(gif, nAt))
                bLoopFound = true;
            nEnd = SkipSubBlocks(gif, nAt + 2);
        }
        else if (bIntroducer == 0x2C)
        {
            if (nAt + 10 > gif.size() || nImage >= frames.size())
                return false;
            size_t nData = nAt + 10;
            if (gif[nAt + 9] & 0x80)
                nData += static_cast<size_t>(3) << ((gif[nAt + 9] & 0x07) + 1);
            nEnd = nData < gif.size() ? SkipSubBlocks(gif, nData + 1) : 0;
            if (!bControlPending || bOverwrite)
            {
                std::vector<BYTE> control;
                AppendControlExtension(control, frames[nImage]);
                if (bControlPending)
                    std::copy(control.begin(), control.end(),
                              out.begin() + static_cast<std::ptrdiff_t>(nControlAt));
                else
                    out.insert(out.end(), control.begin(), control.end());
                bChanged = true;
            }
            bControlPending = false;
            ++nImage;
        }
        else
            return false;
        if (nEnd == 0 || nEnd > gif.size())
            return false;
        out.insert(out.end(), gif.begin() + static_cast<std::ptrdiff_t>(nAt),
                   gif.begin() + static_cast<std::ptrdiff_t>(nEnd));
        nAt = nEnd;
    }
    if (nImage != frames.size())
    {
        strError = "the encoded GIF holds " + std::to_string(nImage) + " images, expected " +
                   std::to_string(frames.size());
        return false;
    }
    if (!bLoopFound)
    {
        std::vector<BYTE> loop;
        AppendLoopExtension(loop);
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(nLoopAt), loop.begin(), loop.end());
        bChanged = true;
    }
    strError.clear();
    if (bChanged)
        gif.swap(out);
    return true;
}
