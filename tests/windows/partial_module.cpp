// A plug-in module with four of the six entry points, for the preview host's missing-entry check.
#include <windows.h>

extern "C" int __cdecl kvPlg_GetPluginName(char* pszBuffer, int* pnSize)
{
    if (*pnSize < 7)
    {
        *pnSize = 7;
        return -1;
    }
    lstrcpyA(pszBuffer, "Partial");
    return 7;
}

extern "C" int __cdecl kvPlg_GetPluginVersion(char* pszBuffer, int* pnSize)
{
    return kvPlg_GetPluginName(pszBuffer, pnSize);
}

extern "C" bool __cdecl kvPlg_ShowHelpForPlugin()
{
    return true;
}

extern "C" int __cdecl kvPlg_Transition_GetSettings(char*, int, char*, int* pnSize)
{
    *pnSize = 3;
    return -1;
}
