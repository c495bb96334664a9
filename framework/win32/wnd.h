// The framework's window object: a window handle owned by a C++ object.
#pragma once

#include <windows.h>

class CDialog;

class CWnd
{
  public:
    CWnd();
    // Destroys the window if the object still has one; a control leaves its dialog's list first.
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
    // The dialog that attached this control during its data exchange, and the next control on its
    // list; the dialog lets go of them when its window or the dialog object goes.
    CDialog* m_pAttachedBy;
    CWnd* m_pNextAttached;
};
