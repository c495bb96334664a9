// One palette for a whole dissolve GIF, made from its two pages: their colours exactly when they
// hold at most 255, else 255 chosen by median cut. Index 255 is left for transparency.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CGifPalette
{
  public:
    static constexpr int kColours = 255;
    static constexpr uint8_t kTransparentIndex = 255;

    // Pixels 0x00RRGGBB; the top byte is ignored.
    void Build(const uint32_t* pFirst, const uint32_t* pSecond, size_t nPixels);

    // The entry for a colour: its own where the pages held it exactly, else the nearest.
    uint8_t IndexOf(uint32_t uColour)
    {
        uColour &= 0x00FFFFFF;
        if (!m_bExact)
            return m_binIndex[Bin(uColour)];
        size_t nSlot = Slot(uColour);
        while (m_slots[nSlot].uKey != kEmptyKey)
        {
            if (m_slots[nSlot].uKey == uColour)
                return m_slots[nSlot].bIndex;
            nSlot = (nSlot + 1) & (kSlots - 1);
        }
        return AddNearest(uColour, nSlot);
    }

    const uint32_t (&GetColours() const)[256]
    {
        return m_colours;
    }
    bool IsExact() const
    {
        return m_bExact;
    }
    int GetColourCount() const
    {
        return m_nColours;
    }

  private:
    // The exact colours in open addressing, never more than a quarter full with the pages' own.
    static constexpr size_t kSlots = 1024;
    static constexpr uint32_t kEmptyKey = 0xFFFFFFFF;
    struct ColourSlot
    {
        uint32_t uKey;
        uint8_t bIndex;
    };
    static size_t Slot(uint32_t uColour)
    {
        return (uColour * 2654435761u) >> 22;
    }

    static size_t Bin(uint32_t uColour)
    {
        return ((uColour >> 9) & 0x7C00) | ((uColour >> 6) & 0x03E0) | ((uColour >> 3) & 0x001F);
    }
    bool TryExact(const uint32_t* pPixels, size_t nPixels);
    void MedianCut(const uint32_t* pFirst, const uint32_t* pSecond, size_t nPixels);
    uint8_t Nearest(uint32_t uColour) const;
    uint8_t AddNearest(uint32_t uColour, size_t nFreeSlot);

    uint32_t m_colours[256] = {};
    int m_nColours = 0;
    bool m_bExact = true;
    std::vector<ColourSlot> m_slots;
    size_t m_nSlotsUsed = 0;
    std::vector<uint8_t> m_binIndex; // by 15-bit colour, when quantized
};
