// One 32-bit value per thread, kept in a thread-local storage slot so that no thread ever
// allocates for it and a thread's end leaves nothing behind.
#pragma once

#include "platform/windows_api.h"

class CThreadSlot
{
  public:
    CThreadSlot();
    ~CThreadSlot();

    CThreadSlot(const CThreadSlot&) = delete;
    CThreadSlot& operator=(const CThreadSlot&) = delete;

    // 0 on a thread that never set it.
    DWORD GetValue() const;
    void SetValue(DWORD dwValue);
    // FALSE when the process had no slot to give, and every thread shares the one value.
    BOOL IsPerThread() const
    {
        return m_dwIndex != TLS_OUT_OF_INDEXES ? TRUE : FALSE;
    }

  private:
    DWORD m_dwIndex;
    // Used by every thread alike only if the process has no slot left to give.
    DWORD m_dwShared;
};
