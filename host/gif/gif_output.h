// Where a GIF's bytes go: a sink of the caller's, fed in chunks so that a long GIF is never held
// whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CGifSink
{
  public:
    // False when the bytes could not be taken; nothing more is then written to the sink.
    virtual bool Write(const uint8_t* pBytes, size_t nBytes) = 0;

  protected:
    ~CGifSink() = default;
};

class CGifOutput
{
  public:
    static constexpr size_t kChunkBytes = 64 * 1024;

    explicit CGifOutput(CGifSink& sink);

    void Put(uint8_t bByte)
    {
        m_buffer.push_back(bByte);
        if (m_buffer.size() >= kChunkBytes)
            Flush();
    }
    void Put(const uint8_t* pBytes, size_t nBytes);
    // Little-endian, as every number of the format.
    void PutWord(int nValue);
    // Hands the bytes held to the sink; false once the sink has refused any.
    bool Flush();

    bool HasFailed() const
    {
        return m_bFailed;
    }
    // All the bytes put so far, handed over or not.
    size_t GetBytesPut() const
    {
        return m_nFlushed + m_buffer.size();
    }
    size_t GetBytesHeld() const
    {
        return m_buffer.capacity();
    }

  private:
    CGifSink& m_sink;
    std::vector<uint8_t> m_buffer;
    size_t m_nFlushed;
    bool m_bFailed;
};
