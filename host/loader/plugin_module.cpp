// Loading the plug-in and calling its entry points the way the presentation host does.
#include "host/loader/plugin_module.h"

#include "host/common/error_text.h"
#include "host/common/file_head.h"
#include "host/common/host_text.h"
#include "host/loader/module_file_check.h"
#include "host/loader/module_imports.h"
#include "host/loader/text_negotiation.h"

#include <vector>

CPluginModule::CPluginModule()
    : m_hModule(nullptr), m_pfnGetAuthorInfo(nullptr), m_pfnGetPluginName(nullptr),
      m_pfnGetPluginVersion(nullptr), m_pfnShowHelpForPlugin(nullptr),
      m_pfnDoPageTransition(nullptr), m_pfnGetSettings(nullptr)
{
}

CPluginModule::~CPluginModule()
{
    if (m_hModule != nullptr)
        FreeLibrary(m_hModule);
}

bool CPluginModule::Load(const std::wstring& strPath, std::string& strError)
{
    const std::string strShown = Utf8FromWide(strPath);
    DWORD dwAttributes = GetFileAttributesW(strPath.c_str());
    if (dwAttributes == INVALID_FILE_ATTRIBUTES)
    {
        strError =
            strShown + ": cannot find the module: " + DescribeWin32Error(GetLastError(), strPath);
        return false;
    }
    if (dwAttributes & FILE_ATTRIBUTE_DIRECTORY)
    {
        strError = strShown + ": cannot load the module: it is a folder";
        return false;
    }
    m_hModule = LoadLibraryW(strPath.c_str());
    if (m_hModule == nullptr)
    {
        const DWORD dwError = GetLastError();
        // The loader's code for a file of another kind reads "module not found" under Wine.
        std::string strReason = DescribeNonModule(ReadFileHead(strPath, 4096));
        strError = strShown + ": cannot load the module: " +
                   (strReason.empty() ? DescribeWin32Error(dwError, strPath) : strReason);
        return false;
    }

    struct EntryPoint
    {
        const char* pszName;
        FARPROC* ppfn;
    };
    const EntryPoint entryPoints[] = {
        {"kvPlg_GetAuthorInfo", reinterpret_cast<FARPROC*>(&m_pfnGetAuthorInfo)},
        {"kvPlg_GetPluginName", reinterpret_cast<FARPROC*>(&m_pfnGetPluginName)},
        {"kvPlg_GetPluginVersion", reinterpret_cast<FARPROC*>(&m_pfnGetPluginVersion)},
        {"kvPlg_ShowHelpForPlugin", reinterpret_cast<FARPROC*>(&m_pfnShowHelpForPlugin)},
        {"kvPlg_Transition_DoPageTransition", reinterpret_cast<FARPROC*>(&m_pfnDoPageTransition)},
        {"kvPlg_Transition_GetSettings", reinterpret_cast<FARPROC*>(&m_pfnGetSettings)},
    };
    std::string strMissing;
    int nMissing = 0;
    for (const EntryPoint& entry : entryPoints)
    {
        *entry.ppfn = GetProcAddress(m_hModule, entry.pszName);
        if (*entry.ppfn == nullptr)
        {
            strMissing += (nMissing == 0 ? "" : ", ") + std::string(entry.pszName);
            ++nMissing;
        }
    }
    if (nMissing > 0)
    {
        strError = strShown + ": the module lacks " + std::to_string(nMissing) +
                   " of the six entry points: " + strMissing;
        FreeLibrary(m_hModule);
        m_hModule = nullptr;
        return false;
    }
    return true;
}

bool CPluginModule::GetPluginName(std::string& strText, std::string& strError)
{
    return NegotiateText(m_pfnGetPluginName, "kvPlg_GetPluginName", strText, strError);
}

bool CPluginModule::GetPluginVersion(std::string& strText, std::string& strError)
{
    return NegotiateText(m_pfnGetPluginVersion, "kvPlg_GetPluginVersion", strText, strError);
}

bool CPluginModule::GetAuthorInfo(std::string& strText, std::string& strError)
{
    return NegotiateText(m_pfnGetAuthorInfo, "kvPlg_GetAuthorInfo", strText, strError);
}

bool CPluginModule::ShowHelpForPlugin()
{
    return m_pfnShowHelpForPlugin();
}

void CPluginModule::DoPageTransition(HDC hdcDest, HDC hdcSource, int nWidth, int nHeight, int nX,
                                     int nY, const std::string& strSettings)
{
    std::vector<char> settings(strSettings.begin(), strSettings.end());
    settings.push_back('\0');
    m_pfnDoPageTransition(hdcDest, hdcSource, nWidth, nHeight, nX, nY, 0, settings.data());
}

bool CPluginModule::GetSettings(const std::string& strSettings, std::string& strNewSettings,
                                std::string& strError)
{
    std::vector<char> settings(strSettings.begin(), strSettings.end());
    settings.push_back('\0');
    // Asking for the length first would run the whole dialog twice and lose the first edit, so
    // the first call offers a buffer larger than any settings text.
    char szBuffer[DISSOLVE_SETTINGS_BUFFER_SIZE] = {};
    int nSize = DISSOLVE_SETTINGS_BUFFER_SIZE - 1;
    int nResult = m_pfnGetSettings(settings.data(), 0, szBuffer, &nSize);
    if (nResult == -1)
    {
        strError = "kvPlg_Transition_GetSettings needs " + std::to_string(nSize) +
                   " characters, more than the " +
                   std::to_string(DISSOLVE_SETTINGS_BUFFER_SIZE - 1) +
                   " offered; the choice made in the dialog is lost";
        return false;
    }
    szBuffer[DISSOLVE_SETTINGS_BUFFER_SIZE - 1] = '\0';
    strNewSettings.assign(szBuffer);
    return true;
}

bool CPluginModule::RedirectImport(const char* pszFunction, void* pvReplacement, void** ppvOriginal)
{
    return RedirectModuleImport(m_hModule, nullptr, pszFunction, pvReplacement, ppvOriginal);
}
