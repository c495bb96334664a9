// A list of CObject pointers at a fixed size.
#include "framework/ob_array.h"

#include "framework/allocator.h"

#include <cstdint>
#include <cstring>

CObArray::CObArray() : m_pData(nullptr), m_nSize(0) {}

CObArray::~CObArray()
{
    FreeFrameworkMemory(m_pData);
}

BOOL CObArray::SetSize(INT nNewSize)
{
    if (nNewSize < 0)
        return FALSE;
    FreeFrameworkMemory(m_pData);
    m_pData = nullptr;
    m_nSize = 0;
    if (nNewSize == 0)
        return TRUE;
    // The byte count is formed wide, so a count from 2^30 up fails instead of wrapping to a
    // short block that the entries would then overrun.
    uint64_t cbData = static_cast<uint64_t>(nNewSize) * sizeof(CObject*);
    if (cbData > 0xFFFFFFFFu)
        return FALSE;
    m_pData = static_cast<CObject**>(AllocateFrameworkMemory(static_cast<size_t>(cbData)));
    if (m_pData == nullptr)
        return FALSE;
    std::memset(m_pData, 0, static_cast<size_t>(cbData));
    m_nSize = nNewSize;
    return TRUE;
}
