// The module's boundary: its load and unload processing and the six entry points of exports.def,
// each a thin call of the code that does the work. The public header declares them, so a type
// that differs from what a host sees does not compile.
#include "include/dissolve_plugin.h"

#include "dissolve/abort_flag.h"
#include "dissolve/dissolve_renderer.h"
#include "framework/win32/module_lifecycle.h"
#include "plugin/copy_string_to_caller.h"
#include "plugin/info_texts.h"
#include "settings_dialog/edit_settings.h"
#include "settings_text/transition_settings.h"

#include <cstring>

// The settings call's output: the text of the last call, formatted here before the copy.
char g_szSettingsOut[DISSOLVE_SETTINGS_BUFFER_SIZE];

// The run-time's own entry point calls this after the static constructors on attach and before
// the static destructors on detach.
extern "C" BOOL WINAPI DllMain(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID /* lpvReserved */)
{
    // A thread that ends inside a transition never returns through it.
    if (fdwReason == DLL_THREAD_DETACH)
        ForgetTransitionsOfEndingThread();
    return HandleModuleNotification(hinstDLL, fdwReason);
}

// The module is built without exceptions: nothing below can raise one, and running out of memory
// comes back as a return value.

extern "C" int __cdecl kvPlg_GetAuthorInfo(char* pszBuffer, int* pnSize) noexcept
{
    return CopyStringToCaller(g_szAuthorInfo, pszBuffer, pnSize);
}

extern "C" int __cdecl kvPlg_GetPluginName(char* pszBuffer, int* pnSize) noexcept
{
    return CopyStringToCaller(g_szPluginName, pszBuffer, pnSize);
}

extern "C" int __cdecl kvPlg_GetPluginVersion(char* pszBuffer, int* pnSize) noexcept
{
    return CopyStringToCaller(g_szPluginVersion, pszBuffer, pnSize);
}

// Hosts may pass arguments; under cdecl the caller removes them, so none are declared.
extern "C" bool __cdecl kvPlg_ShowHelpForPlugin() noexcept
{
    return true;
}

extern "C" void __cdecl kvPlg_Transition_DoPageTransition(HDC hdcDest, HDC hdcSource, int nWidth,
                                                          int nHeight, int nX, int nY,
                                                          DWORD /* dwUnused */,
                                                          char* pszSettings) noexcept
{
    TransitionSettings settings = ParseTransitionSettings(pszSettings);
    RunDissolveTransition(hdcDest, hdcSource, nWidth, nHeight, nX, nY, settings.nBlockSize,
                          settings.nDelay);
}

extern "C" int __cdecl kvPlg_Transition_GetSettings(char* pszSettings, DWORD /* dwUnused */,
                                                    char* pszBuffer, int* pnSize) noexcept
{
    const TransitionSettings settings = EditSettings(ParseTransitionSettings(pszSettings));
    // Formatted only once the dialog has ended: a call nested in its loop has finished with the
    // buffer by then.
    std::memset(g_szSettingsOut, 0, sizeof(g_szSettingsOut));
    FormatTransitionSettings(settings, g_szSettingsOut);
    return CopySettingsToCaller(g_szSettingsOut, pszBuffer, pnSize);
}
