// What the settings dialog's tests share: the built module, a host window, and the settings call
// run with steps that drive its dialog from inside its modal loop.
#pragma once

#include "tests/windows/dialog_driver.h"
#include "tests/windows/support/plugin_library.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

extern const char kCaption[];
extern const char kNotAnInteger[];
extern const char kBlockSizeRange[];
extern const char kDelayRange[];

// What one call gave back.
struct SettingsCall
{
    int nResult;
    int nSize;
    std::string strBuffer; // every byte of the host's buffer after the call
    std::string Text() const
    {
        return strBuffer.c_str();
    }
};

// A top-level window of the host, shown and destroyed with the object.
class CHostWindow
{
  public:
    CHostWindow(int x, int y, int cx, int cy, HWND hWndOwner = nullptr,
                DWORD dwStyle = WS_OVERLAPPEDWINDOW);
    ~CHostWindow();
    CHostWindow(const CHostWindow&) = delete;
    CHostWindow& operator=(const CHostWindow&) = delete;

    HWND m_hWnd;
};

// The module, loaded for the test suite, and its settings call.
extern CPluginLibrary* g_pLibrary;
extern PFN_KVPLG_TRANSITION_GETSETTINGS g_pfnGetSettings;

class SettingsDialog : public testing::Test
{
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // Runs the entry point with the steps acting on its dialog; the buffer holds nBufferBytes
    // bytes of 0xFF before the call.
    SettingsCall Run(const char* pszSettings, std::vector<DriverStep> steps, int nSize = 100,
                     int nBufferBytes = 101);
    // Runs the entry point while another thread acts on its dialog, and nothing else reaches
    // this thread; *pbMissedDeadline tells whether the call outlived the other thread's wait.
    SettingsCall RunActedOnFromAnotherThread(const char* pszSettings,
                                             std::function<void(HWND)> fnAction,
                                             bool* pbMissedDeadline);
    // A case that hit its deadline ends with a quit message of its own.
    void TakeQuitMessages();

    std::vector<MessageBoxSeen> m_boxes;
    std::vector<int> m_quitCodes; // the quit messages the call left queued, but the deadline's
};

// The module's file name without its extension: the caption of the framework's message boxes.
std::string ModuleBaseName();
// The texts of the message boxes, for a failure's message.
std::string Describe(const std::vector<MessageBoxSeen>& boxes);
