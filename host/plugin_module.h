// The plug-in as the host sees it: a loaded module and its six entry points, found by name.
#pragma once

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

    // Runs the settings dialog with a buffer of kSettingsBuffer bytes; strError when the text
    // returned does not fit, which means the user's choice is lost.
    bool GetSettings(const std::string& strSettings, std::string& strNewSettings,
                     std::string& strError);

    static const int kSettingsBuffer = 200;

  private:
    typedef int(__cdecl* PFN_GETTEXT)(char* pszBuffer, int* pnSize);
    typedef bool(__cdecl* PFN_SHOWHELP)();
    typedef void(__cdecl* PFN_DOPAGETRANSITION)(HDC hdcDest, HDC hdcSource, int nWidth, int nHeight,
                                                int nX, int nY, DWORD dwUnused, char* pszSettings);
    typedef int(__cdecl* PFN_GETSETTINGS)(char* pszSettings, DWORD dwUnused, char* pszBuffer,
                                          int* pnSize);

    bool NegotiateText(PFN_GETTEXT pfnGetText, const char* pszEntryPoint, std::string& strText,
                       std::string& strError);

    HMODULE m_hModule;
    PFN_GETTEXT m_pfnGetAuthorInfo;
    PFN_GETTEXT m_pfnGetPluginName;
    PFN_GETTEXT m_pfnGetPluginVersion;
    PFN_SHOWHELP m_pfnShowHelpForPlugin;
    PFN_DOPAGETRANSITION m_pfnDoPageTransition;
    PFN_GETSETTINGS m_pfnGetSettings;
};
