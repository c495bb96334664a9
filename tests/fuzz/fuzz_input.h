// What the GIF fuzz targets share: the input read as a stream of numbers, and a check that stops
// the run where the fuzzer sees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Reads the input as a stream of numbers; past its end, zeros.
class CFuzzInput
{
  public:
    CFuzzInput(const uint8_t* pData, size_t cbData) : m_pData(pData), m_cbData(cbData), m_nAt(0) {}
    int Byte()
    {
        return m_nAt < m_cbData ? m_pData[m_nAt++] : 0;
    }
    int Below(int nLimit) // 0 to nLimit - 1
    {
        const int nValue = (Byte() << 8) | Byte();
        return nLimit > 0 ? nValue % nLimit : 0;
    }
    uint32_t Colour()
    {
        return static_cast<uint32_t>((Byte() << 16) | (Byte() << 8) | Byte());
    }

  private:
    const uint8_t* m_pData;
    size_t m_cbData;
    size_t m_nAt;
};

// A broken property aborts, which libFuzzer reports with the input that broke it.
inline void Check(bool bHolds)
{
    if (!bHolds)
        std::abort();
}
