// PreviewHost.exe run as the scripts run it: its final check, its frames, its error lines, the
// settings dialog and the window mode, each as a child process with a deadline.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{

const DWORD kHostDeadline = 60000;
const DWORD kPollStep = 20;

std::string GetBinDir()
{
    char szPath[MAX_PATH] = {};
    DWORD dwLength = GetModuleFileNameA(nullptr, szPath, MAX_PATH);
    std::string strPath(szPath, dwLength);
    return strPath.substr(0, strPath.find_last_of('\\') + 1);
}

std::string ReadFileText(const std::string& strPath)
{
    HANDLE hFile = CreateFileA(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return std::string();
    std::string strText;
    char buffer[4096];
    DWORD dwRead = 0;
    while (ReadFile(hFile, buffer, sizeof(buffer), &dwRead, nullptr) && dwRead > 0)
        strText.append(buffer, dwRead);
    CloseHandle(hFile);
    return strText;
}

void WriteFileBytes(const std::string& strPath, const std::vector<BYTE>& data)
{
    HANDLE hFile = CreateFileA(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(hFile, INVALID_HANDLE_VALUE) << strPath;
    DWORD dwWritten = 0;
    WriteFile(hFile, data.data(), static_cast<DWORD>(data.size()), &dwWritten, nullptr);
    CloseHandle(hFile);
    ASSERT_EQ(dwWritten, data.size()) << strPath;
}

void PutDword(std::vector<BYTE>& data, size_t nAt, DWORD dwValue)
{
    for (int i = 0; i < 4; ++i)
        data[nAt + i] = static_cast<BYTE>(dwValue >> (8 * i));
}

// A BMP file of any bit count; pixel(x, y) gives 0x00RRGGBB, used for 24 and 32 bits.
std::vector<BYTE> MakeBmp(int nWidth, int nHeight, int nBits, bool bTopDown,
                          const std::function<DWORD(int, int)>& pixel)
{
    const size_t nPalette = nBits <= 8 ? (size_t{4} << nBits) : 0;
    const size_t nStride = ((static_cast<size_t>(nWidth) * nBits + 31) / 32) * 4;
    const size_t nOffBits = 14 + 40 + nPalette;
    std::vector<BYTE> data(nOffBits + nStride * nHeight, 0);
    data[0] = 'B';
    data[1] = 'M';
    PutDword(data, 2, static_cast<DWORD>(data.size()));
    PutDword(data, 10, static_cast<DWORD>(nOffBits));
    PutDword(data, 14, 40);
    PutDword(data, 18, static_cast<DWORD>(nWidth));
    PutDword(data, 22, static_cast<DWORD>(bTopDown ? -nHeight : nHeight));
    data[26] = 1;
    data[28] = static_cast<BYTE>(nBits);
    if (nBits == 24 || nBits == 32)
    {
        for (int y = 0; y < nHeight; ++y)
        {
            size_t nRow = nOffBits + nStride * static_cast<size_t>(bTopDown ? y : nHeight - 1 - y);
            for (int x = 0; x < nWidth; ++x)
            {
                DWORD dwColour = pixel(x, y);
                BYTE* p = &data[nRow + static_cast<size_t>(x) * (nBits / 8)];
                p[0] = static_cast<BYTE>(dwColour);
                p[1] = static_cast<BYTE>(dwColour >> 8);
                p[2] = static_cast<BYTE>(dwColour >> 16);
            }
        }
    }
    return data;
}

DWORD PlainPixel(int, int)
{
    return 0x0A141E;
}

DWORD GradientPixel(int x, int y)
{
    return (static_cast<DWORD>(x * 6) << 16) | (static_cast<DWORD>(y * 8) << 8) | 200;
}

// One run of PreviewHost.exe with its output in two files of a test folder.
class CHostProcess
{
  public:
    CHostProcess() : m_pi() {}
    ~CHostProcess()
    {
        if (m_pi.hProcess != nullptr)
        {
            if (WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(m_pi.hProcess, 99);
            CloseHandle(m_pi.hProcess);
            CloseHandle(m_pi.hThread);
        }
    }
    CHostProcess(const CHostProcess&) = delete;
    CHostProcess& operator=(const CHostProcess&) = delete;

    bool Start(const std::string& strArgs, const std::string& strDir)
    {
        // Fresh names: an ended host may hold its files open a little longer.
        static int s_nRun = 0;
        std::string strRun = std::to_string(++s_nRun);
        m_strOutPath = strDir + "stdout" + strRun + ".txt";
        m_strErrPath = strDir + "stderr" + strRun + ".txt";
        SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
        HANDLE hOut = CreateFileA(m_strOutPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        HANDLE hErr = CreateFileA(m_strErrPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        STARTUPINFOA si = {};
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = hOut;
        si.hStdError = hErr;
        std::string strCommand = "\"" + GetBinDir() + "PreviewHost.exe\" " + strArgs;
        std::vector<char> command(strCommand.begin(), strCommand.end());
        command.push_back('\0');
        BOOL bStarted = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE,
                                       CREATE_NO_WINDOW, nullptr, strDir.c_str(), &si, &m_pi);
        CloseHandle(hOut);
        CloseHandle(hErr);
        return bStarted != FALSE;
    }

    // False when the deadline passed; the process is then ended.
    bool Wait(DWORD dwDeadline = kHostDeadline)
    {
        if (WaitForSingleObject(m_pi.hProcess, dwDeadline) == WAIT_OBJECT_0)
            return true;
        TerminateProcess(m_pi.hProcess, 99);
        WaitForSingleObject(m_pi.hProcess, 5000);
        return false;
    }

    DWORD GetExitCode() const
    {
        DWORD dwCode = 0;
        GetExitCodeProcess(m_pi.hProcess, &dwCode);
        return dwCode;
    }
    DWORD GetProcessId() const
    {
        return m_pi.dwProcessId;
    }
    bool IsRunning() const
    {
        return WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT;
    }
    std::string GetOut() const
    {
        return ReadFileText(m_strOutPath);
    }
    std::string GetErr() const
    {
        return ReadFileText(m_strErrPath);
    }

  private:
    PROCESS_INFORMATION m_pi;
    std::string m_strOutPath;
    std::string m_strErrPath;
};

struct WindowSearch
{
    DWORD dwProcessId;
    const char* pszCaption;
    HWND hFound;
};

BOOL CALLBACK MatchProcessWindow(HWND hWnd, LPARAM lParam)
{
    WindowSearch* pSearch = reinterpret_cast<WindowSearch*>(lParam);
    DWORD dwOwner = 0;
    GetWindowThreadProcessId(hWnd, &dwOwner);
    char szCaption[128] = {};
    GetWindowTextA(hWnd, szCaption, sizeof(szCaption));
    if (dwOwner == pSearch->dwProcessId && IsWindowVisible(hWnd) &&
        std::string(szCaption).rfind(pSearch->pszCaption, 0) == 0)
    {
        pSearch->hFound = hWnd;
        return FALSE;
    }
    return TRUE;
}

// A visible top-level window of the process whose caption starts with the given text, or null.
HWND FindProcessWindow(DWORD dwProcessId, const char* pszCaption)
{
    WindowSearch search = {dwProcessId, pszCaption, nullptr};
    EnumWindows(MatchProcessWindow, reinterpret_cast<LPARAM>(&search));
    return search.hFound;
}

// Polls until the condition holds, the host has ended, or the deadline has passed.
bool PollUntil(const CHostProcess& host, const std::function<bool()>& condition,
               DWORD dwDeadline = kHostDeadline)
{
    DWORD dwStart = GetTickCount();
    while (GetTickCount() - dwStart < dwDeadline)
    {
        if (condition())
            return true;
        if (!host.IsRunning())
            return condition();
        Sleep(kPollStep);
    }
    return false;
}

size_t CountFiles(const std::string& strPattern)
{
    WIN32_FIND_DATAA find;
    HANDLE hFind = FindFirstFileA(strPattern.c_str(), &find);
    if (hFind == INVALID_HANDLE_VALUE)
        return 0;
    size_t nCount = 0;
    do
        ++nCount;
    while (FindNextFileA(hFind, &find));
    FindClose(hFind);
    return nCount;
}

void RemoveTree(const std::string& strDir)
{
    WIN32_FIND_DATAA find;
    HANDLE hFind = FindFirstFileA((strDir + "*").c_str(), &find);
    if (hFind != INVALID_HANDLE_VALUE)
    {
        do
        {
            std::string strName = find.cFileName;
            if (strName == "." || strName == "..")
                continue;
            if (find.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(strDir + strName + "\\");
            else
                DeleteFileA((strDir + strName).c_str());
        } while (FindNextFileA(hFind, &find));
        FindClose(hFind);
    }
    RemoveDirectoryA(strDir.c_str());
}

bool Contains(const std::string& strText, const std::string& strPart)
{
    return strText.find(strPart) != std::string::npos;
}

class PreviewHostTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char szTemp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, szTemp);
        m_strDir = std::string(szTemp) + "preview_host_test_" +
                   std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(m_strDir.c_str(), nullptr);
    }
    void TearDown() override
    {
        RemoveTree(m_strDir);
    }

    std::string m_strDir;
};

TEST_F(PreviewHostTest, PlaysTheBuiltInPagesAndFindsTheNewPage)
{
    struct Case
    {
        const char* pszArgs;
        const char* pszWaits;
        const char* pszBlocks;
        unsigned nFrames; // the old page, one per wait, and the end if no wait showed it
    };
    const Case cases[] = {
        // 10 x 7 blocks: one batch, one wait.
        {"--size 64x48 --settings 7,1", "waits:    1 seen",
         "blocks:   70 of 70 seen, at most 70 new in one wait", 2},
        // 15 x 13 blocks: batches of 100 and 95.
        {"--size 60x50 --settings 4,1", "waits:    2 seen",
         "blocks:   195 of 195 seen, at most 100 new in one wait", 3},
        // No delay, no pumping: the host sees only the end.
        {"--size 101x100 --settings 10,0", "waits:    0 seen",
         "blocks:   110 of 110 seen, all after the call", 2},
        // One block, clipped to the page.
        {"--size 30x20 --settings 300,1", "waits:    1 seen",
         "blocks:   1 of 1 seen, at most 1 new in one wait", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszArgs);
        std::string strOut = m_strDir + "frames";
        CHostProcess host;
        ASSERT_TRUE(host.Start(std::string(c.pszArgs) + " --out \"" + strOut + "\"", m_strDir));
        ASSERT_TRUE(host.Wait()) << "case " << c.pszArgs << ": still running at the deadline";
        std::string strStdout = host.GetOut();
        EXPECT_EQ(host.GetExitCode(), 0u) << "case " << c.pszArgs << ": " << host.GetErr();
        EXPECT_TRUE(Contains(strStdout, "name:     Dissolve\n")) << strStdout;
        EXPECT_TRUE(Contains(strStdout, "version:  1.0.0.1\n")) << strStdout;
        EXPECT_TRUE(Contains(strStdout, "author:   Dissolve Transition Plugin\n")) << strStdout;
        EXPECT_TRUE(Contains(strStdout, "result:   the destination equals the new page\n"))
            << strStdout;
        EXPECT_TRUE(Contains(strStdout, c.pszWaits))
            << "case " << c.pszArgs << ": expected " << c.pszWaits << ", got\n"
            << strStdout;
        EXPECT_TRUE(Contains(strStdout, c.pszBlocks))
            << "case " << c.pszArgs << ": expected " << c.pszBlocks << ", got\n"
            << strStdout;
        std::string strFrames = "frames:   " + std::to_string(c.nFrames) + " distinct, " +
                                std::to_string(c.nFrames) + " written";
        EXPECT_TRUE(Contains(strStdout, strFrames))
            << "case " << c.pszArgs << ": expected " << strFrames << ", got\n"
            << strStdout;
        EXPECT_EQ(CountFiles(strOut + "\\frame_*.bmp"), c.nFrames) << "case " << c.pszArgs;
        // Identical frames are dropped, so the first and the last must differ.
        EXPECT_NE(ReadFileText(strOut + "\\frame_0000.bmp"),
                  ReadFileText(strOut + "\\frame_000" + std::to_string(c.nFrames - 1) + ".bmp"))
            << "case " << c.pszArgs;
    }
}

TEST_F(PreviewHostTest, PlaysBetweenTwoBmpFiles)
{
    // 40 x 30 pixels in blocks of 7: 6 x 5 blocks. Where the new page equals the old one
    // (x < 21: the first three columns), no block can be seen, yet the result must still hold.
    auto halfPixel = [](int x, int y) { return x < 21 ? PlainPixel(x, y) : GradientPixel(x, y); };
    struct Case
    {
        const char* pszName;
        int nOldBits;
        bool bOldTopDown;
        int nNewBits;
        bool bNewTopDown;
        std::function<DWORD(int, int)> newPixel;
        const char* pszBlocks;
    };
    const Case cases[] = {
        {"24-bit to 32-bit top-down", 24, false, 32, true, GradientPixel, "30 of 30 seen"},
        {"32-bit to 24-bit top-down", 32, false, 24, true, GradientPixel, "30 of 30 seen"},
        {"half the page unchanged", 24, true, 24, false, halfPixel,
         "15 of 30 seen, at most 15 new in one wait\n          (15 look the same on both pages)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        WriteFileBytes(m_strDir + "old.bmp",
                       MakeBmp(40, 30, c.nOldBits, c.bOldTopDown, PlainPixel));
        WriteFileBytes(m_strDir + "new.bmp",
                       MakeBmp(40, 30, c.nNewBits, c.bNewTopDown, c.newPixel));
        CHostProcess host;
        ASSERT_TRUE(host.Start("old.bmp new.bmp --out frames", m_strDir));
        ASSERT_TRUE(host.Wait()) << "case " << c.pszName << ": still running at the deadline";
        std::string strStdout = host.GetOut();
        EXPECT_EQ(host.GetExitCode(), 0u) << "case " << c.pszName << ": " << host.GetErr();
        EXPECT_TRUE(Contains(strStdout, "pages:    old.bmp -> new.bmp, 40x30\n")) << strStdout;
        EXPECT_TRUE(Contains(strStdout, c.pszBlocks))
            << "case " << c.pszName << ": expected " << c.pszBlocks << ", got\n"
            << strStdout;
        EXPECT_TRUE(Contains(strStdout, "result:   the destination equals the new page\n"))
            << "case " << c.pszName << ": got\n"
            << strStdout;
    }
}

TEST_F(PreviewHostTest, BadInputIsOneErrorLineAndExitCodeOne)
{
    WriteFileBytes(m_strDir + "page.bmp", MakeBmp(40, 30, 24, false, PlainPixel));
    WriteFileBytes(m_strDir + "small.bmp", MakeBmp(20, 10, 32, false, GradientPixel));
    WriteFileBytes(m_strDir + "bits8.bmp", MakeBmp(40, 30, 8, false, PlainPixel));
    WriteFileBytes(m_strDir + "bits16.bmp", MakeBmp(40, 30, 16, false, PlainPixel));
    std::vector<BYTE> truncated = MakeBmp(40, 30, 24, false, PlainPixel);
    truncated.resize(truncated.size() / 2);
    WriteFileBytes(m_strDir + "truncated.bmp", truncated);
    WriteFileBytes(m_strDir + "text.bmp", std::vector<BYTE>{'h', 'e', 'l', 'l', 'o'});
    WriteFileBytes(m_strDir + "text.tns", std::vector<BYTE>(4096, 'x'));
    CreateDirectoryA((m_strDir + "folder.bmp").c_str(), nullptr);
    const std::string strPartial = "\"" + GetBinDir() + "partial_module.tns\"";

    struct Case
    {
        const char* pszName;
        std::string strArgs;
        const char* pszError; // part of the one line on standard error
    };
    const Case cases[] = {
        {"missing page", "page.bmp nosuch.bmp", "nosuch.bmp: cannot open"},
        {"a folder for a page", "folder.bmp page.bmp", "folder.bmp: cannot open"},
        {"not a BMP", "text.bmp page.bmp", "text.bmp: not a BMP file"},
        {"8 bits per pixel", "page.bmp bits8.bmp",
         "bits8.bmp: a BMP with 8 bits per pixel; pages must have 24 or 32"},
        {"16 bits per pixel", "bits16.bmp page.bmp", "bits16.bmp: a BMP with 16 bits per pixel"},
        {"truncated", "page.bmp truncated.bmp", "truncated.bmp: truncated BMP pixel data"},
        {"pages of different sizes", "page.bmp small.bmp",
         "pages of different sizes: page.bmp is 40x30, small.bmp is 20x10"},
        {"one page only", "page.bmp", "expected two BMP files"},
        {"size of nothing", "--size 0x10", "--size 0x10: expected WxH"},
        {"unknown option", "--fast", "unknown option --fast"},
        {"missing module", "--module nosuch.tns", "nosuch.tns: cannot find the module"},
        {"not a module", "--module text.tns", "text.tns: cannot load the module"},
        {"entry points missing", "--module " + strPartial,
         "partial_module.tns: the module lacks 2 of the six entry points: kvPlg_GetAuthorInfo, "
         "kvPlg_Transition_DoPageTransition"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CHostProcess host;
        ASSERT_TRUE(host.Start(c.strArgs + " --out frames", m_strDir));
        ASSERT_TRUE(host.Wait()) << "case " << c.pszName << ": still running at the deadline";
        std::string strErr = host.GetErr();
        EXPECT_EQ(host.GetExitCode(), 1u) << "case " << c.pszName << ": expected exit code 1, got "
                                          << host.GetExitCode() << "; " << strErr;
        EXPECT_TRUE(strErr.rfind("PreviewHost: ", 0) == 0 && Contains(strErr, c.pszError))
            << "case " << c.pszName << ": expected " << c.pszError << ", got " << strErr;
        EXPECT_EQ(strErr.find('\n'), strErr.size() - 1)
            << "case " << c.pszName << ": expected one line, got " << strErr;
        EXPECT_FALSE(Contains(host.GetOut(), "result:")) << "case " << c.pszName;
    }
}

TEST_F(PreviewHostTest, EditSettingsRunsTheDialogOnceAndPrintsItsText)
{
    struct Case
    {
        const char* pszSettings;
        const char* pszBlockSize; // typed into the block-size box, or null
        WPARAM wButton;
        const char* pszPrinted;
    };
    const Case cases[] = {
        {"2,500", nullptr, IDCANCEL, "settings: 2,500 -> 4,100\n"}, // read and clamped
        {"20,50", "12", IDOK, "settings: 20,50 -> 12,50\n"},
    };
    const int kBlockSizeBox = 4002;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszSettings);
        CHostProcess host;
        ASSERT_TRUE(host.Start(std::string("--edit-settings ") + c.pszSettings, m_strDir));
        int nDialogs = 0;
        // Close every dialog that appears; a host that negotiated first would show two.
        while (host.IsRunning())
        {
            HWND hDialog = nullptr;
            PollUntil(host,
                      [&]
                      {
                          hDialog =
                              FindProcessWindow(host.GetProcessId(), "Dissolve Effect Properties");
                          return hDialog != nullptr;
                      });
            if (hDialog == nullptr)
                break;
            ++nDialogs;
            if (c.pszBlockSize != nullptr)
                SetDlgItemTextA(hDialog, kBlockSizeBox, c.pszBlockSize);
            PostMessageA(hDialog, WM_COMMAND, c.wButton, 0);
            PollUntil(host, [&] { return !IsWindow(hDialog) || !IsWindowVisible(hDialog); });
        }
        ASSERT_TRUE(host.Wait()) << "case " << c.pszSettings << ": still running at the deadline";
        EXPECT_EQ(nDialogs, 1) << "case " << c.pszSettings;
        EXPECT_EQ(host.GetExitCode(), 0u) << "case " << c.pszSettings << ": " << host.GetErr();
        EXPECT_TRUE(Contains(host.GetOut(), c.pszPrinted))
            << "case " << c.pszSettings << ": expected " << c.pszPrinted << ", got\n"
            << host.GetOut();
    }
}

TEST_F(PreviewHostTest, WindowModePlaysIntoAWindowAndAClickCutsItShort)
{
    struct Case
    {
        const char* pszArgs;
        bool bClick; // a left click into the window while it plays
        const char* pszPlayed;
    };
    const Case cases[] = {
        {"--window --size 160x120 --settings 7,1", false, "the window shows the new page"},
        // 50 x 40 blocks in 20 batches of 100 ms: long enough to be clicked.
        {"--window --size 200x160 --settings 4,100", true, "cut short"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszArgs);
        CHostProcess host;
        ASSERT_TRUE(host.Start(c.pszArgs, m_strDir));
        HWND hWindow = nullptr;
        ASSERT_TRUE(PollUntil(host,
                              [&]
                              {
                                  hWindow =
                                      FindProcessWindow(host.GetProcessId(), "Dissolve preview");
                                  return hWindow != nullptr;
                              }))
            << "case " << c.pszArgs << ": no window; " << host.GetErr();
        if (c.bClick)
        {
            ASSERT_TRUE(PollUntil(host, [&] { return Contains(host.GetOut(), "playing:"); }));
            Sleep(300);
            PostMessageA(hWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
            PostMessageA(hWindow, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
        }
        EXPECT_TRUE(PollUntil(host, [&] { return Contains(host.GetOut(), "played:"); }))
            << "case " << c.pszArgs << ": " << host.GetOut();
        PostMessageA(hWindow, WM_CLOSE, 0, 0);
        ASSERT_TRUE(host.Wait()) << "case " << c.pszArgs << ": still running at the deadline";
        EXPECT_EQ(host.GetExitCode(), 0u) << "case " << c.pszArgs << ": " << host.GetErr();
        EXPECT_TRUE(Contains(host.GetOut(), c.pszPlayed))
            << "case " << c.pszArgs << ": expected " << c.pszPlayed << ", got\n"
            << host.GetOut();
    }
}

} // namespace
