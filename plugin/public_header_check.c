/* Compiled, never linked: include/dissolve_plugin.h is valid C, and its pointer types fit the
   declarations, so a C host can assign what GetProcAddress finds to them. */
#include "dissolve_plugin.h"

PFN_KVPLG_GETTEXT g_apfnGetText[] = {kvPlg_GetAuthorInfo, kvPlg_GetPluginName,
                                     kvPlg_GetPluginVersion};
PFN_KVPLG_SHOWHELPFORPLUGIN g_pfnShowHelp = kvPlg_ShowHelpForPlugin;
PFN_KVPLG_TRANSITION_DOPAGETRANSITION g_pfnDoPageTransition = kvPlg_Transition_DoPageTransition;
PFN_KVPLG_TRANSITION_GETSETTINGS g_pfnGetSettings = kvPlg_Transition_GetSettings;

/* The help result is one byte, as the module returns it. */
typedef char CheckHelpResultIsOneByte[sizeof(bool) == 1 ? 1 : -1];
