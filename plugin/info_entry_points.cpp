// The informational entry points and help: constant texts handed over by CopyStringToCaller.
#include "platform/windows_api.h"
#include "plugin/copy_string_to_caller.h"
#include "resources/version.h"

namespace
{

const CHAR g_szPluginName[] = "Dissolve";
const CHAR g_szPluginVersion[] = DISSOLVE_VERSION_TEXT;
// Four lines, CR LF between them and none after the last.
const CHAR g_szAuthorInfo[] = "Dissolve Transition Plugin\r\n" DISSOLVE_COMPANY_TEXT
                              "\r\n" DISSOLVE_COPYRIGHT_TEXT "\r\n" DISSOLVE_WEB_ADDRESS_TEXT;

} // namespace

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
