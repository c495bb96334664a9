/* Compiled as C here, as C++ by public_header_check.cpp and as C++98 by
   public_header_check_cxx98.cpp, with -Wall -Wextra -Werror -pedantic, and linked into nothing:
   the public header is valid in each, its pointer types fit its declarations, its way of taking
   the entry points is warning-free, and its dialog identifiers are the template's. */
#include "dissolve_plugin.h"

#include "resources/resource.h"

PFN_KVPLG_GETTEXT g_apfnGetText[] = {kvPlg_GetAuthorInfo, kvPlg_GetPluginName,
                                     kvPlg_GetPluginVersion};
PFN_KVPLG_SHOWHELPFORPLUGIN g_pfnShowHelp = kvPlg_ShowHelpForPlugin;
PFN_KVPLG_TRANSITION_DOPAGETRANSITION g_pfnDoPageTransition = kvPlg_Transition_DoPageTransition;
PFN_KVPLG_TRANSITION_GETSETTINGS g_pfnGetSettings = kvPlg_Transition_GetSettings;

/* All six by name, as a host takes them. */
void TakeEntryPointsByName(HMODULE hModule)
{
    g_apfnGetText[0] = GetKvPlgGetTextProc(hModule, "kvPlg_GetAuthorInfo");
    g_apfnGetText[1] = GetKvPlgGetTextProc(hModule, "kvPlg_GetPluginName");
    g_apfnGetText[2] = GetKvPlgGetTextProc(hModule, "kvPlg_GetPluginVersion");
    g_pfnShowHelp = GetKvPlgShowHelpProc(hModule, "kvPlg_ShowHelpForPlugin");
    g_pfnDoPageTransition =
        GetKvPlgDoPageTransitionProc(hModule, "kvPlg_Transition_DoPageTransition");
    g_pfnGetSettings = GetKvPlgGetSettingsProc(hModule, "kvPlg_Transition_GetSettings");
}

/* The help result is one byte, as the module returns it. */
typedef char CheckHelpResultIsOneByte[sizeof(bool) == 1 ? 1 : -1];

typedef char CheckDialogIdentifiers[DISSOLVE_IDD_SETTINGS == IDD_DISSOLVE_SETTINGS &&
                                            DISSOLVE_IDC_BLOCK_SIZE == IDC_BLOCK_SIZE &&
                                            DISSOLVE_IDC_DELAY == IDC_DELAY &&
                                            DISSOLVE_IDC_SPIN_BLOCK_SIZE == IDC_SPIN_BLOCK_SIZE &&
                                            DISSOLVE_IDC_SPIN_DELAY == IDC_SPIN_DELAY
                                        ? 1
                                        : -1];
