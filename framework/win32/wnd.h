// The framework's window object, a window handle owned by a C++ object, and the list through which
// a dialog lets go of the controls its exchange attached.
#pragma once

#include <windows.h>

class CAttachedControls;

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
    friend class CAttachedControls;
    // The list this control is on, and the next control on it.
    CAttachedControls* m_pAttachedTo;
    CWnd* m_pNextAttached;
};

// The controls attached to windows of one dialog. Their windows go with the dialog's, so the
// dialog detaches them when its window or the dialog object goes; a control destroyed first leaves
// the list, so the list never reaches an object that is gone.
class CAttachedControls
{
  public:
    CAttachedControls();
    ~CAttachedControls();

    CAttachedControls(const CAttachedControls&) = delete;
    CAttachedControls& operator=(const CAttachedControls&) = delete;

    // Attaches control to hWnd and lists it; FALSE when the control has a window already.
    BOOL Attach(CWnd& control, HWND hWnd);
    // Takes the control off the list; its window stays with it.
    void Remove(CWnd& control);
    // Every listed control lets go of its window, and the list is empty.
    void DetachAll();

  private:
    CWnd* m_pFirst;
};
