// Up to 256 colours, each with its index, found in constant time.
#pragma once

#include <cstdint>

class CGifColourSet
{
  public:
    CGifColourSet()
    {
        for (Slot& slot : m_slots)
            slot.uKey = kEmpty;
    }

    // The index of the colour (0x00RRGGBB), or -1.
    int Find(uint32_t uColour) const
    {
        for (size_t n = Home(uColour);; n = (n + 1) & (kSlots - 1))
        {
            if (m_slots[n].uKey == uColour)
                return m_slots[n].bIndex;
            if (m_slots[n].uKey == kEmpty)
                return -1;
        }
    }
    // Ignored once 256 colours are held, or for a colour already held.
    void Add(uint32_t uColour, int nIndex)
    {
        if (m_nCount == 256)
            return;
        size_t n = Home(uColour);
        while (m_slots[n].uKey != kEmpty)
        {
            if (m_slots[n].uKey == uColour)
                return;
            n = (n + 1) & (kSlots - 1);
        }
        m_slots[n] = {uColour, static_cast<uint8_t>(nIndex)};
        ++m_nCount;
    }
    int GetCount() const
    {
        return m_nCount;
    }

  private:
    // A quarter full at most, so probes stay short.
    static constexpr size_t kSlots = 1024;
    static constexpr uint32_t kEmpty = 0xFFFFFFFF; // never a colour: the top byte is clear
    struct Slot
    {
        uint32_t uKey;
        uint8_t bIndex;
    };
    static size_t Home(uint32_t uColour)
    {
        return (uColour * 2654435761u) >> 22;
    }

    Slot m_slots[kSlots];
    int m_nCount = 0;
};
