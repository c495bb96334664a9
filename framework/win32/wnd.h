// The framework's window object: a window handle owned by a C++ object.
#pragma once

#include <windows.h>

class CWnd
{
  public:
    CWnd();
    // Destroys the window if the object still has one.
    virtual ~CWnd();

    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const;
    // Takes charge of an existing window; FALSE when the object already has one.
    BOOL Attach(HWND hWnd);
    // Lets go of the window without destroying it.
    HWND Detach();
    BOOL DestroyWindow();
    LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0) const;

    HWND m_hWnd;

  private:
    friend class CDialog;
    // Controls a dialog attached during its data exchange, let go of when its window goes.
    CWnd* m_pNextAttached;
};
