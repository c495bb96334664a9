// A module built on the framework alone, whose application reports each step of its life to the
// program that loads it, so the order of the load and unload processing can be checked.
#include "framework/win32/module_lifecycle.h"
#include "framework/win32/win_app.h"

#include <windows.h>

#include <string>

namespace
{

typedef void(__cdecl* PFN_RECORD)(const char* pszEvent);

void Record(const std::string& strEvent)
{
    // The loading program exports the recorder; the probe depends on nothing else.
    PFN_RECORD pfnRecord = reinterpret_cast<PFN_RECORD>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(nullptr), "RecordProbeEvent")));
    if (pfnRecord != nullptr)
        pfnRecord(strEvent.c_str());
}

HMODULE ThisModule()
{
    HMODULE hModule = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ThisModule), &hModule);
    return hModule;
}

std::string Text(LPCSTR psz)
{
    return psz != nullptr ? "\"" + std::string(psz) + "\"" : "null";
}

std::string HandleName(HINSTANCE hInstance)
{
    if (hInstance == nullptr)
        return "null";
    return hInstance == ThisModule() ? "module" : "other";
}

#ifdef PROBE_APP_NAME
const char* const kAppName = PROBE_APP_NAME;
#else
const char* const kAppName = nullptr;
#endif

#ifdef PROBE_START_FAILS
const BOOL kStartResult = FALSE;
#else
const BOOL kStartResult = TRUE;
#endif

// Constructed before the application and destroyed after it: sees the framework on both sides.
class CProbeWatcher
{
  public:
    CProbeWatcher()
    {
        Record("before: app " + std::string(GetFrameworkApp() != nullptr ? "set" : "null"));
    }
    ~CProbeWatcher()
    {
        Record("after: app " + std::string(GetFrameworkApp() != nullptr ? "set" : "null") +
               ", resources " + HandleName(GetFrameworkResourceHandle()));
    }
};

class CProbeApp : public CWinApp
{
  public:
    CProbeApp() : CWinApp(kAppName)
    {
        Record("construct: registered " + std::string(GetFrameworkApp() == this ? "yes" : "no") +
               ", resources " + HandleName(GetFrameworkResourceHandle()));
    }
    ~CProbeApp() override
    {
        Record("destroy");
    }

    BOOL InitInstance() override
    {
        Record("start: name " + Text(m_pszAppName) + ", caption " + Text(GetFrameworkAppName()) +
               ", instance " + HandleName(m_hInstance) + ", resources " +
               HandleName(GetFrameworkResourceHandle()) + ", command line " + Text(m_lpCmdLine));
        return CWinApp::InitInstance() && kStartResult;
    }

    int ExitInstance() override
    {
        Record("shut down: app " + std::string(GetFrameworkApp() == this ? "this" : "other") +
               ", resources " + HandleName(GetFrameworkResourceHandle()));
        return CWinApp::ExitInstance();
    }
};

CProbeWatcher g_watcher;
CProbeApp g_probeApp;

} // namespace

// The caption the framework would give a message box now.
extern "C" __declspec(dllexport) const char* __cdecl ProbeAppName()
{
    return GetFrameworkAppName();
}

// As the plug-in's entry point: the shipped handling of every notification.
extern "C" BOOL WINAPI DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID /* lpvReserved */)
{
    return HandleModuleNotification(hinstDLL, fdwReason);
}
