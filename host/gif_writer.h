// The host's animated GIF, encoded through the imaging component.
#pragma once

#include <wincodec.h>
#include <windows.h>

#include <string>
#include <vector>

struct GifFrameSource
{
    const DWORD* pBits; // 0x00RRGGBB, top-down rows, the page's size
    int nDelayCs;
};

struct GifWriteReport
{
    int nWidth = 0; // of the GIF
    int nHeight = 0;
    // Where the encoder's metadata writer failed (as under Wine), the control blocks were
    // written into the bytes instead; hrMetadata is its answer.
    bool bBlocksInserted = false;
    HRESULT hrMetadata = S_OK;
};

// Encodes the frames, each with its own palette, scaled to nGifWidth when that is not 0. Every
// frame after the first keeps the pixels that did not change as transparent, so the GIF stays
// small. Plays in a loop.
bool EncodeAnimatedGif(IWICImagingFactory* pFactory, const std::vector<GifFrameSource>& frames,
                       int nWidth, int nHeight, int nGifWidth, std::vector<BYTE>& bytes,
                       GifWriteReport& report, std::string& strError);
