// The application object of the module and the framework's view of the module it lives in.
#pragma once

#include <windows.h>

class CWinApp
{
  public:
    // A null name: the module's file name without its extension becomes the name at attach.
    explicit CWinApp(LPCSTR pszAppName = nullptr);
    virtual ~CWinApp();

    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Start-up, run once the framework is bound to the module; FALSE fails the load.
    virtual BOOL InitInstance();
    // Shut-down, run at detach; a module's application saves nothing.
    virtual int ExitInstance();

    LPCSTR m_pszAppName;
    HINSTANCE m_hInstance;
    // A module is given no command line of its own: empty once attached.
    LPCSTR m_lpCmdLine;
};

// The module's one application, or null before it is constructed and after it is destroyed.
CWinApp* GetFrameworkApp();
// Where the framework looks for resources: the module's own instance handle once attached.
HINSTANCE GetFrameworkResourceHandle();
// The caption of the framework's message boxes.
LPCSTR GetFrameworkAppName();

// Binds the framework and the application (if one is registered) to the module: resources come
// from hModule, and an application without a name is named after the module's file.
void BindFrameworkToModule(HINSTANCE hModule);
// Forgets the module again; the application keeps no pointer into the framework's state.
void UnbindFrameworkFromModule();
