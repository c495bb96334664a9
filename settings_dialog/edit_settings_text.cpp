// The host's settings text edited in the dialog and handed back by the settings call's variant
// of the size negotiation.
#include "settings_dialog/edit_settings_text.h"

#include "plugin/copy_string_to_caller.h"
#include "plugin/transition_settings.h"
#include "settings_dialog/dissolve_settings_dlg.h"

#include <cstring>

// The text of the last call, formatted here before it is copied to the host.
char g_szSettingsOut[200];

namespace
{

// The dialog's result on OK; the values it was given on Cancel or when it could not run.
TransitionSettings EditSettings(TransitionSettings settings)
{
    CDissolveSettingsDlg dlg(nullptr);
    dlg.m_nBlockSize = settings.nBlockSize;
    dlg.m_nDelay = settings.nDelay;
    // A rejected OK leaves what it stored in the members; only an accepted OK changes the text.
    if (dlg.DoModal() == IDOK)
    {
        settings.nBlockSize = dlg.m_nBlockSize;
        settings.nDelay = dlg.m_nDelay;
    }
    return settings;
}

} // namespace

int EditSettingsText(const char* pszSettings, char* pszBuffer, int* pnSize)
{
    const TransitionSettings settings = EditSettings(ParseTransitionSettings(pszSettings));

    std::memset(g_szSettingsOut, 0, sizeof(g_szSettingsOut));
    FormatTransitionSettings(settings, g_szSettingsOut);

    if (NegotiateCallerSize(g_szSettingsOut, pnSize) < 0)
        return -1;
    // Only the text and its NUL: the rest of the host's buffer keeps what it held.
    lstrcpyA(pszBuffer, g_szSettingsOut);
    return *pnSize;
}
