// The settings dialog run modally on the host's values.
#include "settings_dialog/edit_settings.h"

#include "settings_dialog/dissolve_settings_dlg.h"

TransitionSettings EditSettings(TransitionSettings settings)
{
    CDissolveSettingsDlg dlg(nullptr);
    dlg.m_nBlockSize = settings.nBlockSize;
    dlg.m_nDelay = settings.nDelay;
    // A rejected OK leaves what it stored in the members; only an accepted OK changes the values.
    if (dlg.DoModal() == IDOK)
    {
        settings.nBlockSize = dlg.m_nBlockSize;
        settings.nDelay = dlg.m_nDelay;
    }
    return settings;
}
