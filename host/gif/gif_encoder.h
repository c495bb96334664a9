// The bytes of an animated GIF89a, written as they are made: a screen with a global colour
// table, a loop for ever, and frames of colour indices, each with its delay, its transparency,
// "leave in place" disposal and, where it has one, a local colour table.
#pragma once

#include "host/gif/gif_lzw.h"
#include "host/gif/gif_output.h"

#include <cstddef>
#include <cstdint>

struct GifFrame
{
    int nLeft, nTop, nWidth, nHeight; // inside the screen
    const uint8_t* pIndices;          // nWidth * nHeight, rows top down
    int nDelayCs;                     // clamped to 0..65535
    int nTransparentIndex;            // -1: none
    const uint32_t* pLocalColours;    // null: the frame uses the global table
    int nLocalColours;
};

class CGifEncoder
{
  public:
    // The screen is nWidth x nHeight (1 to 65535 each). Colours are 0x00RRGGBB, 1 to 256 of
    // them; a table is padded with black to a power of two that also holds the transparent
    // index (nSpareIndex for the global one, -1 for none), and a frame's indices must lie in
    // its table.
    CGifEncoder(CGifSink& sink, int nWidth, int nHeight, const uint32_t* pColours, int nColours,
                int nSpareIndex);

    void AddFrame(const GifFrame& frame);
    // Ends the stream; false when the sink refused any of it.
    bool Finish();

    bool HasFailed() const
    {
        return m_output.HasFailed();
    }
    size_t GetBytesWritten() const
    {
        return m_output.GetBytesPut();
    }
    // What the encoder holds at most, however many frames it writes.
    size_t GetBytesHeld() const
    {
        return m_output.GetBytesHeld() + m_lzw.GetBytesHeld();
    }

  private:
    // Bits per index of a table holding nEntries (1 to 8).
    static int TableBits(int nEntries);
    void PutTable(const uint32_t* pColours, int nColours, int nBits);

    CGifOutput m_output;
    CGifLzwCoder m_lzw;
    int m_nGlobalBits;
};
