// The module's entry point: the framework's attach and detach processing around the application.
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

// The run-time's own entry point calls this after the static constructors on attach and before
// the static destructors on detach.
extern "C" BOOL WINAPI DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID lpvReserved)
{
    (void)lpvReserved;
    switch (fdwReason)
    {
    case DLL_PROCESS_ATTACH:
        return AttachFrameworkProcess(hinstDLL);
    case DLL_PROCESS_DETACH:
        DetachFrameworkProcess();
        break;
    default:
        break;
    }
    return TRUE;
}
