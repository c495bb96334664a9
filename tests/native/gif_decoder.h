// A reader of GIF89a, written apart from the GIF library's writer, so that a round trip checks
// the bytes against the format rather than against the writer's own idea of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DecodedImage
{
    int nLeft, nTop, nWidth, nHeight;
    std::vector<uint8_t> indices;
    std::vector<uint32_t> colours; // the local table, 0x00RRGGBB; empty: none
    int nDelayCs;                  // from the graphic control extension before it; -1 without one
    int nDisposal;                 // likewise
    int nTransparent;              // -1: none
};

struct DecodedGif
{
    int nWidth = 0;
    int nHeight = 0;
    std::vector<uint32_t> colours; // the global table, 0x00RRGGBB
    int nLoopCount = -1;           // from a NETSCAPE2.0 block; -1: none
    std::vector<DecodedImage> images;
};

// False with strError naming what is wrong.
bool DecodeGif(const std::vector<uint8_t>& bytes, DecodedGif& gif, std::string& strError);

// The screen after each image, as 0x00RRGGBB, starting from colour 0 of the global table; every
// disposal is taken as "leave in place", which is all the host writes. An index past its table
// shows as 0xFFFFFFFF.
std::vector<std::vector<uint32_t>> CompositeFrames(const DecodedGif& gif);
