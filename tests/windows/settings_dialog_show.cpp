// Opens the settings dialog of Dissolve.tns and cancels it after the given number of
// milliseconds, so that a screenshot can be taken of the real dialog.
#include "include/dissolve_plugin.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace
{

// A timer made without a window passes its own id to the callback and repeats until killed, so the
// first tick kills it before the one Cancel is posted.
void CALLBACK CancelDialog(HWND, UINT, UINT_PTR idEvent, DWORD)
{
    KillTimer(nullptr, idEvent);
    HWND hWndDialog = FindWindowA("#32770", "Dissolve Effect Properties");
    if (hWndDialog != nullptr)
        PostMessageA(hWndDialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

} // namespace

int main(int argc, char** argv)
{
    const UINT uShowMs = argc > 1 ? static_cast<UINT>(std::atoi(argv[1])) : 5000;
    HMODULE hModule = LoadLibraryA("Dissolve.tns");
    if (hModule == nullptr)
    {
        std::fprintf(stderr, "Dissolve.tns did not load (error %lu)\n", GetLastError());
        return 1;
    }
    PFN_KVPLG_TRANSITION_GETSETTINGS pfnGetSettings =
        reinterpret_cast<PFN_KVPLG_TRANSITION_GETSETTINGS>(
            reinterpret_cast<void*>(GetProcAddress(hModule, "kvPlg_Transition_GetSettings")));
    if (pfnGetSettings == nullptr)
    {
        std::fprintf(stderr, "no kvPlg_Transition_GetSettings\n");
        FreeLibrary(hModule);
        return 1;
    }

    // The call below blocks in the dialog's modal loop, and that loop dispatches the timer, so the
    // timer has to be set before it.
    SetTimer(nullptr, 0, uShowMs, CancelDialog);
    char szSettings[] = "7,1";
    char szBuffer[32] = "";
    // One less than the 32 bytes of szBuffer, which leaves a byte for the NUL after a text of the
    // full stated size.
    int nSize = 31;
    const int nResult = pfnGetSettings(szSettings, 0, szBuffer, &nSize);
    std::printf("%d %s\n", nResult, szBuffer);
    FreeLibrary(hModule);
    return 0;
}
