// The bytes of an animated GIF89a: one global colour table of 256 entries, a loop for ever, and
// frames of colour indices, each with its delay, its transparency and "leave in place" disposal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct GifImage
{
    int nLeft, nTop, nWidth, nHeight; // inside the screen
    const uint8_t* pIndices;          // nWidth * nHeight, rows top down
    int nDelayCs;                     // clamped to 0..65535
    int nTransparentIndex;            // -1: none
};

class CGifEncoder
{
  public:
    // The screen is nWidth x nHeight (1 to 65535 each); colours are 0x00RRGGBB, 256 of them.
    CGifEncoder(int nWidth, int nHeight, const uint32_t (&colours)[256]);

    void AddImage(const GifImage& image);
    // Ends the stream and hands its bytes over; the encoder is then empty.
    void Finish(std::vector<uint8_t>& bytes);

  private:
    void PutWord(int nValue);

    std::vector<uint8_t> m_bytes;
};
