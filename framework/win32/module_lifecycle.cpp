// The framework's attach and detach processing around the application, which the module's entry
// point calls.
#include "framework/win32/module_lifecycle.h"

#include "framework/win32/win_app.h"

namespace
{

bool g_bFrameworkAttached = false;

} // namespace

BOOL AttachFrameworkProcess(HINSTANCE hModule)
{
    BindFrameworkToModule(hModule);
    CWinApp* pApp = GetFrameworkApp();
    if (pApp != nullptr && !pApp->InitInstance())
    {
        pApp->ExitInstance();
        UnbindFrameworkFromModule();
        return FALSE;
    }
    g_bFrameworkAttached = true;
    return TRUE;
}

void DetachFrameworkProcess()
{
    // A failed attach is followed by a detach notification as well; it was undone already.
    if (!g_bFrameworkAttached)
        return;
    g_bFrameworkAttached = false;
    CWinApp* pApp = GetFrameworkApp();
    if (pApp != nullptr)
        pApp->ExitInstance();
    UnbindFrameworkFromModule();
}

BOOL HandleModuleNotification(HINSTANCE hModule, DWORD dwReason)
{
    switch (dwReason)
    {
    case DLL_PROCESS_ATTACH:
        return AttachFrameworkProcess(hModule);
    case DLL_PROCESS_DETACH:
        DetachFrameworkProcess();
        break;
    default:
        break;
    }
    return TRUE;
}
