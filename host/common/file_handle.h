// A file handle of the platform's, closed when it goes out of scope.
#pragma once

#include <windows.h>

class CFileHandle
{
  public:
    explicit CFileHandle(HANDLE hFile) : m_hFile(hFile) {}
    ~CFileHandle()
    {
        Close();
    }
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;
    HANDLE Get() const
    {
        return m_hFile;
    }
    bool IsOpen() const
    {
        return m_hFile != INVALID_HANDLE_VALUE;
    }
    // False with the error code when closing lost data the system still held.
    bool Close()
    {
        if (m_hFile == INVALID_HANDLE_VALUE)
            return true;
        BOOL bClosed = CloseHandle(m_hFile);
        m_hFile = INVALID_HANDLE_VALUE;
        return bClosed != FALSE;
    }

  private:
    HANDLE m_hFile;
};
