// Playing the transition in a visible window, for a person at a display.
#pragma once

#include "host/page_image.h"
#include "host/plugin_module.h"

#include <string>

// Shows the old page, then plays the transition into the window's own device context from its
// window procedure, as the presentation host does. A click or the space bar during the effect
// reaches the plug-in's wait and cuts it short. Afterwards Enter plays it again from the old
// page, and Esc or the close box ends the run.
class CPreviewWindow
{
  public:
    CPreviewWindow(CPluginModule& module, const CPageImage& oldPage, const CPageImage& newPage,
                   const std::string& strSettings);
    ~CPreviewWindow();
    CPreviewWindow(const CPreviewWindow&) = delete;
    CPreviewWindow& operator=(const CPreviewWindow&) = delete;

    // Runs until the window is closed; false with strError when it cannot be shown or a result
    // could not be read back.
    bool Run(std::string& strError);

  private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    void OnPaint();
    void OnPlay();

    CPluginModule& m_module;
    const CPageImage& m_oldPage;
    const CPageImage& m_newPage;
    std::string m_strSettings;
    CPageImage m_shown; // what the window shows when it is not playing
    HWND m_hWnd;
    bool m_bPlaying;
    std::string m_strError;
};
