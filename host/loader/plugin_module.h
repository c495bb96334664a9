// The plug-in as the host sees it: a loaded module and its six entry points, found by name.
#pragma once

#include "include/dissolve_plugin.h"

#include <windows.h>

#include <string>

class CPluginModule
{
  public:
    CPluginModule();
    ~CPluginModule();
    CPluginModule(const CPluginModule&) = delete;
    CPluginModule& operator=(const CPluginModule&) = delete;

    // Loads the module and finds all six entry points; strError names the file and what failed.
    bool Load(const std::wstring& strPath, std::string& strError);

    // The informational texts, by the size negotiation a host uses, in the module's code page.
    bool GetPluginName(std::string& strText, std::string& strError);
    bool GetPluginVersion(std::string& strText, std::string& strError);
    bool GetAuthorInfo(std::string& strText, std::string& strError);

    bool ShowHelpForPlugin();

    // The settings text is passed in a copy of the host's: the module may write into it.
    void DoPageTransition(HDC hdcDest, HDC hdcSource, int nWidth, int nHeight, int nX, int nY,
                          const std::string& strSettings);

    // Runs the settings dialog with a buffer of DISSOLVE_SETTINGS_BUFFER_SIZE bytes; strError when
    // the text returned does not fit, which means the user's choice is lost.
    bool GetSettings(const std::string& strSettings, std::string& strNewSettings,
                     std::string& strError);

    // Points the module's import of the named function, from whichever DLL, at pvReplacement and
    // gives the address it held; the module's file and code stay as they are. False when the
    // module does not import it, or its slot cannot be written.
    bool RedirectImport(const char* pszFunction, void* pvReplacement, void** ppvOriginal);

  private:
    HMODULE m_hModule;
    PFN_KVPLG_GETTEXT m_pfnGetAuthorInfo;
    PFN_KVPLG_GETTEXT m_pfnGetPluginName;
    PFN_KVPLG_GETTEXT m_pfnGetPluginVersion;
    PFN_KVPLG_SHOWHELPFORPLUGIN m_pfnShowHelpForPlugin;
    PFN_KVPLG_TRANSITION_DOPAGETRANSITION m_pfnDoPageTransition;
    PFN_KVPLG_TRANSITION_GETSETTINGS m_pfnGetSettings;
};
