/* The six entry points of Dissolve.tns as a host calls them, and the numbers of their contract,
   for C and C++ hosts. HOST-GUIDE.txt, beside this header in the package, is the whole contract;
   the comments here are its short form.
 */
#ifndef DISSOLVE_PLUGIN_H
#define DISSOLVE_PLUGIN_H

/* The numbers are plain macros that need nothing of the platform: a resource script, or code
   built for another system, may include this header for them alone. */

/* The module's version: the file and product version of its version block, and the text
   kvPlg_GetPluginVersion returns. */
#define DISSOLVE_VERSION_MAJOR 1
#define DISSOLVE_VERSION_MINOR 0
#define DISSOLVE_VERSION_PATCH 0
#define DISSOLVE_VERSION_BUILD 1
#define DISSOLVE_VERSION_TEXT "1.0.0.1"

/* The transition copies this many blocks between two pauses (the last batch may hold fewer). */
#define DISSOLVE_BLOCKS_PER_BATCH 100

/* The settings text's two values: the block size in pixels and the pause after each batch in
   milliseconds. A value out of range is clamped; a missing one takes its default. */
#define DISSOLVE_MIN_BLOCK_SIZE 4
#define DISSOLVE_MAX_BLOCK_SIZE 300
#define DISSOLVE_DEFAULT_BLOCK_SIZE 7
#define DISSOLVE_MIN_DELAY 0
#define DISSOLVE_MAX_DELAY 100
#define DISSOLVE_DEFAULT_DELAY 1

#define DISSOLVE_STRINGIZE_(x) #x
#define DISSOLVE_STRINGIZE(x) DISSOLVE_STRINGIZE_(x)
/* The default settings text, "7,1". */
#define DISSOLVE_DEFAULT_SETTINGS                                                                  \
    DISSOLVE_STRINGIZE(DISSOLVE_DEFAULT_BLOCK_SIZE) "," DISSOLVE_STRINGIZE(DISSOLVE_DEFAULT_DELAY)

/* The bytes to offer kvPlg_Transition_GetSettings (*pnSize one less): the module keeps its result
   in a buffer of this size, and no settings text comes near it. */
#define DISSOLVE_SETTINGS_BUFFER_SIZE 200

/* The entry points need the platform's types; the resource compiler takes only the macros. */
#if defined(_WIN32) && !defined(RC_INVOKED)

#include <windows.h>

#ifdef __cplusplus
/* No exception leaves an entry point. noexcept from C++11 on (MSVC reports an old __cplusplus
   unless /Zc:__cplusplus, but has noexcept since Visual Studio 2015), throw() before it. */
#if __cplusplus >= 201103L || (defined(_MSC_VER) && _MSC_VER >= 1900)
#define DISSOLVE_PLUGIN_NOEXCEPT noexcept
#else
#define DISSOLVE_PLUGIN_NOEXCEPT throw()
#endif
#else
#include <stdbool.h>
#define DISSOLVE_PLUGIN_NOEXCEPT
#endif

/*
 * The module is a 32-bit DLL: load it into a 32-bit process. Every entry point is cdecl (the
 * caller removes the arguments) and every argument is 32 bits. Texts are single-byte
 * Windows-1252, NUL-terminated.
 *
 * The name, version and author texts are negotiated: *pnSize is the number of characters the
 * buffer takes without the NUL, and the buffer holds one byte more. A size smaller than the text
 * returns -1 and writes the text's length into *pnSize, leaving the buffer alone (a size of 0
 * with a null buffer asks for the length); otherwise the text is copied and its length returned.
 */

#ifdef __cplusplus
extern "C"
{
#endif

    /* The author text: four lines separated by CR LF, none after the last. */
    int __cdecl kvPlg_GetAuthorInfo(char* pszBuffer, int* pnSize) DISSOLVE_PLUGIN_NOEXCEPT;
    /* "Dissolve". */
    int __cdecl kvPlg_GetPluginName(char* pszBuffer, int* pnSize) DISSOLVE_PLUGIN_NOEXCEPT;
    /* DISSOLVE_VERSION_TEXT. */
    int __cdecl kvPlg_GetPluginVersion(char* pszBuffer, int* pnSize) DISSOLVE_PLUGIN_NOEXCEPT;

    /* Does nothing; returns a one-byte true. Any arguments a host passes are ignored. */
    bool __cdecl kvPlg_ShowHelpForPlugin(void) DISSOLVE_PLUGIN_NOEXCEPT;

    /* Copies the page in hdcSource over hdcDest, both at (nX, nY), in random square blocks,
       DISSOLVE_BLOCKS_PER_BATCH per batch, and after each batch pumps the calling thread's messages
       for the delay: your window procedures run inside the call, while mouse moves, clicks and
       key-downs are dropped. A left click or the space bar cuts the transition short and leaves the
       destination partly old: paint your new page yourself. One transition at a time in the
       process. The block order is seeded from the calendar time in seconds. dwUnused is not read;
       pszSettings is the settings text ("7,1": block size, delay in ms), which is never written. */
    void __cdecl kvPlg_Transition_DoPageTransition(HDC hdcDest, HDC hdcSource, int nWidth,
                                                   int nHeight, int nX, int nY, DWORD dwUnused,
                                                   char* pszSettings) DISSOLVE_PLUGIN_NOEXCEPT;

    /* Shows the modal settings dialog with pszSettings, owned by the calling thread's active
       window, which stays disabled until it closes, and then hands back the new settings text.
       It runs the whole dialog before it looks at the buffer: offer
       DISSOLVE_SETTINGS_BUFFER_SIZE bytes (*pnSize one less), as no settings text is longer than
       23 characters; a buffer too small returns -1 and the length, and the user's choice is lost.
       On success it returns *pnSize as given, not the length, and writes nothing after the
       text's NUL. OK and Cancel both return a text, Cancel the one passed in. Every way of ending
       the dialog returns the call at once. The result is kept in one buffer of the module: call
       it from one thread at a time. dwUnused is not read and cannot name an owner window. */
    int __cdecl kvPlg_Transition_GetSettings(char* pszSettings, DWORD dwUnused, char* pszBuffer,
                                             int* pnSize) DISSOLVE_PLUGIN_NOEXCEPT;

    /* The same as pointers, four types for the six entry points: the three texts share one. */
    typedef int(__cdecl* PFN_KVPLG_GETTEXT)(char* pszBuffer, int* pnSize);
    typedef bool(__cdecl* PFN_KVPLG_SHOWHELPFORPLUGIN)(void);
    typedef void(__cdecl* PFN_KVPLG_TRANSITION_DOPAGETRANSITION)(HDC hdcDest, HDC hdcSource,
                                                                 int nWidth, int nHeight, int nX,
                                                                 int nY, DWORD dwUnused,
                                                                 char* pszSettings);
    typedef int(__cdecl* PFN_KVPLG_TRANSITION_GETSETTINGS)(char* pszSettings, DWORD dwUnused,
                                                           char* pszBuffer, int* pnSize);

    /* GetProcAddress for each pointer type, e.g. GetKvPlgGetTextProc(hModule,
       "kvPlg_GetPluginName"); null when the module lacks the name. A plain cast of what
       GetProcAddress returns warns under GCC's -Wcast-function-type (in -Wextra); the cast
       through void (*)(void), which matches every function type, does not, in C or C++. */
    static __inline PFN_KVPLG_GETTEXT GetKvPlgGetTextProc(HMODULE hModule, LPCSTR pszName)
    {
        return (PFN_KVPLG_GETTEXT)(void (*)(void))GetProcAddress(hModule, pszName);
    }
    static __inline PFN_KVPLG_SHOWHELPFORPLUGIN GetKvPlgShowHelpProc(HMODULE hModule,
                                                                     LPCSTR pszName)
    {
        return (PFN_KVPLG_SHOWHELPFORPLUGIN)(void (*)(void))GetProcAddress(hModule, pszName);
    }
    static __inline PFN_KVPLG_TRANSITION_DOPAGETRANSITION
    GetKvPlgDoPageTransitionProc(HMODULE hModule, LPCSTR pszName)
    {
        return (PFN_KVPLG_TRANSITION_DOPAGETRANSITION)(void (*)(void))GetProcAddress(hModule,
                                                                                     pszName);
    }
    static __inline PFN_KVPLG_TRANSITION_GETSETTINGS GetKvPlgGetSettingsProc(HMODULE hModule,
                                                                             LPCSTR pszName)
    {
        return (PFN_KVPLG_TRANSITION_GETSETTINGS)(void (*)(void))GetProcAddress(hModule, pszName);
    }

    /* The settings dialog's template and controls, for hosts and tools that drive it; its
       buttons are IDOK and IDCANCEL. */
    enum
    {
        DISSOLVE_IDD_SETTINGS = 2000,
        DISSOLVE_IDC_BLOCK_SIZE = 4002,
        DISSOLVE_IDC_DELAY = 4003,
        DISSOLVE_IDC_SPIN_BLOCK_SIZE = 4004,
        DISSOLVE_IDC_SPIN_DELAY = 4005
    };

#ifdef __cplusplus
}
#endif

#endif /* _WIN32 && !RC_INVOKED */

#endif /* DISSOLVE_PLUGIN_H */
