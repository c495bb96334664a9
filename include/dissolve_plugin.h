/* The six entry points of Dissolve.tns as a host calls them, for C and C++ hosts. */
#ifndef DISSOLVE_PLUGIN_H
#define DISSOLVE_PLUGIN_H

#include <windows.h>

#ifdef __cplusplus
/* No exception leaves an entry point. */
#define DISSOLVE_PLUGIN_NOEXCEPT noexcept
#else
#include <stdbool.h>
#define DISSOLVE_PLUGIN_NOEXCEPT
#endif

/*
 * Every entry point is cdecl (the caller removes the arguments) and every argument is 32 bits.
 * Texts are single-byte Windows-1252, NUL-terminated.
 *
 * The name, version and author texts are negotiated: *pnSize is the number of characters the
 * buffer takes without the NUL, and the buffer holds one byte more. A size smaller than the text
 * returns -1 and writes the text's length into *pnSize, leaving the buffer alone (a size of 0
 * with a null buffer asks for the length); otherwise the text is copied and its length returned.
 *
 * The settings call has the same negotiation but runs the whole modal dialog before it looks at
 * the buffer: if the buffer is too small, it returns -1 and the length, and the user's choice is
 * lost. Offer 200 bytes (*pnSize = 199) on the first call; no settings text is longer than 23
 * characters. On success it returns *pnSize as given, not the length, and writes nothing after
 * the text's NUL. OK and Cancel both return a settings text.
 */

#ifdef __cplusplus
extern "C"
{
#endif

    /* The author text: four lines separated by CR LF, none after the last. */
    int __cdecl kvPlg_GetAuthorInfo(char* pszBuffer, int* pnSize) DISSOLVE_PLUGIN_NOEXCEPT;
    /* "Dissolve". */
    int __cdecl kvPlg_GetPluginName(char* pszBuffer, int* pnSize) DISSOLVE_PLUGIN_NOEXCEPT;
    /* "1.0.0.1" for this version. */
    int __cdecl kvPlg_GetPluginVersion(char* pszBuffer, int* pnSize) DISSOLVE_PLUGIN_NOEXCEPT;

    /* Does nothing; returns a one-byte true. Any arguments a host passes are ignored. */
    bool __cdecl kvPlg_ShowHelpForPlugin(void) DISSOLVE_PLUGIN_NOEXCEPT;

    /* Copies the page in hdcSource over hdcDest, both at (nX, nY), in random square blocks, and
       returns when it is done or cut short by a left click or the space bar. dwUnused is not read;
       pszSettings is the settings text ("7,1": block size, delay in ms), which is never written. */
    void __cdecl kvPlg_Transition_DoPageTransition(HDC hdcDest, HDC hdcSource, int nWidth,
                                                   int nHeight, int nX, int nY, DWORD dwUnused,
                                                   char* pszSettings) DISSOLVE_PLUGIN_NOEXCEPT;

    /* Shows the settings dialog over the active window with pszSettings and hands back the new
       settings text in pszBuffer; dwUnused is not read and cannot name an owner window. */
    int __cdecl kvPlg_Transition_GetSettings(char* pszSettings, DWORD dwUnused, char* pszBuffer,
                                             int* pnSize) DISSOLVE_PLUGIN_NOEXCEPT;

    /* The same, as pointers for hosts that find the entry points with GetProcAddress. */
    typedef int(__cdecl* PFN_KVPLG_GETTEXT)(char* pszBuffer, int* pnSize);
    typedef bool(__cdecl* PFN_KVPLG_SHOWHELPFORPLUGIN)(void);
    typedef void(__cdecl* PFN_KVPLG_TRANSITION_DOPAGETRANSITION)(HDC hdcDest, HDC hdcSource,
                                                                 int nWidth, int nHeight, int nX,
                                                                 int nY, DWORD dwUnused,
                                                                 char* pszSettings);
    typedef int(__cdecl* PFN_KVPLG_TRANSITION_GETSETTINGS)(char* pszSettings, DWORD dwUnused,
                                                           char* pszBuffer, int* pnSize);

#ifdef __cplusplus
}
#endif

#endif /* DISSOLVE_PLUGIN_H */
