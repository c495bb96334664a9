// Playing the transition in a visible window, for a person at a display.
#pragma once

#include "host/loader/plugin_module.h"
#include "host/pages/page_image.h"

#include <string>

// Shows the old page, then plays the transition into the window's own device context from its
// window procedure, as the presentation host does. A click or the space bar during the effect
// reaches the plug-in's wait and cuts it short; the window then shows the new page, as a host
// paints its page after a transition, and says how much of the effect was shown. Enter plays it
// again from the old page, and Esc or the close box ends the run. The keys are written in a
// strip below the page, since without a window manager there is no caption to read.
class CPreviewWindow
{
  public:
    CPreviewWindow(CPluginModule& module, const CPageImage& oldPage, const CPageImage& newPage,
                   const std::string& strSettings, int nBlockSize);
    ~CPreviewWindow();
    CPreviewWindow(const CPreviewWindow&) = delete;
    CPreviewWindow& operator=(const CPreviewWindow&) = delete;

    // Before anything is shown: false with strError when the window for pages of this size
    // would not fit the screen.
    static bool CheckFitsTheScreen(int nPageWidth, int nPageHeight, std::string& strError);

    // Runs until the window is closed; false with strError when it cannot be shown (a page
    // larger than the screen included) or a result could not be read back.
    bool Run(std::string& strError);

  private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    void OnPaint();
    void OnPlay();
    void SetStatus(const std::wstring& strStatus);
    void DrawStatus(HDC hDC);
    static int StripHeight(HFONT hFont);
    static int ClientWidthFor(int nPageWidth);
    static bool PlaceWindow(int nPageWidth, int nPageHeight, int nStripHeight, RECT& rcWindow,
                            std::string& strError);

    CPluginModule& m_module;
    const CPageImage& m_oldPage;
    const CPageImage& m_newPage;
    std::string m_strSettings;
    int m_nBlockSize;
    CPageImage m_shown; // what the window shows when it is not playing
    HWND m_hWnd;
    HFONT m_hFont;
    int m_nStripHeight;
    int m_nClientWidth;
    bool m_bPlaying;
    std::wstring m_strStatus;
    std::string m_strError;
};
