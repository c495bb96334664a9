// Passing a GIF's bytes on to its sink in chunks.
#include "host/gif/gif_output.h"

CGifOutput::CGifOutput(CGifSink& sink) : m_sink(sink), m_nFlushed(0), m_bFailed(false)
{
    // One chunk and the few bytes that may follow it before the next flush: never regrown.
    m_buffer.reserve(kChunkBytes + 1024);
}

void CGifOutput::Put(const uint8_t* pBytes, size_t nBytes)
{
    while (nBytes > 0)
    {
        const size_t nRoom = kChunkBytes - m_buffer.size();
        const size_t nTaken = nBytes < nRoom ? nBytes : nRoom;
        m_buffer.insert(m_buffer.end(), pBytes, pBytes + nTaken);
        pBytes += nTaken;
        nBytes -= nTaken;
        if (m_buffer.size() >= kChunkBytes)
            Flush();
    }
}

void CGifOutput::PutWord(int nValue)
{
    Put(static_cast<uint8_t>(nValue & 0xFF));
    Put(static_cast<uint8_t>((nValue >> 8) & 0xFF));
}

bool CGifOutput::Flush()
{
    if (!m_bFailed && !m_buffer.empty())
        m_bFailed = !m_sink.Write(m_buffer.data(), m_buffer.size());
    m_nFlushed += m_buffer.size();
    m_buffer.clear();
    return !m_bFailed;
}
