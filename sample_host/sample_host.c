/* A host of Dissolve.tns in one C file: it loads the module, takes its six entry points through
   dissolve_plugin.h, negotiates the three texts, plays a transition between two DIB sections in
   a window and checks the result pixel for pixel, and shows the settings dialog.

   sample_host [--auto] [module]   (the module defaults to Dissolve.tns beside the program)
   --auto fills in the dialog itself: a block size of 20, then OK, and checks that "20" and the
   default delay come back.
   Exit codes: 0 done, 1 the module failed to load or to negotiate, 2 the destination did not
   show the new page, 3 the settings call failed. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dissolve_plugin.h"

enum
{
    PAGE_WIDTH = 320,
    PAGE_HEIGHT = 240,
    /* The transition covers the page but this margin, which must keep the old page. */
    AREA_X = 16,
    AREA_Y = 8,
    REPAINT_TIMER = 1,
    DIALOG_TIMER = 2,
    /* What --auto types into the dialog. */
    AUTO_BLOCK_SIZE = 20
};

static const char g_szDialogCaption[] = "Dissolve Effect Properties";

struct Plugin
{
    HMODULE hModule;
    PFN_KVPLG_GETTEXT pfnGetAuthorInfo;
    PFN_KVPLG_GETTEXT pfnGetPluginName;
    PFN_KVPLG_GETTEXT pfnGetPluginVersion;
    PFN_KVPLG_SHOWHELPFORPLUGIN pfnShowHelpForPlugin;
    PFN_KVPLG_TRANSITION_DOPAGETRANSITION pfnDoPageTransition;
    PFN_KVPLG_TRANSITION_GETSETTINGS pfnGetSettings;
};

/* A 32-bit top-down DIB section selected into a memory DC. */
struct Page
{
    HDC hdc;
    HBITMAP hbm;
    HGDIOBJ hOld;
    DWORD* pPixels;
};

static struct Page g_dest;
static HWND g_hwndMain;
/* What the dialog timer saw: 1 when the dialog was owned by the disabled main window. */
static int g_nOwnerChecked;

static BOOL LoadPlugin(const char* pszPath, struct Plugin* pPlugin)
{
    pPlugin->hModule = LoadLibraryA(pszPath);
    if (pPlugin->hModule == NULL)
    {
        printf("%s: cannot load it (error %lu); the host must be a 32-bit process\n", pszPath,
               GetLastError());
        return FALSE;
    }
    pPlugin->pfnGetAuthorInfo = GetKvPlgGetTextProc(pPlugin->hModule, "kvPlg_GetAuthorInfo");
    pPlugin->pfnGetPluginName = GetKvPlgGetTextProc(pPlugin->hModule, "kvPlg_GetPluginName");
    pPlugin->pfnGetPluginVersion = GetKvPlgGetTextProc(pPlugin->hModule, "kvPlg_GetPluginVersion");
    pPlugin->pfnShowHelpForPlugin =
        GetKvPlgShowHelpProc(pPlugin->hModule, "kvPlg_ShowHelpForPlugin");
    pPlugin->pfnDoPageTransition =
        GetKvPlgDoPageTransitionProc(pPlugin->hModule, "kvPlg_Transition_DoPageTransition");
    pPlugin->pfnGetSettings =
        GetKvPlgGetSettingsProc(pPlugin->hModule, "kvPlg_Transition_GetSettings");
    if (pPlugin->pfnGetAuthorInfo == NULL || pPlugin->pfnGetPluginName == NULL ||
        pPlugin->pfnGetPluginVersion == NULL || pPlugin->pfnShowHelpForPlugin == NULL ||
        pPlugin->pfnDoPageTransition == NULL || pPlugin->pfnGetSettings == NULL)
    {
        printf("%s: not the plug-in, it lacks one of the six entry points\n", pszPath);
        return FALSE;
    }
    return TRUE;
}

/* A size of 0 learns the length; a buffer of length + 1 offered with the length gets the text.
   The caller frees the result. */
static char* NegotiateText(PFN_KVPLG_GETTEXT pfnGetText)
{
    int nSize = 0;
    int nLength;
    char* pszText;
    if (pfnGetText(NULL, &nSize) != -1 || nSize < 0 || nSize > 65536)
        return NULL;
    nLength = nSize;
    pszText = (char*)malloc((size_t)nLength + 1);
    if (pszText == NULL)
        return NULL;
    if (pfnGetText(pszText, &nSize) != nLength || nSize != nLength)
    {
        free(pszText);
        return NULL;
    }
    return pszText;
}

static BOOL CreatePage(struct Page* pPage)
{
    BITMAPINFO bmi;
    void* pBits = NULL;
    ZeroMemory(&bmi, sizeof(bmi));
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = PAGE_WIDTH;
    bmi.bmiHeader.biHeight = -PAGE_HEIGHT; /* top-down: row 0 first */
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    pPage->hdc = CreateCompatibleDC(NULL);
    pPage->hbm = CreateDIBSection(NULL, &bmi, DIB_RGB_COLORS, &pBits, NULL, 0);
    if (pPage->hdc == NULL || pPage->hbm == NULL)
        return FALSE;
    pPage->hOld = SelectObject(pPage->hdc, pPage->hbm);
    pPage->pPixels = (DWORD*)pBits;
    return TRUE;
}

static void DestroyPage(struct Page* pPage)
{
    if (pPage->hdc != NULL && pPage->hOld != NULL)
        SelectObject(pPage->hdc, pPage->hOld);
    if (pPage->hbm != NULL)
        DeleteObject(pPage->hbm);
    if (pPage->hdc != NULL)
        DeleteDC(pPage->hdc);
}

/* The old page is bluish and the new one reddish, so every pixel differs between them. */
static DWORD OldPixel(int x, int y)
{
    return (DWORD)(((x & 0xFF) << 8) | ((y & 0x7F) << 16) | 0x40);
}

static DWORD NewPixel(int x, int y)
{
    return (DWORD)((0xC0u << 16) | ((y & 0xFF) << 8) | (0xFF - (x & 0xFF)));
}

static BOOL InArea(int x, int y)
{
    return x >= AREA_X && x < PAGE_WIDTH - AREA_X && y >= AREA_Y && y < PAGE_HEIGHT - AREA_Y;
}

static BOOL CALLBACK FindDialog(HWND hwnd, LPARAM lParam)
{
    char szCaption[64];
    GetWindowTextA(hwnd, szCaption, (int)sizeof(szCaption));
    if (strcmp(szCaption, g_szDialogCaption) == 0 && IsWindowVisible(hwnd))
    {
        *(HWND*)lParam = hwnd;
        return FALSE;
    }
    return TRUE;
}

/* --auto: types a block size of 20 into the dialog and presses OK. */
static void DriveDialog(HWND hwnd)
{
    HWND hDlg = NULL;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, (LPARAM)&hDlg);
    if (hDlg == NULL)
        return; /* not shown yet: the timer comes again */
    KillTimer(hwnd, DIALOG_TIMER);
    g_nOwnerChecked = GetWindow(hDlg, GW_OWNER) == hwnd && !IsWindowEnabled(hwnd);
    SetDlgItemInt(hDlg, DISSOLVE_IDC_BLOCK_SIZE, AUTO_BLOCK_SIZE, FALSE);
    PostMessageA(hDlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(hDlg, IDOK));
}

/* Runs inside the module's waits and inside its dialog's loop too. */
static LRESULT CALLBACK MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    PAINTSTRUCT ps;
    switch (message)
    {
    case WM_PAINT:
        BeginPaint(hwnd, &ps);
        BitBlt(ps.hdc, 0, 0, PAGE_WIDTH, PAGE_HEIGHT, g_dest.hdc, 0, 0, SRCCOPY);
        EndPaint(hwnd, &ps);
        return 0;
    case WM_TIMER:
        if (wParam == REPAINT_TIMER)
            InvalidateRect(hwnd, NULL, FALSE);
        else if (wParam == DIALOG_TIMER)
            DriveDialog(hwnd);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

static HWND CreateMainWindow(void)
{
    WNDCLASSA wc;
    RECT rc = {0, 0, PAGE_WIDTH, PAGE_HEIGHT};
    const DWORD dwStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    ZeroMemory(&wc, sizeof(wc));
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.hCursor = LoadCursor(NULL, IDC_ARROW);
    wc.lpszClassName = "DissolveSampleHost";
    if (!RegisterClassA(&wc))
        return NULL;
    AdjustWindowRect(&rc, dwStyle, FALSE);
    return CreateWindowA(wc.lpszClassName, "Dissolve sample host", dwStyle, CW_USEDEFAULT,
                         CW_USEDEFAULT, rc.right - rc.left, rc.bottom - rc.top, NULL, NULL,
                         wc.hInstance, NULL);
}

/* Plays the transition from the old page to the new one; 0 when every pixel is as it must be. */
static int PlayTransition(const struct Plugin* pPlugin)
{
    struct Page source;
    char szSettings[] = DISSOLVE_DEFAULT_SETTINGS;
    int x, y, nWrong = 0;
    ZeroMemory(&source, sizeof(source));
    if (!CreatePage(&source))
    {
        DestroyPage(&source);
        printf("transition: cannot create the pages\n");
        return 2;
    }
    for (y = 0; y < PAGE_HEIGHT; ++y)
        for (x = 0; x < PAGE_WIDTH; ++x)
        {
            g_dest.pPixels[y * PAGE_WIDTH + x] = OldPixel(x, y);
            source.pPixels[y * PAGE_WIDTH + x] = NewPixel(x, y);
        }
    GdiFlush();
    InvalidateRect(g_hwndMain, NULL, FALSE);
    UpdateWindow(g_hwndMain);

    /* The module pumps this thread's messages in its waits, so the window repaints meanwhile. */
    SetTimer(g_hwndMain, REPAINT_TIMER, 15, NULL);
    pPlugin->pfnDoPageTransition(g_dest.hdc, source.hdc, PAGE_WIDTH - 2 * AREA_X,
                                 PAGE_HEIGHT - 2 * AREA_Y, AREA_X, AREA_Y, 0, szSettings);
    KillTimer(g_hwndMain, REPAINT_TIMER);
    GdiFlush();

    for (y = 0; y < PAGE_HEIGHT; ++y)
        for (x = 0; x < PAGE_WIDTH; ++x)
            if (g_dest.pPixels[y * PAGE_WIDTH + x] !=
                (InArea(x, y) ? NewPixel(x, y) : OldPixel(x, y)))
                ++nWrong;
    if (nWrong == 0)
        printf("transition: %dx%d at (%d,%d), settings %s: the new page inside, the old outside\n",
               PAGE_WIDTH - 2 * AREA_X, PAGE_HEIGHT - 2 * AREA_Y, AREA_X, AREA_Y, szSettings);
    else
        printf("transition: %d pixels wrong (a click or the space bar cuts it short)\n", nWrong);

    /* After a cut the destination is partly old: the host paints its new page itself. */
    BitBlt(g_dest.hdc, AREA_X, AREA_Y, PAGE_WIDTH - 2 * AREA_X, PAGE_HEIGHT - 2 * AREA_Y,
           source.hdc, AREA_X, AREA_Y, SRCCOPY);
    InvalidateRect(g_hwndMain, NULL, FALSE);
    DestroyPage(&source);
    return nWrong == 0 ? 0 : 2;
}

/* Offers the whole buffer at once: asking for the length first would run the dialog twice. */
static int EditSettings(const struct Plugin* pPlugin, BOOL bAuto)
{
    char szCurrent[] = DISSOLVE_DEFAULT_SETTINGS;
    char szBuffer[DISSOLVE_SETTINGS_BUFFER_SIZE];
    char szExpected[32];
    int nSize = (int)sizeof(szBuffer) - 1;
    int nResult;
    ZeroMemory(szBuffer, sizeof(szBuffer));
    if (bAuto)
        SetTimer(g_hwndMain, DIALOG_TIMER, 200, NULL);
    /* The dialog's owner is the active window. */
    SetActiveWindow(g_hwndMain);
    nResult = pPlugin->pfnGetSettings(szCurrent, 0, szBuffer, &nSize);
    KillTimer(g_hwndMain, DIALOG_TIMER);
    if (nResult == -1)
    {
        printf("settings: %d characters needed, the choice is lost\n", nSize);
        return 3;
    }
    printf("settings: %s -> %s\n", szCurrent, szBuffer);
    /* The delay was not touched, so it comes back as it went in. */
    wsprintfA(szExpected, "%d,%d", AUTO_BLOCK_SIZE, DISSOLVE_DEFAULT_DELAY);
    if (bAuto && (strcmp(szBuffer, szExpected) != 0 || !g_nOwnerChecked))
    {
        printf("settings: expected %s from a dialog owned by the disabled sample window\n",
               szExpected);
        return 3;
    }
    return 0;
}

int main(int argc, char** argv)
{
    struct Plugin plugin;
    const char* pszModule = "Dissolve.tns";
    BOOL bAuto = FALSE;
    char* apszTexts[3];
    static const char* const kLabels[3] = {"name", "version", "author"};
    int i, nExit = 0;

    for (i = 1; i < argc; ++i)
    {
        if (strcmp(argv[i], "--auto") == 0)
            bAuto = TRUE;
        else
            pszModule = argv[i];
    }

    ZeroMemory(&plugin, sizeof(plugin));
    ZeroMemory(&g_dest, sizeof(g_dest));
    if (!LoadPlugin(pszModule, &plugin))
        return 1;
    apszTexts[0] = NegotiateText(plugin.pfnGetPluginName);
    apszTexts[1] = NegotiateText(plugin.pfnGetPluginVersion);
    apszTexts[2] = NegotiateText(plugin.pfnGetAuthorInfo);
    for (i = 0; i < 3; ++i)
    {
        if (apszTexts[i] == NULL)
        {
            printf("%s: the negotiation failed\n", kLabels[i]);
            nExit = 1;
        }
        else
            printf("%s: %s\n", kLabels[i], apszTexts[i]);
        free(apszTexts[i]);
    }
    printf("help: %s\n", plugin.pfnShowHelpForPlugin() ? "true" : "false");

    g_hwndMain = CreateMainWindow();
    if (nExit == 0 && (g_hwndMain == NULL || !CreatePage(&g_dest)))
    {
        printf("cannot create the window or its page\n");
        nExit = 1;
    }
    if (nExit == 0)
    {
        ShowWindow(g_hwndMain, SW_SHOWNORMAL);
        nExit = PlayTransition(&plugin);
    }
    if (nExit == 0)
        nExit = EditSettings(&plugin, bAuto);

    if (g_hwndMain != NULL)
        DestroyWindow(g_hwndMain);
    DestroyPage(&g_dest);
    FreeLibrary(plugin.hModule);
    return nExit;
}
