// PreviewHost.exe run as the scripts run it: its final check, its frames, its error lines, its
// help, the settings dialog and the window mode, each as a child process with a deadline.
#include "tests/windows/support/page_pixels.h"
#include "tests/windows/support/program_folder.h"

#include <wincodec.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{

const DWORD kHostDeadline = 60000;
const DWORD kPollStep = 20;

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

// A picture file's bytes written by the imaging component (PNG, JPEG ...), 0x00RRGGBB pixels.
std::vector<BYTE> EncodePicture(const GUID& container, int nWidth, int nHeight,
                                const std::function<DWORD(int, int)>& pixel)
{
    std::vector<DWORD> pixels;
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
            pixels.push_back(pixel(x, y));
    std::vector<BYTE> bytes;
    IWICImagingFactory* pFactory = nullptr;
    IWICBitmap* pBitmap = nullptr;
    IStream* pStream = nullptr;
    IWICBitmapEncoder* pEncoder = nullptr;
    IWICBitmapFrameEncode* pFrame = nullptr;
    IPropertyBag2* pProperties = nullptr;
    const UINT uStride = static_cast<UINT>(nWidth) * 4;
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory, reinterpret_cast<void**>(&pFactory));
    if (SUCCEEDED(hr))
        hr = pFactory->CreateBitmapFromMemory(static_cast<UINT>(nWidth), static_cast<UINT>(nHeight),
                                              GUID_WICPixelFormat32bppBGR, uStride,
                                              uStride * static_cast<UINT>(nHeight),
                                              reinterpret_cast<BYTE*>(pixels.data()), &pBitmap);
    if (SUCCEEDED(hr))
        hr = CreateStreamOnHGlobal(nullptr, TRUE, &pStream);
    if (SUCCEEDED(hr))
        hr = pFactory->CreateEncoder(container, nullptr, &pEncoder);
    if (SUCCEEDED(hr))
        hr = pEncoder->Initialize(pStream, WICBitmapEncoderNoCache);
    if (SUCCEEDED(hr))
        hr = pEncoder->CreateNewFrame(&pFrame, &pProperties);
    if (SUCCEEDED(hr))
        hr = pFrame->Initialize(pProperties);
    if (SUCCEEDED(hr))
        hr = pFrame->SetSize(static_cast<UINT>(nWidth), static_cast<UINT>(nHeight));
    if (SUCCEEDED(hr))
        hr = pFrame->SetPixelFormat(&format);
    if (SUCCEEDED(hr))
        hr = pFrame->WriteSource(pBitmap, nullptr);
    if (SUCCEEDED(hr))
        hr = pFrame->Commit();
    if (SUCCEEDED(hr))
        hr = pEncoder->Commit();
    HGLOBAL hMemory = nullptr;
    STATSTG stat = {};
    if (SUCCEEDED(hr))
        hr = GetHGlobalFromStream(pStream, &hMemory);
    if (SUCCEEDED(hr))
        hr = pStream->Stat(&stat, STATFLAG_NONAME);
    if (SUCCEEDED(hr))
    {
        const BYTE* pData = static_cast<const BYTE*>(GlobalLock(hMemory));
        bytes.assign(pData, pData + stat.cbSize.QuadPart);
        GlobalUnlock(hMemory);
    }
    for (IUnknown* pUnknown : std::initializer_list<IUnknown*>{pProperties, pFrame, pEncoder,
                                                               pStream, pBitmap, pFactory})
    {
        if (pUnknown != nullptr)
            pUnknown->Release();
    }
    EXPECT_TRUE(SUCCEEDED(hr)) << "encoding a fixture: expected S_OK, got 0x" << std::hex << hr;
    return bytes;
}

DWORD Crc32(const BYTE* pData, size_t nBytes)
{
    DWORD dwCrc = 0xFFFFFFFF;
    for (size_t i = 0; i < nBytes; ++i)
    {
        dwCrc ^= pData[i];
        for (int nBit = 0; nBit < 8; ++nBit)
            dwCrc = (dwCrc >> 1) ^ (0xEDB88320 & (0 - (dwCrc & 1)));
    }
    return ~dwCrc;
}

// A PNG signature and a valid header chunk claiming the size, with no pixel data behind it.
std::vector<BYTE> MakePngHeader(DWORD dwWidth, DWORD dwHeight)
{
    std::vector<BYTE> data(8 + 8 + 13 + 4, 0);
    const BYTE signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const BYTE chunkHead[] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    std::copy(signature, signature + 8, data.begin());
    std::copy(chunkHead, chunkHead + 8, data.begin() + 8);
    for (int i = 0; i < 4; ++i)
    {
        data[16 + i] = static_cast<BYTE>(dwWidth >> (24 - 8 * i));
        data[20 + i] = static_cast<BYTE>(dwHeight >> (24 - 8 * i));
    }
    data[24] = 8; // bits per channel
    data[25] = 2; // RGB
    const DWORD dwCrc = Crc32(&data[12], 4 + 13);
    for (int i = 0; i < 4; ++i)
        data[29 + i] = static_cast<BYTE>(dwCrc >> (24 - 8 * i));
    return data;
}

std::vector<BYTE> FirstHalf(std::vector<BYTE> data)
{
    data.resize(data.size() / 2);
    return data;
}

// A JPEG of the imaging component's whose start of frame claims the given size and lies behind
// two comments of 64 KB each, past where a reader of the file's first 64 KB looks.
std::vector<BYTE> MakeJpegWithFarFrame(const std::vector<BYTE>& jpeg, DWORD dwWidth, DWORD dwHeight)
{
    std::vector<BYTE> data(jpeg.begin(), jpeg.begin() + 2);
    for (int i = 0; i < 2; ++i)
    {
        const BYTE comment[] = {0xFF, 0xFE, 0xFF, 0xFF};
        data.insert(data.end(), comment, comment + 4);
        data.insert(data.end(), 0xFFFF - 2, 'x');
    }
    const size_t nFirst = data.size();
    data.insert(data.end(), jpeg.begin() + 2, jpeg.end());
    for (size_t nAt = nFirst; nAt + 9 < data.size();)
    {
        const BYTE bMarker = data[nAt + 1];
        if (bMarker == 0xC0 || bMarker == 0xC2)
        {
            data[nAt + 5] = static_cast<BYTE>(dwHeight >> 8);
            data[nAt + 6] = static_cast<BYTE>(dwHeight);
            data[nAt + 7] = static_cast<BYTE>(dwWidth >> 8);
            data[nAt + 8] = static_cast<BYTE>(dwWidth);
            return data;
        }
        nAt += 2 + (static_cast<size_t>(data[nAt + 2]) << 8 | data[nAt + 3]);
    }
    ADD_FAILURE() << "the encoded JPEG has no start of frame";
    return data;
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
        std::string strCommand = "\"" + PathBesideProgram("PreviewHost.exe") + "\" " + strArgs;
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

struct WindowColours
{
    size_t nOldPagePixels;   // the background and stripe colours of built-in page 1
    size_t nNewPagePixels;   // the background colour of built-in page 2
    size_t nStripTextPixels; // below the page, neither the strip's face colour nor a page's
};

// Counts what the window's client area shows, read back through its device context.
WindowColours ReadWindowColours(HWND hWnd, int nPageHeight)
{
    WindowColours colours = {0, 0, 0};
    RECT rcClient = {};
    GetClientRect(hWnd, &rcClient);
    const int nWidth = rcClient.right;
    const int nHeight = rcClient.bottom;
    CPageImage shown;
    std::string strError;
    if (nWidth <= 0 || nHeight <= 0 || !shown.Create(nWidth, nHeight, strError))
    {
        ADD_FAILURE() << "cannot read the window back " << strError;
        return colours;
    }
    HDC hWindow = GetDC(hWnd);
    BitBlt(shown.GetDC(), 0, 0, nWidth, nHeight, hWindow, 0, 0, SRCCOPY);
    ReleaseDC(hWnd, hWindow);
    const DWORD* pBits = shown.GetBits();
    const COLORREF crFace = GetSysColor(COLOR_BTNFACE);
    const DWORD dwFace = (GetRValue(crFace) << 16) | (GetGValue(crFace) << 8) | GetBValue(crFace);
    for (int y = 0; y < nHeight; ++y)
    {
        for (int x = 0; x < nWidth; ++x)
        {
            const DWORD dwPixel = pBits[static_cast<size_t>(y) * nWidth + x] & 0x00FFFFFF;
            if (y < nPageHeight)
            {
                if (dwPixel == 0x182C68 || dwPixel == 0x223C84)
                    ++colours.nOldPagePixels;
                else if (dwPixel == 0xF5A830)
                    ++colours.nNewPagePixels;
            }
            else if (dwPixel != dwFace)
                ++colours.nStripTextPixels;
        }
    }
    return colours;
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
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    }
    void TearDown() override
    {
        CoUninitialize();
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
    };
    const Case cases[] = {
        // 10 x 7 blocks: one batch, one wait.
        {"--size 64x48 --settings 7,1", "waits:    1 seen",
         "blocks:   70 of 70 seen, at most 70 new in one wait"},
        // 15 x 13 blocks: batches of 100 and 95; values given with "=".
        {"--size=60x50 --settings=4,1", "waits:    2 seen",
         "blocks:   195 of 195 seen, at most 100 new in one wait"},
        // No delay, no pumping: no wait sees anything.
        {"--size 101x100 --settings 10,0", "waits:    0 seen",
         "blocks:   110 of 110 seen, all after the call"},
        // One block, clipped to the page.
        {"--size 30x20 --settings 300,1", "waits:    1 seen",
         "blocks:   1 of 1 seen, at most 1 new in one wait"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszArgs);
        std::string strOut = m_strDir + "frames";
        CHostProcess host;
        ASSERT_TRUE(host.Start(std::string(c.pszArgs) + " --frames \"" + strOut + "\"", m_strDir));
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
        // The frames written are the ones the host counted, each listed with its time.
        size_t nFrames = CountFiles(strOut + "\\frame_*.png");
        std::string strCounted = "frames:   " + std::to_string(nFrames) + " distinct";
        EXPECT_GE(nFrames, 2u) << "case " << c.pszArgs;
        EXPECT_TRUE(Contains(strStdout, strCounted))
            << "case " << c.pszArgs << ": expected " << strCounted << ", got\n"
            << strStdout;
        std::string strList = ReadFileText(strOut + "\\frames.txt");
        EXPECT_TRUE(Contains(strList, "frame_0000.png 0.0\n") &&
                    Contains(strList, "frame_000" + std::to_string(nFrames - 1) + ".png ") &&
                    Contains(strList, "\nend "))
            << "case " << c.pszArgs << ": got frames.txt\n"
            << strList;
        // Identical frames are never kept, so the first and the last must differ.
        EXPECT_NE(ReadFileText(strOut + "\\frame_0000.png"),
                  ReadFileText(strOut + "\\frame_000" + std::to_string(nFrames - 1) + ".png"))
            << "case " << c.pszArgs;
        RemoveTree(strOut + "\\");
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
        ASSERT_TRUE(host.Start("old.bmp new.bmp", m_strDir));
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

TEST_F(PreviewHostTest, ADestinationThatMissesTheNewPageIsExitCodeTwo)
{
    struct Case
    {
        const char* pszModule;
        const char* pszResult;
    };
    // 64 x 48 built-in pages, whose colours all differ: 3072 pixels.
    const Case cases[] = {
        {"still_unchanged.tns",
         "result:   FAILED: the destination differs from the new page in 3072 of 3072 pixels\n"},
        {"still_one_block.tns",
         "result:   FAILED: the destination differs from the new page in 3008 of 3072 pixels\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszModule);
        CHostProcess host;
        ASSERT_TRUE(host.Start("--size 64x48 --module \"" + PathBesideProgram(c.pszModule) + "\"",
                               m_strDir));
        ASSERT_TRUE(host.Wait()) << "case " << c.pszModule << ": still running at the deadline";
        EXPECT_EQ(host.GetExitCode(), 2u)
            << "case " << c.pszModule << ": expected exit code 2, got " << host.GetExitCode()
            << "; " << host.GetErr();
        EXPECT_TRUE(Contains(host.GetOut(), c.pszResult))
            << "case " << c.pszModule << ": expected " << c.pszResult << ", got\n"
            << host.GetOut();
    }
}

TEST_F(PreviewHostTest, BadInputIsOneErrorLineAndExitCodeOne)
{
    WriteFileBytes(m_strDir + "page.png",
                   EncodePicture(GUID_ContainerFormatPng, 40, 30, PlainPixel));
    WriteFileBytes(m_strDir + "small.bmp", MakeBmp(20, 10, 32, false, GradientPixel));
    WriteFileBytes(m_strDir + "cut.png",
                   FirstHalf(EncodePicture(GUID_ContainerFormatPng, 40, 30, GradientPixel)));
    WriteFileBytes(m_strDir + "cut.jpg",
                   FirstHalf(EncodePicture(GUID_ContainerFormatJpeg, 40, 30, GradientPixel)));
    WriteFileBytes(m_strDir + "huge.png", MakePngHeader(100000, 100000));
    WriteFileBytes(
        m_strDir + "far.jpg",
        MakeJpegWithFarFrame(EncodePicture(GUID_ContainerFormatJpeg, 40, 30, GradientPixel), 30000,
                             30000));
    WriteFileBytes(m_strDir + "empty.png", std::vector<BYTE>());
    WriteFileBytes(m_strDir + "text.png", std::vector<BYTE>{'h', 'e', 'l', 'l', 'o'});
    WriteFileBytes(m_strDir + "text.tns", std::vector<BYTE>(4096, 'x'));
    CreateDirectoryA((m_strDir + "folder.png").c_str(), nullptr);
    // A folder where the write's temporary file would go.
    CreateDirectoryA((m_strDir + "blocked.gif.part").c_str(), nullptr);
    const std::string strPartial = "\"" + PathBesideProgram("partial_module.tns") + "\"";

    struct Case
    {
        const char* pszName;
        std::string strArgs;
        const char* pszError; // part of the one line on standard error
    };
    const Case cases[] = {
        {"missing page", "page.png nosuch.png",
         "nosuch.png: cannot open: File not found (error 2)"},
        {"a folder for a page", "folder.png page.png", "folder.png: is a folder, not a picture"},
        {"a zero-byte file", "page.png empty.png", "empty.png: is an empty file, not a picture"},
        {"not a picture", "text.png page.png", "text.png: cannot read the picture: not a picture"},
        {"truncated PNG", "page.png cut.png", "cut.png: cannot "},
        {"truncated JPEG", "cut.jpg page.png", "cut.jpg: cannot "},
        {"a header claiming 100000x100000", "page.png huge.png",
         "huge.png: a picture of 100000x100000 pixels; pages have sides of 1 to 8192"},
        // Read whole, the decoder ran out of memory and the picture was called damaged.
        {"a JPEG whose frame past 64 KB claims 30000x30000", "page.png far.jpg",
         "far.jpg: a picture of 30000x30000 pixels; pages have sides of 1 to 8192"},
        {"pages of different sizes", "page.png small.bmp",
         "pages of different sizes: page.png is 40x30, small.bmp is 20x10"},
        {"one page only", "page.png", "expected two pictures"},
        {"GIF in a missing folder", "page.png page.png --gif nosuch\\out.gif",
         "nosuch\\out.gif: the folder nosuch does not exist"},
        {"GIF onto a folder", "--gif folder.png", "folder.png: is a folder; expected a file name"},
        {"GIF that cannot be created", "--gif blocked.gif",
         "blocked.gif: cannot create the file: Access denied (error 5)"},
        {"frames under a missing folder", "--frames=nosuch\\frames",
         "nosuch\\frames: the folder nosuch does not exist"},
        {"size of nothing", "--size 0x10", "--size 0x10: expected WxH"},
        {"a slow-down of 0", "--slow=0", "--slow 0: expected a whole number from 1 to 1000"},
        {"a value for a switch", "--window=yes", "--window takes no value"},
        {"unknown option", "--fast", "unknown option --fast"},
        {"missing module", "--module nosuch.tns", "nosuch.tns: cannot find the module"},
        {"a module that is not a DLL", "--module text.tns", "text.tns: cannot load the module: "},
        {"entry points missing", "--module " + strPartial,
         "partial_module.tns: the module lacks 2 of the six entry points: kvPlg_GetAuthorInfo, "
         "kvPlg_Transition_DoPageTransition"},
        {"a window larger than the screen", "--window --size 8000x2000",
         "the page is 8000x2000; its window needs "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CHostProcess host;
        ASSERT_TRUE(host.Start(c.strArgs, m_strDir));
        ASSERT_TRUE(host.Wait()) << "case " << c.pszName << ": still running at the deadline";
        std::string strErr = host.GetErr();
        EXPECT_EQ(host.GetExitCode(), 1u) << "case " << c.pszName << ": expected exit code 1, got "
                                          << host.GetExitCode() << "; " << strErr;
        EXPECT_TRUE(strErr.rfind("PreviewHost: ", 0) == 0 && Contains(strErr, c.pszError))
            << "case " << c.pszName << ": expected " << c.pszError << ", got " << strErr;
        EXPECT_EQ(strErr.find('\n'), strErr.size() - 1)
            << "case " << c.pszName << ": expected one line, got " << strErr;
        // The platform's texts come with their inserts filled.
        EXPECT_FALSE(Contains(strErr, "%1")) << "case " << c.pszName << ": got " << strErr;
        // Nothing is reported, let alone played, before the input is known to be good.
        EXPECT_EQ(host.GetOut(), "") << "case " << c.pszName << ": expected nothing on standard "
                                     << "output, got\n"
                                     << host.GetOut();
    }
}

TEST_F(PreviewHostTest, AnOutputThatIsAnInputIsRefused)
{
    const std::vector<BYTE> oldBytes = EncodePicture(GUID_ContainerFormatPng, 40, 30, PlainPixel);
    const std::vector<BYTE> newBytes =
        EncodePicture(GUID_ContainerFormatPng, 40, 30, GradientPixel);
    CreateDirectoryA((m_strDir + "sub").c_str(), nullptr);
    CreateDirectoryA((m_strDir + "fr").c_str(), nullptr);
    // A folder apart: a file named like a frame that no run listed is refused on its own.
    CreateDirectoryA((m_strDir + "mine").c_str(), nullptr);
    struct Picture
    {
        const char* pszPath;
        const std::vector<BYTE>& bytes;
    };
    const Picture pictures[] = {{"old.png", oldBytes},
                                {"new page picture.png", newBytes},
                                {"fr\\frame_0001.png", newBytes},
                                {"mine\\mine.png", newBytes}};
    for (const Picture& picture : pictures)
        WriteFileBytes(m_strDir + picture.pszPath, picture.bytes);
    ASSERT_TRUE(CopyFileA(PathBesideProgram("Dissolve.tns").c_str(), (m_strDir + "mod.tns").c_str(),
                          FALSE));
    char szShort[MAX_PATH] = {};
    ASSERT_NE(GetShortPathNameA((m_strDir + "new page picture.png").c_str(), szShort, MAX_PATH),
              0u);
    const std::string strNew = " \"new page picture.png\"";

    struct Case
    {
        const char* pszName;
        std::string strArgs;
        const char* pszError; // part of the one line on standard error; null: the run succeeds
    };
    const Case cases[] = {
        {"the old page in another case", "old.png" + strNew + " --gif OLD.PNG",
         "OLD.PNG: is the old page (old.png); the GIF would replace it"},
        {"the new page through .. and a slash",
         "old.png" + strNew + " --gif \"sub/../new page picture.png\"",
         "sub\\..\\new page picture.png: is the new page (new page picture.png); the GIF would "
         "replace it"},
        {"the new page by its short name", "old.png" + strNew + " --gif " + szShort,
         ": is the new page (new page picture.png); the GIF would replace it"},
        {"the old page by its full path", "old.png" + strNew + " --gif \"" + m_strDir + "old.png\"",
         "old.png: is the old page (old.png); the GIF would replace it"},
        {"the module", "--module mod.tns --gif MOD.tns",
         "MOD.tns: is the module (mod.tns); the GIF would replace it"},
        {"a page named like a frame in the frames folder", "old.png fr\\frame_0001.png --frames FR",
         "fr\\frame_0001.png: the new page lies in the frames folder FR as frame_0001.png, a name "
         "the frames are written as"},
        // Not a frame's name: the frames are written beside it.
        {"a page of another name in the frames folder", "old.png mine\\mine.png --frames mine",
         nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CHostProcess host;
        ASSERT_TRUE(host.Start(c.strArgs, m_strDir));
        ASSERT_TRUE(host.Wait()) << "case " << c.pszName << ": still running at the deadline";
        const std::string strErr = host.GetErr();
        const DWORD dwExpected = c.pszError == nullptr ? 0 : 1;
        EXPECT_EQ(host.GetExitCode(), dwExpected)
            << "case " << c.pszName << ": expected exit code " << dwExpected << ", got "
            << host.GetExitCode() << "; " << strErr;
        if (c.pszError != nullptr)
        {
            EXPECT_TRUE(strErr.rfind("PreviewHost: ", 0) == 0 && Contains(strErr, c.pszError) &&
                        strErr.find('\n') == strErr.size() - 1)
                << "case " << c.pszName << ": expected one line with " << c.pszError << ", got "
                << strErr;
            EXPECT_EQ(host.GetOut(), "") << "case " << c.pszName;
        }
        for (const Picture& picture : pictures)
        {
            EXPECT_TRUE(ReadFileText(m_strDir + picture.pszPath) ==
                        std::string(picture.bytes.begin(), picture.bytes.end()))
                << "case " << c.pszName << ": " << picture.pszPath << " was changed";
        }
    }
}

TEST_F(PreviewHostTest, HelpAndVersionPrintAndEnd)
{
    struct Case
    {
        const char* pszArgs;
        std::vector<const char*> parts; // each must be in standard output
    };
    const Case cases[] = {
        {"--help",
         {"--settings",
          "--module",
          "--size",
          "--gif ",
          "--slow",
          "--hold",
          "--gif-width",
          "--frames",
          "--fps",
          "--window",
          "--edit-settings",
          "--version",
          "--help",
          "--opt=VALUE",
          "Space",
          "Enter",
          "Esc",
          "Exit codes: 0",
          "1 bad input",
          "2 the page",
          "130\n  interrupted"}},
        {"--version", {"PreviewHost 1.0.0.1\n", "Dissolve.tns 1.0.0.1\n"}},
        {"--settings=4,1 --help", {"usage: PreviewHost"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszArgs);
        CHostProcess host;
        ASSERT_TRUE(host.Start(c.pszArgs, m_strDir));
        ASSERT_TRUE(host.Wait()) << "case " << c.pszArgs << ": still running at the deadline";
        EXPECT_EQ(host.GetExitCode(), 0u) << "case " << c.pszArgs << ": " << host.GetErr();
        std::string strOut = host.GetOut();
        for (const char* pszPart : c.parts)
            EXPECT_TRUE(Contains(strOut, pszPart))
                << "case " << c.pszArgs << ": expected " << pszPart << ", got\n"
                << strOut;
        EXPECT_FALSE(Contains(strOut, "call:")) << "case " << c.pszArgs << ": played";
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
        int nPageHeight;
        bool bClick; // a left click into the window while it plays
        const char* pszPlayed;
    };
    const Case cases[] = {
        {"--window --size 160x120 --settings 7,1", 120, false, "ms, the window shows the new page"},
        // 50 x 40 blocks in 20 batches of 100 ms: long enough to be clicked.
        {"--window --size 200x160 --settings 4,100", 160, true, " of 2000 blocks shown ("},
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
        // However it ended, the page shows the new page and no colour of the old one; the
        // strip below it holds the keys' text.
        Sleep(300);
        WindowColours colours = ReadWindowColours(hWindow, c.nPageHeight);
        EXPECT_EQ(colours.nOldPagePixels, 0u) << "case " << c.pszArgs;
        EXPECT_GT(colours.nNewPagePixels, 0u) << "case " << c.pszArgs;
        EXPECT_GT(colours.nStripTextPixels, 0u) << "case " << c.pszArgs;
        PostMessageA(hWindow, WM_CLOSE, 0, 0);
        ASSERT_TRUE(host.Wait()) << "case " << c.pszArgs << ": still running at the deadline";
        EXPECT_EQ(host.GetExitCode(), 0u) << "case " << c.pszArgs << ": " << host.GetErr();
        EXPECT_TRUE(Contains(host.GetOut(), c.pszPlayed))
            << "case " << c.pszArgs << ": expected " << c.pszPlayed << ", got\n"
            << host.GetOut();
        EXPECT_EQ(Contains(host.GetOut(), "cut short"), c.bClick) << host.GetOut();
    }
}

// The GIF as the imaging component reads it: per frame its delay, disposal and the screen after
// it, composited from the frame's rectangle and transparency.
struct ReadGif
{
    std::vector<int> delays;
    std::vector<int> disposals;
    std::vector<std::vector<DWORD>> screens;
    bool bLoops = false;
    UINT uWidth = 0;
    UINT uHeight = 0;
};

UINT ReadMetadataNumber(IWICMetadataQueryReader* pReader, const wchar_t* pszName)
{
    PROPVARIANT value;
    PropVariantInit(&value);
    UINT uValue = 0xFFFFFFFF;
    if (SUCCEEDED(pReader->GetMetadataByName(pszName, &value)))
    {
        if (value.vt == VT_UI2)
            uValue = value.uiVal;
        else if (value.vt == VT_UI1)
            uValue = value.bVal;
    }
    PropVariantClear(&value);
    return uValue;
}

bool ReadGifWithWic(const std::string& strPath, ReadGif& gif)
{
    IWICImagingFactory* pFactory = nullptr;
    IWICBitmapDecoder* pDecoder = nullptr;
    std::wstring strWide(strPath.begin(), strPath.end());
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory, reinterpret_cast<void**>(&pFactory));
    if (SUCCEEDED(hr))
        hr = pFactory->CreateDecoderFromFilename(strWide.c_str(), nullptr, GENERIC_READ,
                                                 WICDecodeMetadataCacheOnLoad, &pDecoder);
    IWICMetadataQueryReader* pGlobal = nullptr;
    if (SUCCEEDED(hr) && SUCCEEDED(pDecoder->GetMetadataQueryReader(&pGlobal)))
    {
        PROPVARIANT value;
        PropVariantInit(&value);
        if (SUCCEEDED(pGlobal->GetMetadataByName(L"/appext/Application", &value)) &&
            value.vt == (VT_VECTOR | VT_UI1) && value.caub.cElems == 11)
            gif.bLoops = std::memcmp(value.caub.pElems, "NETSCAPE2.0", 11) == 0;
        PropVariantClear(&value);
        gif.uWidth = ReadMetadataNumber(pGlobal, L"/logscrdesc/Width");
        gif.uHeight = ReadMetadataNumber(pGlobal, L"/logscrdesc/Height");
        pGlobal->Release();
    }
    UINT uFrames = 0;
    if (SUCCEEDED(hr))
        hr = pDecoder->GetFrameCount(&uFrames);
    std::vector<DWORD> screen(static_cast<size_t>(gif.uWidth) * gif.uHeight, 0);
    for (UINT i = 0; SUCCEEDED(hr) && i < uFrames; ++i)
    {
        IWICBitmapFrameDecode* pFrame = nullptr;
        IWICMetadataQueryReader* pReader = nullptr;
        IWICFormatConverter* pConverter = nullptr;
        hr = pDecoder->GetFrame(i, &pFrame);
        if (SUCCEEDED(hr))
            hr = pFrame->GetMetadataQueryReader(&pReader);
        UINT uLeft = 0, uTop = 0, uWidth = 0, uHeight = 0;
        if (SUCCEEDED(hr))
        {
            gif.delays.push_back(static_cast<int>(ReadMetadataNumber(pReader, L"/grctlext/Delay")));
            gif.disposals.push_back(
                static_cast<int>(ReadMetadataNumber(pReader, L"/grctlext/Disposal")));
            uLeft = ReadMetadataNumber(pReader, L"/imgdesc/Left");
            uTop = ReadMetadataNumber(pReader, L"/imgdesc/Top");
            hr = pFrame->GetSize(&uWidth, &uHeight);
        }
        if (SUCCEEDED(hr) && (uLeft + uWidth > gif.uWidth || uTop + uHeight > gif.uHeight))
            hr = E_FAIL;
        if (SUCCEEDED(hr))
            hr = pFactory->CreateFormatConverter(&pConverter);
        if (SUCCEEDED(hr))
            hr = pConverter->Initialize(pFrame, GUID_WICPixelFormat32bppBGRA,
                                        WICBitmapDitherTypeNone, nullptr, 0.0,
                                        WICBitmapPaletteTypeCustom);
        std::vector<DWORD> pixels(static_cast<size_t>(uWidth) * uHeight);
        if (SUCCEEDED(hr))
            hr = pConverter->CopyPixels(nullptr, uWidth * 4, uWidth * uHeight * 4,
                                        reinterpret_cast<BYTE*>(pixels.data()));
        for (UINT y = 0; SUCCEEDED(hr) && y < uHeight; ++y)
            for (UINT x = 0; x < uWidth; ++x)
            {
                const DWORD dwPixel = pixels[static_cast<size_t>(y) * uWidth + x];
                if (dwPixel >> 24 != 0) // transparent pixels leave the screen as it was
                    screen[static_cast<size_t>(uTop + y) * gif.uWidth + uLeft + x] =
                        dwPixel & 0x00FFFFFF;
            }
        gif.screens.push_back(screen);
        for (IUnknown* pUnknown : std::initializer_list<IUnknown*>{pConverter, pReader, pFrame})
            if (pUnknown != nullptr)
                pUnknown->Release();
    }
    if (pDecoder != nullptr)
        pDecoder->Release();
    if (pFactory != nullptr)
        pFactory->Release();
    EXPECT_TRUE(SUCCEEDED(hr)) << "reading " << strPath << ": got 0x" << std::hex << hr;
    return SUCCEEDED(hr);
}

// The header of a 64-bit Windows module, enough for the loader to refuse it.
std::vector<BYTE> MakeAmd64ModuleHead()
{
    std::vector<BYTE> data(4096, 0);
    data[0] = 'M';
    data[1] = 'Z';
    PutDword(data, 0x3C, 0x80);
    data[0x80] = 'P';
    data[0x81] = 'E';
    data[0x84] = 0x64; // IMAGE_FILE_MACHINE_AMD64
    data[0x85] = 0x86;
    return data;
}

TEST_F(PreviewHostTest, MessagesSayWhatIsWrongInFull)
{
    WriteFileBytes(m_strDir + "page.png",
                   EncodePicture(GUID_ContainerFormatPng, 40, 30, PlainPixel));
    CreateDirectoryA((m_strDir + "sub").c_str(), nullptr);
    WriteFileBytes(m_strDir + "sub\\page.png",
                   EncodePicture(GUID_ContainerFormatPng, 40, 30, GradientPixel));
    WriteFileBytes(m_strDir + "text.tns", std::vector<BYTE>(4096, 'x'));
    WriteFileBytes(m_strDir + "amd64.tns", MakeAmd64ModuleHead());
    // A folder where the second frame would be written aside.
    CreateDirectoryA((m_strDir + "blocked").c_str(), nullptr);
    CreateDirectoryA((m_strDir + "blocked\\frames.part").c_str(), nullptr);
    CreateDirectoryA((m_strDir + "blocked\\frames.part\\frame_0001.png").c_str(), nullptr);
    const std::string strPipe =
        "\\\\.\\pipe\\preview_host_test_" + std::to_string(GetCurrentProcessId());
    HANDLE hPipe = CreateNamedPipeA(strPipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE,
                                    PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
    ASSERT_NE(hPipe, INVALID_HANDLE_VALUE) << "CreateNamedPipe: error " << GetLastError();

    struct Case
    {
        const char* pszName;
        std::string strArgs;
        DWORD dwExitCode;
        bool bStdout;                   // the parts are in standard output, else standard error
        std::vector<std::string> parts; // each must be there
        const char* pszAbsent;          // a path the run must not leave behind, or null
    };
    const Case cases[] = {
        // 20 waits of four steps, some 1.25 s: one sample a second falls inside.
        {"one sample",
         "--size 200x160 --settings 4,60 --fps 1",
         0,
         true,
         {" distinct (the first and the last page included), from 1 sample at 1 a second\nwaits:"},
         nullptr},
        {"a GIF wider than the page",
         "--size 64x48 --gif-width 128 --gif wide.gif",
         0,
         true,
         {"gif:      wide.gif: 2 frames, 128x96 (enlarged from 64x48), "},
         nullptr},
        {"a GIF narrower than the page",
         "--size 64x48 --gif-width 32 --gif narrow.gif",
         0,
         true,
         {"gif:      narrow.gif: 2 frames, 32x24 (scaled down from 64x48), "},
         nullptr},
        // 20 waits of three steps, some 940 ms, with no sample inside: the old page would show
        // for 940 s, past the format's longest delay.
        {"a delay past the format's longest",
         "--size 200x160 --settings 4,40 --fps 1 --slow 1000 --gif slow.gif",
         0,
         true,
         {"gif:      slow.gif: 2 frames, 200x160, ", " bytes, plays 656.35 s, written in ",
          "\n          the effect's ",
          " ms, shown 1000\xC3\x97 slower, between 1.0 s of the old page",
          "\n          1 frame shows for the format's longest delay, 655.35 s, where it should "
          "show "
          "longer; a smaller --slow or a higher --fps keeps the timing\n"},
         nullptr},
        {"a module that is not a Windows module",
         "--module text.tns",
         1,
         false,
         {"text.tns: cannot load the module: it is not a Windows module (it has no executable "
          "header)\n"},
         nullptr},
        {"a 64-bit module",
         "--module amd64.tns",
         1,
         false,
         {"amd64.tns: cannot load the module: it is a 64-bit module; the preview host, like the "
          "presentation host, loads 32-bit ones\n"},
         nullptr},
        {"a device as a picture",
         "NUL page.png",
         1,
         false,
         {"NUL: is a device, not a regular file\n"},
         nullptr},
        {"a pipe as a picture",
         "page.png " + strPipe,
         1,
         false,
         {strPipe + ": is a pipe, not a regular file\n"},
         nullptr},
        {"a failed run with --frames",
         "page.png nosuch.png --frames made",
         1,
         false,
         {"nosuch.png: cannot open: "},
         "made"},
        // Two frames, of which the second cannot be written: the first goes too.
        {"frames that cannot all be written",
         "--size 64x48 --frames blocked",
         1,
         false,
         {"blocked\\frames.part\\frame_0001.png: cannot create the file: "},
         "blocked\\frames.part\\frame_0000.png"},
        {"paths given with slashes",
         "sub/page.png page.png --frames sub/frames --gif sub/preview.gif",
         0,
         true,
         {"pages:    sub\\page.png -> page.png, 40x30\n",
          "gif:      sub\\preview.gif: ", " PNG frames and frames.txt in sub\\frames\n"},
         nullptr},
        // 414 blocks in 5 batches, over long before the first of two samples a second.
        {"a GIF that samples too rarely",
         "--size 160x120 --fps 2 --gif rare.gif",
         0,
         true,
         {"gif:      rare.gif: 2 frames, ",
          "\n          no frame inside the effect: the GIF shows the old page, then the new one; "
          "one sample every 500.0 ms missed the ",
          " ms effect: a higher --fps sees it\n"},
         nullptr},
        // No delay: the effect is over before the default rate's first sample.
        {"a GIF of an effect too quick for its rate",
         "--size 160x120 --settings 7,0 --gif quick.gif",
         0,
         true,
         {"gif:      quick.gif: 2 frames, ",
          " ms effect: a larger --slow, which also samples more often, sees it\n"},
         nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CHostProcess host;
        ASSERT_TRUE(host.Start(c.strArgs, m_strDir));
        ASSERT_TRUE(host.Wait()) << "case " << c.pszName << ": still running at the deadline";
        EXPECT_EQ(host.GetExitCode(), c.dwExitCode)
            << "case " << c.pszName << ": expected exit code " << c.dwExitCode << ", got "
            << host.GetExitCode() << "; " << host.GetErr();
        const std::string strShown = c.bStdout ? host.GetOut() : host.GetErr();
        for (const std::string& strPart : c.parts)
            EXPECT_TRUE(Contains(strShown, strPart))
                << "case " << c.pszName << ": expected " << strPart << ", got\n"
                << strShown;
        if (c.pszAbsent != nullptr)
        {
            EXPECT_EQ(GetFileAttributesA((m_strDir + c.pszAbsent).c_str()), INVALID_FILE_ATTRIBUTES)
                << "case " << c.pszName << ": expected no " << c.pszAbsent << " left behind";
        }
    }
    CloseHandle(hPipe);
}

TEST_F(PreviewHostTest, WholeNumberOptionsTakeTheirWholeRange)
{
    struct Case
    {
        const char* pszArgs;  // --help ends the run once the options have been read
        const char* pszError; // part of standard error, or null when the value is taken
    };
    const Case cases[] = {
        {"--fps 1 --help", nullptr},
        {"--fps 1000 --help", nullptr},
        {"--fps 1001 --help", "--fps 1001: expected a whole number from 1 to 1000"},
        {"--slow 1 --help", nullptr},
        {"--slow 1000 --help", nullptr},
        {"--slow 1001 --help", "--slow 1001: expected a whole number from 1 to 1000"},
        {"--hold 0 --help", nullptr},
        {"--hold 10000 --help", nullptr},
        {"--hold -1 --help", "--hold -1: expected a whole number from 0 to 10000"},
        {"--hold 10001 --help", "--hold 10001: expected a whole number from 0 to 10000"},
        {"--gif-width 16 --help", nullptr},
        {"--gif-width 8192 --help", nullptr},
        {"--gif-width 15 --help", "--gif-width 15: expected a whole number from 16 to 8192"},
        {"--gif-width 8193 --help", "--gif-width 8193: expected a whole number from 16 to 8192"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszArgs);
        CHostProcess host;
        ASSERT_TRUE(host.Start(c.pszArgs, m_strDir));
        ASSERT_TRUE(host.Wait()) << "case " << c.pszArgs << ": still running at the deadline";
        const DWORD dwExpected = c.pszError == nullptr ? 0 : 1;
        EXPECT_EQ(host.GetExitCode(), dwExpected)
            << "case " << c.pszArgs << ": expected exit code " << dwExpected << ", got "
            << host.GetExitCode() << "; " << host.GetErr();
        if (c.pszError != nullptr)
        {
            EXPECT_TRUE(Contains(host.GetErr(), c.pszError))
                << "case " << c.pszArgs << ": expected " << c.pszError << ", got " << host.GetErr();
        }
        else
        {
            EXPECT_TRUE(Contains(host.GetOut(), "usage: PreviewHost"))
                << "case " << c.pszArgs << ": got " << host.GetOut();
        }
    }
}

TEST_F(PreviewHostTest, TheTickTakesZeroOrHalfAMillisecondToASecondInDecimal)
{
    struct Case
    {
        const char* pszTick;
        bool bTaken;
    };
    const Case cases[] = {
        {"0", true},    {"0.5", true},   {"1000", true},    {"15.625", true},   {"1000.0", true},
        {"0.4", false}, {"0.49", false}, {"1000.5", false}, {"1000.01", false}, {"-1", false},
        {"-0", false},  {"1e3", false},  {"0x10", false},   {"\" 5\"", false},  {".5", false},
        {"5.", false},  {"5ms", false},  {"\"\"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszTick);
        CHostProcess host;
        ASSERT_TRUE(host.Start(std::string("--tick ") + c.pszTick + " --help", m_strDir));
        ASSERT_TRUE(host.Wait()) << "case " << c.pszTick << ": still running at the deadline";
        EXPECT_EQ(host.GetExitCode(), c.bTaken ? 0u : 1u)
            << "case --tick " << c.pszTick << ": expected it " << (c.bTaken ? "taken" : "refused")
            << ", got exit code " << host.GetExitCode() << "; " << host.GetErr();
        if (!c.bTaken)
        {
            EXPECT_TRUE(Contains(host.GetErr(), ": expected milliseconds in decimal, 0 (the "
                                                "system's own clock) or 0.5 to 1000"))
                << "case --tick " << c.pszTick << ": got " << host.GetErr();
        }
    }
}

// Runs the host to its end; a run that hangs or fails fails the test.
void RunHostToSuccess(const std::string& strArgs, const std::string& strDir)
{
    CHostProcess host;
    ASSERT_TRUE(host.Start(strArgs, strDir));
    ASSERT_TRUE(host.Wait()) << "case " << strArgs << ": still running at the deadline";
    ASSERT_EQ(host.GetExitCode(), 0u) << "case " << strArgs << ": " << host.GetErr();
}

TEST_F(PreviewHostTest, AnEarlierRunsOutputIsReplaced)
{
    // The second run writes a larger GIF and fewer frames over the first one's.
    const char* const runs[] = {"--size 96x72 --settings 4,1", "--size 80x60 --settings 300,1"};
    for (const char* pszRun : runs)
        ASSERT_NO_FATAL_FAILURE(
            RunHostToSuccess(std::string(pszRun) + " --gif out.gif --frames frames", m_strDir));
    const std::string strGif = ReadFileText(m_strDir + "out.gif");
    ASSERT_GE(strGif.size(), 10u);
    const int nWidth = static_cast<BYTE>(strGif[6]) | (static_cast<BYTE>(strGif[7]) << 8);
    EXPECT_EQ(nWidth, 80) << "expected the second run's GIF, 80 wide, got one " << nWidth
                          << " wide";
    const std::string strList = ReadFileText(m_strDir + "frames\\frames.txt");
    const size_t nListed = static_cast<size_t>(std::count(strList.begin(), strList.end(), '\n'));
    EXPECT_EQ(CountFiles(m_strDir + "frames\\frame_*.png") + 1, nListed)
        << "expected the second run's frames alone, got frames.txt\n"
        << strList;
}

TEST_F(PreviewHostTest, NoGifFrameIsShorterThanTwoHundredths)
{
    // With no hold the first and the last frame get nothing added to their time.
    const char* const cases[] = {
        "--size 64x48",                  // one batch: the two pages only
        "--size 160x120 --settings 7,0", // no delay: over in a few ms
        "--size 200x200 --settings 4,5", // 25 batches of about 6 ms
    };
    for (const char* pszArgs : cases)
    {
        SCOPED_TRACE(pszArgs);
        ASSERT_NO_FATAL_FAILURE(
            RunHostToSuccess(std::string(pszArgs) + " --hold 0 --gif held.gif", m_strDir));
        ReadGif gif;
        ReadGifWithWic(m_strDir + "held.gif", gif);
        const std::vector<int>& delays = gif.delays;
        std::string strDelays;
        for (int nDelay : delays)
            strDelays += std::to_string(nDelay) + " ";
        EXPECT_GE(delays.size(), 2u) << "case " << pszArgs << ": got delays " << strDelays;
        EXPECT_TRUE(
            std::all_of(delays.begin(), delays.end(), [](int nDelay) { return nDelay >= 2; }))
            << "case " << pszArgs << ": expected every delay of 2/100 s or more, got " << strDelays;
    }
}

// A number printed after the label on a line of the report, or -1.
double ReportNumber(const std::string& strReport, const std::string& strLabel)
{
    size_t nAt = strReport.find(strLabel);
    if (nAt == std::string::npos)
        return -1.0;
    return std::atof(strReport.c_str() + nAt + strLabel.size());
}

TEST_F(PreviewHostTest, TheModuleWaitsByWindowsClockUnlessToldOtherwise)
{
    // The built-in pages at 7,1: 17 waits of one tick each, as Windows plays them by default; the
    // platform's own clock under wine moves every millisecond.
    struct Case
    {
        const char* pszArgs;
        const char* pszClock;
        double dLeastMsPerWait;
        double dMostMsPerWait;
    };
    const Case cases[] = {
        {"", "clock:    steps of 15.625 ms, as Windows' default timer\n", 8.0, 1000.0},
        {"--tick 0", "clock:    the system's own clock\n", 0.0, 5.0},
        {"--tick=10", "clock:    steps of 10 ms\n", 5.0, 1000.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszArgs);
        CHostProcess host;
        ASSERT_TRUE(host.Start(c.pszArgs, m_strDir));
        ASSERT_TRUE(host.Wait()) << "case " << c.pszArgs << ": still running at the deadline";
        const std::string strOut = host.GetOut();
        EXPECT_EQ(host.GetExitCode(), 0u) << "case " << c.pszArgs << ": " << host.GetErr();
        EXPECT_TRUE(Contains(strOut, c.pszClock))
            << "case " << c.pszArgs << ": expected " << c.pszClock << ", got\n"
            << strOut;
        const double dCallMs = ReportNumber(strOut, "call:     ");
        const double dWaits = ReportNumber(strOut, "waits:    ");
        ASSERT_EQ(dWaits, 17.0) << "case " << c.pszArgs << ": got\n" << strOut;
        const double dPerWait = dCallMs / dWaits;
        EXPECT_GE(dPerWait, c.dLeastMsPerWait)
            << "case " << c.pszArgs << ": expected at least " << c.dLeastMsPerWait
            << " ms a wait, got " << dPerWait;
        EXPECT_LT(dPerWait, c.dMostMsPerWait) << "case " << c.pszArgs << ": expected under "
                                              << c.dMostMsPerWait << " ms a wait, got " << dPerWait;
    }
}

TEST_F(PreviewHostTest, AWaitLastsTheTimerStepsItsDelayNeeds)
{
    // The wait ends at the first reading more than the delay past its start; the counter moves
    // by 15 or 16 ms a step. 20 x 10 blocks: two waits a run. A late thread may lengthen a wait,
    // never shorten it, so the shortest wait is the rule.
    struct Case
    {
        int nDelay;
        int nSteps;
    };
    const Case cases[] = {{1, 1}, {14, 1}, {16, 2}, {30, 2}, {50, 4}};
    for (const Case& c : cases)
    {
        const std::string strArgs = "--size 140x70 --settings 7," + std::to_string(c.nDelay);
        SCOPED_TRACE(strArgs);
        CHostProcess host;
        ASSERT_TRUE(host.Start(strArgs, m_strDir));
        ASSERT_TRUE(host.Wait()) << "case " << strArgs << ": still running at the deadline";
        const std::string strOut = host.GetOut();
        EXPECT_EQ(host.GetExitCode(), 0u) << "case " << strArgs << ": " << host.GetErr();
        const std::string strWaits = "waits:    2 seen, ";
        ASSERT_TRUE(Contains(strOut, strWaits)) << "case " << strArgs << ": got\n" << strOut;
        const int nLeast = static_cast<int>(ReportNumber(strOut, strWaits));
        EXPECT_EQ(nLeast, c.nSteps)
            << "case delay " << c.nDelay << ": expected waits of " << c.nSteps << " steps, got\n"
            << strOut;
    }
}

TEST_F(PreviewHostTest, TheGifReadsBackWithItsDelaysAndOnlyThePagesColours)
{
    struct Case
    {
        const char* pszArgs;
        UINT uWidth, uHeight;
    };
    const Case cases[] = {
        {"--size 96x64 --settings 4,20 --hold 500", 96, 64},
        {"--size 400x300 --settings 4,0 --slow 100 --hold 300 --gif-width 150", 150, 112},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszArgs);
        CHostProcess host;
        ASSERT_TRUE(host.Start(std::string(c.pszArgs) + " --gif out.gif", m_strDir));
        ASSERT_TRUE(host.Wait()) << "case " << c.pszArgs << ": still running at the deadline";
        ASSERT_EQ(host.GetExitCode(), 0u) << "case " << c.pszArgs << ": " << host.GetErr();
        const std::string strOut = host.GetOut();
        ReadGif gif;
        ASSERT_TRUE(ReadGifWithWic(m_strDir + "out.gif", gif));
        EXPECT_TRUE(gif.bLoops) << "case " << c.pszArgs << ": expected the loop block";
        EXPECT_EQ(gif.uWidth, c.uWidth);
        EXPECT_EQ(gif.uHeight, c.uHeight);
        ASSERT_GE(gif.screens.size(), 3u) << "case " << c.pszArgs << ": got\n" << strOut;
        EXPECT_TRUE(Contains(strOut, ": " + std::to_string(gif.screens.size()) + " frames, "))
            << "case " << c.pszArgs << ": WIC read " << gif.screens.size() << " frames, got\n"
            << strOut;
        // The delays add up to what the report says the GIF plays, and each frame is left in
        // place for the next to draw over.
        int nTotalCs = 0;
        for (size_t i = 0; i < gif.delays.size(); ++i)
        {
            EXPECT_GE(gif.delays[i], 2) << "frame " << i;
            EXPECT_EQ(gif.disposals[i], 1) << "frame " << i;
            nTotalCs += gif.delays[i];
        }
        const double dPlays = ReportNumber(strOut, "bytes, plays ");
        EXPECT_EQ(nTotalCs, static_cast<int>(dPlays * 100 + 0.5)) << strOut;
        // Every pixel of every frame shows the old page (the first frame) or the new one (the
        // last), and the two differ.
        const std::vector<DWORD>& first = gif.screens.front();
        const std::vector<DWORD>& last = gif.screens.back();
        size_t nDiffer = 0;
        for (size_t i = 0; i < first.size(); ++i)
            nDiffer += first[i] != last[i];
        EXPECT_GT(nDiffer, first.size() / 2) << "case " << c.pszArgs;
        for (size_t k = 1; k + 1 < gif.screens.size(); ++k)
        {
            size_t nNeither = 0;
            for (size_t i = 0; i < first.size(); ++i)
                nNeither += gif.screens[k][i] != first[i] && gif.screens[k][i] != last[i];
            EXPECT_EQ(nNeither, 0u)
                << "case " << c.pszArgs << ": frame " << k << " has pixels of neither page";
        }
    }
}

TEST_F(PreviewHostTest, EveryFrameIsWrittenHoweverLargeThePage)
{
    // Pages of 4096x4096, 64 MB each, in blocks of 200: five batches, each wait a step of the
    // clock, shown twice slower so that each batch makes a frame of its own. Every frame is
    // written, to the GIF and to the files, though whole frames of that size would not fit in
    // a few hundred megabytes.
    CHostProcess host;
    ASSERT_TRUE(host.Start("--size 4096x4096 --settings 200,10 --slow 2 --gif-width 256 --gif "
                           "big.gif --frames frames",
                           m_strDir));
    ASSERT_TRUE(host.Wait()) << "still running at the deadline";
    ASSERT_EQ(host.GetExitCode(), 0u) << host.GetErr();
    const std::string strOut = host.GetOut();
    const double dWaits = ReportNumber(strOut, "waits:    ");
    const double dFrames = ReportNumber(strOut, "frames:   ");
    EXPECT_EQ(dWaits, 5.0) << strOut;
    EXPECT_GE(dFrames, dWaits + 1) << "expected a frame after each wait and the old page, got\n"
                                   << strOut;
    EXPECT_EQ(ReportNumber(strOut, "big.gif: "), dFrames) << strOut;
    ReadGif gif;
    ASSERT_TRUE(ReadGifWithWic(m_strDir + "big.gif", gif));
    EXPECT_EQ(static_cast<double>(gif.screens.size()), dFrames)
        << "expected every frame the report counts in the GIF";
    EXPECT_EQ(static_cast<double>(CountFiles(m_strDir + "frames\\frame_*.png")), dFrames)
        << "expected every frame the report counts as a file";
}

TEST_F(PreviewHostTest, AGifThatCannotTakeItsNameLeavesNoTemporaryFile)
{
    // A folder appears where the GIF goes while the effect plays (20 waits of 100 ms): the
    // rename fails at the end, and neither a GIF nor its temporary file is left.
    CHostProcess host;
    ASSERT_TRUE(host.Start("--size 200x160 --settings 4,100 --gif out.gif", m_strDir));
    ASSERT_TRUE(PollUntil(host, [&] { return Contains(host.GetOut(), "clock:"); }));
    ASSERT_TRUE(host.IsRunning()) << "the effect ended before the folder could be made";
    ASSERT_TRUE(CreateDirectoryA((m_strDir + "out.gif").c_str(), nullptr));
    ASSERT_TRUE(host.Wait()) << "still running at the deadline";
    EXPECT_EQ(host.GetExitCode(), 1u) << host.GetOut();
    EXPECT_TRUE(Contains(host.GetErr(), "out.gif: cannot write the file: ")) << host.GetErr();
    EXPECT_EQ(GetFileAttributesA((m_strDir + "out.gif.part").c_str()), INVALID_FILE_ATTRIBUTES)
        << "expected no temporary file left behind";
    RemoveDirectoryA((m_strDir + "out.gif").c_str());
}

// The files of a folder whose names match the pattern, with their bytes.
std::vector<std::pair<std::string, std::string>> FolderContents(const std::string& strDir,
                                                                const char* pszPattern)
{
    std::vector<std::pair<std::string, std::string>> contents;
    WIN32_FIND_DATAA find;
    HANDLE hFind = FindFirstFileA((strDir + pszPattern).c_str(), &find);
    if (hFind == INVALID_HANDLE_VALUE)
        return contents;
    do
    {
        if (!(find.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            contents.push_back({find.cFileName, ReadFileText(strDir + find.cFileName)});
    } while (FindNextFileA(hFind, &find));
    FindClose(hFind);
    std::sort(contents.begin(), contents.end());
    return contents;
}

TEST_F(PreviewHostTest, TheFramesFolderKeepsWhatNoRunListed)
{
    const std::string strFrames = m_strDir + "frames\\";
    CreateDirectoryA(strFrames.c_str(), nullptr);
    const std::vector<BYTE> holiday = {'h', 'o', 'l', 'i', 'd', 'a', 'y'};
    WriteFileBytes(strFrames + "frame_holiday_2019.png", holiday);
    WriteFileBytes(strFrames + "notes.txt", holiday);
    const auto UsersFilesAreThere = [&](const char* pszWhen)
    {
        EXPECT_EQ(ReadFileText(strFrames + "frame_holiday_2019.png"), "holiday")
            << pszWhen << ": expected the user's frame_holiday_2019.png as it was";
        EXPECT_EQ(ReadFileText(strFrames + "notes.txt"), "holiday")
            << pszWhen << ": expected the user's notes.txt as it was";
    };

    // A run, and a second with fewer frames: each takes the place of the one before.
    ASSERT_NO_FATAL_FAILURE(
        RunHostToSuccess("--size 96x72 --settings 4,1 --frames frames", m_strDir));
    ASSERT_NO_FATAL_FAILURE(RunHostToSuccess("--size 64x48 --frames frames", m_strDir));
    UsersFilesAreThere("after two runs");
    const std::string strList = ReadFileText(strFrames + "frames.txt");
    EXPECT_EQ(strList.rfind("frame_0000.png 0.0\nframe_0001.png ", 0), 0u) << strList;
    EXPECT_EQ(CountFiles(strFrames + "frame_0*.png"), 2u)
        << "expected the second run's two frames alone, got frames.txt\n"
        << strList;

    // A run that fails while it writes its frames leaves the earlier ones as they were.
    const auto earlier = FolderContents(strFrames, "*");
    CreateDirectoryA((strFrames + "frames.part").c_str(), nullptr);
    CreateDirectoryA((strFrames + "frames.part\\frame_0001.png").c_str(), nullptr);
    {
        CHostProcess host;
        ASSERT_TRUE(host.Start("--size 96x72 --settings 4,1 --frames frames", m_strDir));
        ASSERT_TRUE(host.Wait()) << "still running at the deadline";
        EXPECT_EQ(host.GetExitCode(), 1u) << host.GetErr();
    }
    EXPECT_TRUE(FolderContents(strFrames, "*") == earlier)
        << "expected the earlier frames, their list and the user's files as they were";
    EXPECT_EQ(CountFiles(strFrames + "frames.part\\*.png"), 1u)
        << "expected nothing of the failed run's but the folder that stopped it";
    RemoveDirectoryA((strFrames + "frames.part\\frame_0001.png").c_str());
    RemoveDirectoryA((strFrames + "frames.part").c_str());

    // A file named like a frame that no run listed is the user's: refused before anything plays.
    WriteFileBytes(strFrames + "frame_0042.png", holiday);
    {
        CHostProcess host;
        ASSERT_TRUE(host.Start("--size 64x48 --frames frames", m_strDir));
        ASSERT_TRUE(host.Wait()) << "still running at the deadline";
        EXPECT_EQ(host.GetExitCode(), 1u) << host.GetOut();
        EXPECT_TRUE(Contains(host.GetErr(),
                             "frames\\frame_0042.png: is named like a frame, but no earlier run "
                             "listed it in frames.txt; move it or choose another folder\n"))
            << host.GetErr();
        EXPECT_FALSE(Contains(host.GetOut(), "call:")) << host.GetOut();
    }
    EXPECT_EQ(ReadFileText(strFrames + "frame_0042.png"), "holiday");
    UsersFilesAreThere("at the end");
}

} // namespace
