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
    // A count from 2^30 up fails instead of wrapping to a short block that the entries would
    // then overrun.
    const uint64_t cbData = GetStorageBytes(nNewSize);
    if (cbData > 0xFFFFFFFFu)
        return FALSE;
    m_pData = static_cast<CObject**>(AllocateFrameworkMemory(static_cast<size_t>(cbData)));
    if (m_pData == nullptr)
        return FALSE;
    std::memset(m_pData, 0, static_cast<size_t>(cbData));
    m_nSize = nNewSize;
    return TRUE;
}

uint64_t CObArray::GetStorageBytes(INT nNewSize)
{
    // Formed wide, so that no count wraps.
    return nNewSize > 0 ? static_cast<uint64_t>(nNewSize) * sizeof(CObject*) : 0;
}
