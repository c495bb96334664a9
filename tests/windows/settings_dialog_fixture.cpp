// What the settings dialog's tests share: the module, the host's window and the runs of the call.
#include "tests/windows/settings_dialog_fixture.h"

#include "tests/windows/support/window_class.h"

#include <cstring>

const char kCaption[] = "Dissolve Effect Properties";
const char kNotAnInteger[] = "Please enter an integer.";
const char kBlockSizeRange[] = "Please enter an integer between 4 and 300.";
const char kDelayRange[] = "Please enter an integer between 0 and 100.";

CPluginLibrary* g_pLibrary = nullptr;
PFN_KVPLG_TRANSITION_GETSETTINGS g_pfnGetSettings = nullptr;

namespace
{

LRESULT CALLBACK HostWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

} // namespace

CHostWindow::CHostWindow(int x, int y, int cx, int cy, HWND hWndOwner, DWORD dwStyle)
{
    EXPECT_EQ(0u, RegisterProgramWindowClass("DissolveTestHost", HostWndProc,
                                             reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)))
        << "the host's window class was refused";
    m_hWnd = CreateWindowExA(0, "DissolveTestHost", "Host", dwStyle, x, y, cx, cy, hWndOwner,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
    ShowWindow(m_hWnd, SW_SHOW);
    SetForegroundWindow(m_hWnd);
    SetActiveWindow(m_hWnd);
}

CHostWindow::~CHostWindow()
{
    if (m_hWnd != nullptr)
        DestroyWindow(m_hWnd);
}

void SettingsDialog::SetUpTestSuite()
{
    g_pLibrary = new CPluginLibrary;
    g_pfnGetSettings =
        g_pLibrary->Find<PFN_KVPLG_TRANSITION_GETSETTINGS>("kvPlg_Transition_GetSettings");
}

void SettingsDialog::TearDownTestSuite()
{
    delete g_pLibrary;
    g_pLibrary = nullptr;
}

void SettingsDialog::SetUp()
{
    ASSERT_NE(nullptr, g_pLibrary->Handle()) << "Dissolve.tns did not load";
    ASSERT_NE(nullptr, g_pfnGetSettings) << "no kvPlg_Transition_GetSettings export";
}

SettingsCall SettingsDialog::Run(const char* pszSettings, std::vector<DriverStep> steps, int nSize,
                                 int nBufferBytes)
{
    std::string strSettings = pszSettings != nullptr ? pszSettings : "";
    std::vector<char> settings(strSettings.begin(), strSettings.end());
    settings.push_back('\0');
    std::string strBuffer(static_cast<size_t>(nBufferBytes), '\xFF');
    SettingsCall call = {0, nSize, ""};
    {
        CDialogDriver driver(kCaption, ModuleBaseName().c_str(), std::move(steps));
        call.nResult = g_pfnGetSettings(pszSettings != nullptr ? settings.data() : nullptr,
                                        0xDEADBEEF, &strBuffer[0], &call.nSize);
        EXPECT_TRUE(driver.Finished()) << "the dialog ended before its steps were done";
        m_boxes = driver.m_boxes;
        for (const MessageBoxSeen& box : driver.m_unexpected)
            ADD_FAILURE() << "unexpected message box \"" << box.strText << "\"";
    }
    call.strBuffer = strBuffer;
    TakeQuitMessages();
    return call;
}

SettingsCall SettingsDialog::RunActedOnFromAnotherThread(const char* pszSettings,
                                                         std::function<void(HWND)> fnAction,
                                                         bool* pbMissedDeadline)
{
    std::vector<char> settings(pszSettings, pszSettings + strlen(pszSettings) + 1);
    std::string strBuffer(101, '\xFF');
    SettingsCall call = {0, 100, ""};
    {
        CDialogFromAnotherThread other(kCaption, std::move(fnAction));
        call.nResult = g_pfnGetSettings(settings.data(), 0, &strBuffer[0], &call.nSize);
        other.CallReturned();
        EXPECT_TRUE(other.Acted()) << "the dialog never showed";
        *pbMissedDeadline = other.MissedDeadline();
    }
    call.strBuffer = strBuffer;
    TakeQuitMessages();
    return call;
}

void SettingsDialog::TakeQuitMessages()
{
    m_quitCodes.clear();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
    {
        if (static_cast<int>(msg.wParam) == CDialogDriver::kDeadlineQuitCode)
            ADD_FAILURE() << "a case ran into its deadline";
        else
            m_quitCodes.push_back(static_cast<int>(msg.wParam));
    }
}

std::string ModuleBaseName()
{
    char szPath[MAX_PATH] = "";
    GetModuleFileNameA(g_pLibrary->Handle(), szPath, MAX_PATH);
    std::string strName = szPath;
    strName = strName.substr(strName.find_last_of("\\/") + 1);
    return strName.substr(0, strName.find_last_of('.'));
}

std::string Describe(const std::vector<MessageBoxSeen>& boxes)
{
    std::string str;
    for (const MessageBoxSeen& box : boxes)
        str += "\"" + box.strText + "\" ";
    return str.empty() ? "none" : str;
}
