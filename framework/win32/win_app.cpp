// The application object and the framework's binding to the module.
#include "framework/win32/win_app.h"

#include "framework/app_name.h"

namespace
{

// Constant-initialised, so they hold their values before any static constructor runs.
CWinApp* g_pFrameworkApp = nullptr;
HINSTANCE g_hFrameworkResource = nullptr;
// The name derived from the module's file; lives as long as the module.
CHAR g_szModuleAppName[MAX_PATH] = "";
CHAR g_szEmptyCmdLine[1] = "";

} // namespace

CWinApp::CWinApp(LPCSTR pszAppName)
    : m_pszAppName(pszAppName), m_hInstance(nullptr), m_lpCmdLine(nullptr)
{
    // The module has one application; the last one constructed is the one the framework sees.
    g_pFrameworkApp = this;
}

CWinApp::~CWinApp()
{
    if (g_pFrameworkApp == this)
        g_pFrameworkApp = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return 0;
}

CWinApp* GetFrameworkApp()
{
    return g_pFrameworkApp;
}

HINSTANCE GetFrameworkResourceHandle()
{
    return g_hFrameworkResource;
}

LPCSTR GetFrameworkAppName()
{
    return g_pFrameworkApp != nullptr ? g_pFrameworkApp->m_pszAppName : nullptr;
}

void BindFrameworkToModule(HINSTANCE hModule)
{
    g_hFrameworkResource = hModule;

    CWinApp* pApp = g_pFrameworkApp;
    if (pApp == nullptr)
        return;
    pApp->m_hInstance = hModule;
    pApp->m_lpCmdLine = g_szEmptyCmdLine;
    if (pApp->m_pszAppName == nullptr)
    {
        // One byte more than the call may fill: older systems leave a full buffer unterminated.
        CHAR szPath[MAX_PATH + 1] = "";
        DWORD cchPath = GetModuleFileNameA(hModule, szPath, MAX_PATH);
        szPath[cchPath <= MAX_PATH ? cchPath : MAX_PATH] = '\0';
        AppNameFromModulePath(szPath, g_szModuleAppName, MAX_PATH);
        pApp->m_pszAppName = g_szModuleAppName;
    }
}

void UnbindFrameworkFromModule()
{
    CWinApp* pApp = g_pFrameworkApp;
    if (pApp != nullptr)
    {
        if (pApp->m_pszAppName == g_szModuleAppName)
            pApp->m_pszAppName = nullptr;
        pApp->m_lpCmdLine = nullptr;
        pApp->m_hInstance = nullptr;
    }
    g_szModuleAppName[0] = '\0';
    g_hFrameworkResource = nullptr;
}
