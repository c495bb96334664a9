// A list of CObject pointers at a fixed size.
#include "framework/ob_array.h"

#include "framework/allocator.h"

#include <cstdint>
#include <cstring>

namespace
{

// The user address space of a 32-bit process.
const uint64_t kProcessAddressSpace = 0x80000000u;

// Formed wide, so that no count wraps.
uint64_t ListBytes(uint64_t nCount)
{
    return nCount * sizeof(CObject*);
}

} // namespace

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
    uint64_t cbData = ListBytes(static_cast<uint64_t>(nNewSize));
    if (cbData > 0xFFFFFFFFu)
        return FALSE;
    m_pData = static_cast<CObject**>(AllocateFrameworkMemory(static_cast<size_t>(cbData)));
    if (m_pData == nullptr)
        return FALSE;
    std::memset(m_pData, 0, static_cast<size_t>(cbData));
    m_nSize = nNewSize;
    return TRUE;
}

BOOL CObArray::CanEverHold(int64_t nCount, size_t cbEachObject)
{
    if (nCount < 0 || cbEachObject > kProcessAddressSpace)
        return FALSE;
    // Divided rather than multiplied, so that a count near 2^62 cannot wrap either.
    const uint64_t cbEachEntry = ListBytes(1) + cbEachObject;
    return static_cast<uint64_t>(nCount) <= kProcessAddressSpace / cbEachEntry ? TRUE : FALSE;
}
