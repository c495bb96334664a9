// One 32-bit value per thread in a thread-local storage slot.
#include "dissolve/thread_slot.h"

CThreadSlot::CThreadSlot() : m_dwIndex(TlsAlloc()), m_dwShared(0) {}

CThreadSlot::~CThreadSlot()
{
    if (m_dwIndex != TLS_OUT_OF_INDEXES)
        TlsFree(m_dwIndex);
}

DWORD CThreadSlot::GetValue() const
{
    if (m_dwIndex == TLS_OUT_OF_INDEXES)
        return m_dwShared;
    // A new slot holds null in every thread, hence the 0 before any SetValue.
    return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(TlsGetValue(m_dwIndex)));
}

void CThreadSlot::SetValue(DWORD dwValue)
{
    if (m_dwIndex == TLS_OUT_OF_INDEXES)
    {
        m_dwShared = dwValue;
        return;
    }
    // The number itself is stored in the pointer-sized slot, not an address, so it must never be
    // dereferenced.
    TlsSetValue(m_dwIndex, reinterpret_cast<LPVOID>(static_cast<UINT_PTR>(dwValue)));
}
