// The plug-in's boundary as the built Dissolve.tns presents it: the file, its export table, the
// informational texts, help and the version block.
#include "tests/windows/support/expected_texts.h"
#include "tests/windows/support/module_file.h"
#include "tests/windows/support/plugin_library.h"
#include "tests/windows/support/program_folder.h"

#include <tlhelp32.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

const int kAuthorLength = sizeof(kExpectedAuthorInfo) - 1;

TEST(ModuleFileTest, IsA32BitDllForI386)
{
    CModuleFile file(PathBesideProgram("Dissolve.tns"));
    ASSERT_FALSE(file.Empty()) << "Dissolve.tns not found beside the test program";
    const IMAGE_NT_HEADERS32* pNt = file.NtHeaders();
    ASSERT_NE(nullptr, pNt) << "no PE signature";
    EXPECT_EQ(IMAGE_FILE_MACHINE_I386, pNt->FileHeader.Machine);
    EXPECT_EQ(IMAGE_NT_OPTIONAL_HDR32_MAGIC, pNt->OptionalHeader.Magic) << "expected PE32";
    EXPECT_NE(0, pNt->FileHeader.Characteristics & IMAGE_FILE_DLL) << "expected a DLL";
}

TEST(ModuleFileTest, ExportsTheSixEntryPointsByNameInOrder)
{
    // Alphabetical, so the ordinals follow the same order.
    const char* const kNames[] = {
        "kvPlg_GetAuthorInfo",
        "kvPlg_GetPluginName",
        "kvPlg_GetPluginVersion",
        "kvPlg_ShowHelpForPlugin",
        "kvPlg_Transition_DoPageTransition",
        "kvPlg_Transition_GetSettings",
    };
    const DWORD kCount = sizeof(kNames) / sizeof(kNames[0]);

    CModuleFile file(PathBesideProgram("Dissolve.tns"));
    const IMAGE_NT_HEADERS32* pNt = file.NtHeaders();
    ASSERT_NE(nullptr, pNt);
    const IMAGE_DATA_DIRECTORY& dir =
        pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    const IMAGE_EXPORT_DIRECTORY* pExports =
        file.At<IMAGE_EXPORT_DIRECTORY>(file.OffsetOf(dir.VirtualAddress));
    ASSERT_NE(nullptr, pExports) << "no export directory";

    EXPECT_EQ("Dissolve.tns", file.StringAt(pExports->Name));
    EXPECT_EQ(1u, pExports->Base);
    ASSERT_EQ(kCount, pExports->NumberOfNames) << "expected exactly the six names";
    ASSERT_EQ(kCount, pExports->NumberOfFunctions) << "expected no export without a name";

    CPluginLibrary library;
    ASSERT_NE(nullptr, library.Handle());
    const BYTE* pBase = reinterpret_cast<const BYTE*>(library.Handle());
    for (DWORD i = 0; i < kCount; ++i)
    {
        const DWORD* pNameRva = file.At<DWORD>(file.OffsetOf(pExports->AddressOfNames) + 4 * i);
        const WORD* pIndex = file.At<WORD>(file.OffsetOf(pExports->AddressOfNameOrdinals) + 2 * i);
        ASSERT_TRUE(pNameRva != nullptr && pIndex != nullptr) << "entry " << i;
        // Exactly the plain name: no leading underscore, no "@n" of another convention.
        EXPECT_EQ(std::string(kNames[i]), file.StringAt(*pNameRva))
            << "entry " << i << ": expected " << kNames[i];
        EXPECT_EQ(i, *pIndex) << kNames[i] << ": expected ordinal " << i + 1;

        const DWORD* pFunctionRva =
            file.At<DWORD>(file.OffsetOf(pExports->AddressOfFunctions) + 4 * *pIndex);
        ASSERT_NE(nullptr, pFunctionRva);
        EXPECT_FALSE(*pFunctionRva >= dir.VirtualAddress &&
                     *pFunctionRva < dir.VirtualAddress + dir.Size)
            << kNames[i] << " is forwarded";
        const void* pByName =
            reinterpret_cast<const void*>(GetProcAddress(library.Handle(), kNames[i]));
        EXPECT_EQ(static_cast<const void*>(pBase + *pFunctionRva), pByName)
            << kNames[i] << ": the loader finds another address";
    }
}

TEST(ModuleFileTest, ImportsNothingThatReadsSettingsFromOutside)
{
    // System libraries only; no run-time of the compiler that a host would have to ship.
    const char* const kAllowedLibraries[] = {"kernel32.dll", "user32.dll", "gdi32.dll",
                                             "msvcrt.dll", "comctl32.dll"};
    // Command line, environment, files, profiles and registry: the plug-in reads none of them.
    const char* const kForbidden[] = {
        "GetCommandLineA",
        "GetCommandLineW",
        "GetEnvironmentVariableA",
        "GetEnvironmentVariableW",
        "GetEnvironmentStringsA",
        "GetEnvironmentStringsW",
        "getenv",
        "_getenv",
        "CreateFileA",
        "CreateFileW",
        "fopen",
        "_open",
        "_wfopen",
        "GetPrivateProfileStringA",
        "GetProfileStringA",
        "WritePrivateProfileStringA",
        "WriteProfileStringA",
        "RegOpenKeyA",
        "RegOpenKeyExA",
        "RegOpenKeyExW",
        "RegCreateKeyExA",
        "RegQueryValueExA",
        "RegSetValueExA",
        "SetTimer",
        "SetWindowsHookExA",
        "SetWindowsHookExW",
    };

    CModuleFile file(PathBesideProgram("Dissolve.tns"));
    std::vector<Import> imports;
    ASSERT_TRUE(file.ReadImports(imports)) << "no import directory, or it does not parse";
    ASSERT_FALSE(imports.empty());

    for (const Import& import : imports)
    {
        bool bAllowed = false;
        for (const char* pszAllowed : kAllowedLibraries)
            bAllowed = bAllowed || lstrcmpiA(pszAllowed, import.strLibrary.c_str()) == 0;
        EXPECT_TRUE(bAllowed) << "imports " << import.strLibrary;
        for (const char* pszForbidden : kForbidden)
            EXPECT_NE(std::string(pszForbidden), import.strFunction)
                << import.strLibrary << " imports " << import.strFunction;
    }
}

// What the module may import: what its own code calls, and what the C and C++ run-times linked
// into it call. Nothing that controls threads or processes, nothing that starts a thread.
// docs/host_guide.txt names the newest, InitCommonControlsEx (Windows Vista), as what the module
// needs: a call documented for a later Windows changes that text.
const Import kAllowedImports[] = {
    // The module's own code.
    {"comctl32.dll", "InitCommonControlsEx"},
    {"gdi32.dll", "BitBlt"},
    {"kernel32.dll", "FindResourceA"},
    {"kernel32.dll", "GetModuleFileNameA"},
    {"kernel32.dll", "GetProcessHeap"},
    {"kernel32.dll", "GetTickCount"},
    {"kernel32.dll", "HeapAlloc"},
    {"kernel32.dll", "HeapFree"},
    {"kernel32.dll", "LoadResource"},
    {"kernel32.dll", "LockResource"},
    {"kernel32.dll", "Sleep"},
    {"kernel32.dll", "TlsAlloc"},
    {"kernel32.dll", "TlsFree"},
    {"kernel32.dll", "TlsGetValue"},
    {"kernel32.dll", "TlsSetValue"},
    {"kernel32.dll", "VirtualAlloc"},
    {"kernel32.dll", "VirtualFree"},
    {"kernel32.dll", "VirtualQuery"},
    {"kernel32.dll", "lstrcpyA"},
    {"kernel32.dll", "lstrlenA"},
    {"msvcrt.dll", "memset"},
    {"msvcrt.dll", "strtol"},
    {"msvcrt.dll", "time"},
    {"user32.dll", "DestroyWindow"},
    {"user32.dll", "DialogBoxIndirectParamA"},
    {"user32.dll", "DispatchMessageA"},
    {"user32.dll", "EnableWindow"},
    {"user32.dll", "EndDialog"},
    {"user32.dll", "GetActiveWindow"},
    {"user32.dll", "GetDlgItem"},
    {"user32.dll", "GetLastActivePopup"},
    {"user32.dll", "GetMonitorInfoA"},
    {"user32.dll", "GetParent"},
    {"user32.dll", "GetWindowLongA"},
    {"user32.dll", "GetWindowRect"},
    {"user32.dll", "GetWindowTextA"},
    {"user32.dll", "IsIconic"},
    {"user32.dll", "IsWindow"},
    {"user32.dll", "IsWindowEnabled"},
    {"user32.dll", "IsWindowVisible"},
    {"user32.dll", "MessageBoxA"},
    {"user32.dll", "MonitorFromWindow"},
    {"user32.dll", "PeekMessageA"},
    {"user32.dll", "PostQuitMessage"},
    {"user32.dll", "SendMessageA"},
    {"user32.dll", "SetActiveWindow"},
    {"user32.dll", "SetFocus"},
    {"user32.dll", "SetWindowLongA"},
    {"user32.dll", "SetWindowPos"},
    {"user32.dll", "SetWindowTextA"},
    {"user32.dll", "SystemParametersInfoA"},
    {"user32.dll", "TranslateMessage"},
    {"user32.dll", "wsprintfA"},
    // The stack protector's guard, mixed at load from values that differ per process, and its
    // immediate end of the process when a canary is found overwritten.
    {"kernel32.dll", "GetCurrentProcess"},
    {"kernel32.dll", "GetCurrentProcessId"},
    {"kernel32.dll", "GetCurrentThreadId"},
    {"kernel32.dll", "GetSystemTimeAsFileTime"},
    {"kernel32.dll", "QueryPerformanceCounter"},
    {"kernel32.dll", "TerminateProcess"},
    // The DLL start-up code: the static constructors and their exit table, the thread-local
    // destructors' list, and the frame registration with a shared unwinder the host may hold;
    // free also through the C++ run-time's operator delete, which deleting destructors name.
    {"kernel32.dll", "DeleteCriticalSection"},
    {"kernel32.dll", "EnterCriticalSection"},
    {"kernel32.dll", "FreeLibrary"},
    {"kernel32.dll", "GetLastError"},
    {"kernel32.dll", "GetModuleHandleA"},
    {"kernel32.dll", "GetProcAddress"},
    {"kernel32.dll", "InitializeCriticalSection"},
    {"kernel32.dll", "LeaveCriticalSection"},
    {"kernel32.dll", "LoadLibraryA"},
    {"msvcrt.dll", "_amsg_exit"},
    {"msvcrt.dll", "_initterm"},
    {"msvcrt.dll", "_lock"},
    {"msvcrt.dll", "_unlock"},
    {"msvcrt.dll", "calloc"},
    {"msvcrt.dll", "free"},
    {"msvcrt.dll", "realloc"},
};

TEST(ModuleFileTest, ImportsOnlyWhatItsCodeAndTheRunTimeCall)
{
    CModuleFile file(PathBesideProgram("Dissolve.tns"));
    std::vector<Import> imports;
    ASSERT_TRUE(file.ReadImports(imports)) << "no import directory, or it does not parse";
    ASSERT_FALSE(imports.empty());

    std::string strOutside;
    for (const Import& import : imports)
    {
        bool bAllowed = false;
        for (const Import& allowed : kAllowedImports)
            bAllowed = bAllowed ||
                       (lstrcmpiA(allowed.strLibrary.c_str(), import.strLibrary.c_str()) == 0 &&
                        allowed.strFunction == import.strFunction);
        if (!bAllowed)
            strOutside += "\n  " + import.strLibrary + " " + import.strFunction;
    }
    EXPECT_TRUE(strOutside.empty()) << "expected no import outside the table, got:" << strOutside;
}

TEST(ModuleFileTest, TlsCallbacksAreOnlyTheRunTimesOwn)
{
    // The mingw-w64 start-up code's two: one runs the thread-local initialisers of a starting
    // thread, the other the destructors the run-time registered for an ending one. A threading
    // library linked in would add its own, which runs on every thread start and exit of the host.
    const int kRunTimeCallbacks = 2;

    CModuleFile file(PathBesideProgram("Dissolve.tns"));
    ASSERT_NE(nullptr, file.NtHeaders());
    int cCallbacks = file.CountTlsCallbacks();
    ASSERT_NE(-1, cCallbacks) << "the TLS directory does not parse";
    EXPECT_LE(cCallbacks, kRunTimeCallbacks)
        << "expected at most " << kRunTimeCallbacks << " TLS callbacks, got " << cCallbacks;
}

// Threads and top-level windows of this process.
int CountProcessThreads()
{
    HANDLE hSnapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (hSnapshot == INVALID_HANDLE_VALUE)
        return -1;
    int cThreads = 0;
    THREADENTRY32 entry;
    entry.dwSize = sizeof(entry);
    for (BOOL bMore = Thread32First(hSnapshot, &entry); bMore;
         bMore = Thread32Next(hSnapshot, &entry))
    {
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            ++cThreads;
    }
    CloseHandle(hSnapshot);
    return cThreads;
}

BOOL CALLBACK CountWindow(HWND hwnd, LPARAM lParam)
{
    DWORD dwProcess = 0;
    GetWindowThreadProcessId(hwnd, &dwProcess);
    if (dwProcess == GetCurrentProcessId())
        ++*reinterpret_cast<int*>(lParam);
    return TRUE;
}

int CountProcessWindows()
{
    int cWindows = 0;
    EnumWindows(CountWindow, reinterpret_cast<LPARAM>(&cWindows));
    return cWindows;
}

TEST(ModuleLoadTest, StartsNoThreadAndOpensNoWindow)
{
    ASSERT_EQ(nullptr, GetModuleHandleA("Dissolve.tns")) << "loaded already";
    int cThreads = CountProcessThreads();
    int cWindows = CountProcessWindows();
    ASSERT_GT(cThreads, 0);

    CPluginLibrary library;
    ASSERT_NE(nullptr, library.Handle()) << "load failed, error " << GetLastError();
    PFN_KVPLG_SHOWHELPFORPLUGIN pfnHelp =
        library.Find<PFN_KVPLG_SHOWHELPFORPLUGIN>("kvPlg_ShowHelpForPlugin");
    ASSERT_NE(nullptr, pfnHelp);
    pfnHelp();
    EXPECT_EQ("Dissolve", NegotiateText(library.Find<PFN_KVPLG_GETTEXT>("kvPlg_GetPluginName")));

    EXPECT_EQ(cThreads, CountProcessThreads()) << "threads before the load and after the calls";
    EXPECT_EQ(cWindows, CountProcessWindows()) << "windows before the load and after the calls";
}

// Runs a program of the test folder and waits at most 10 s; its exit code, or -1 when it did not
// start or did not end in time.
int RunBesideProgram(const char* pszProgram, const std::string& strArgs)
{
    std::string strCommand = "\"" + PathBesideProgram(pszProgram) + "\" " + strArgs;
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, &strCommand[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &si, &pi))
        return -1;
    CloseHandle(pi.hThread);
    int nResult = -1;
    if (WaitForSingleObject(pi.hProcess, 10000) == WAIT_OBJECT_0)
    {
        DWORD dwCode = 0;
        if (GetExitCodeProcess(pi.hProcess, &dwCode))
            nResult = static_cast<int>(dwCode);
    }
    else
    {
        TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, 5000);
    }
    CloseHandle(pi.hProcess);
    return nResult;
}

TEST(ModuleLoadTest, HostExceptionHandlerStillSeesTheThreadNameException)
{
    // In a host of its own: this program's threading library already puts a handler first in
    // line that takes the exception. The probe's exit code: 10 * the times its handler saw the
    // exception with the module loaded + the times after the unload (100 and up: did not run).
    struct
    {
        const char* pszCase;
        const char* pszArgs; // the handler's place in line; registered before or after the load
    } cases[] = {
        {"first in line, registered before the load", "first before"},
        {"first in line, registered after the load", "first after"},
        {"last in line, registered before the load", "last before"},
        {"last in line, registered after the load", "last after"},
    };
    CModuleFile probe(PathBesideProgram("exception_host_probe.exe"));
    ASSERT_NE(nullptr, probe.NtHeaders()) << "exception_host_probe.exe not found";
    ASSERT_LE(probe.CountTlsCallbacks(), 2) << "the probe carries a threading library itself";

    for (const auto& c : cases)
    {
        int nExit = RunBesideProgram("exception_host_probe.exe", c.pszArgs);
        ASSERT_TRUE(nExit >= 0 && nExit < 100)
            << c.pszCase << ": the probe did not run, exit code " << nExit;
        EXPECT_EQ(1, nExit / 10) << c.pszCase << ", module loaded: expected the host's handler "
                                 << "to see the exception once, got " << nExit / 10;
        EXPECT_EQ(1, nExit % 10) << c.pszCase << ", after the unload: expected 1, got "
                                 << nExit % 10;
    }
}

struct TextCase
{
    const char* pszCase;
    const char* pszEntry;
    int nStated;    // the size offered
    bool bBuffer;   // false: no buffer at all
    int nResult;    // expected result
    int nSizeAfter; // expected size afterwards
};

// case, entry point, stated size, buffer?, result, size afterwards
const TextCase kTextCases[] = {
    {"name, exact", "kvPlg_GetPluginName", 8, true, 8, 8},
    {"name, one short", "kvPlg_GetPluginName", 7, true, -1, 8},
    {"name, 0 and no buffer", "kvPlg_GetPluginName", 0, false, -1, 8},
    {"name, negative", "kvPlg_GetPluginName", -1, true, -1, 8},
    {"name, most negative", "kvPlg_GetPluginName", INT_MIN, true, -1, 8},
    {"name, 20 of 21 bytes", "kvPlg_GetPluginName", 20, true, 8, 20},
    {"version, exact", "kvPlg_GetPluginVersion", 7, true, 7, 7},
    {"version, one short", "kvPlg_GetPluginVersion", 6, true, -1, 7},
    {"version, 0 and no buffer", "kvPlg_GetPluginVersion", 0, false, -1, 7},
    {"author, exact", "kvPlg_GetAuthorInfo", kAuthorLength, true, kAuthorLength, kAuthorLength},
    {"author, one short", "kvPlg_GetAuthorInfo", kAuthorLength - 1, true, -1, kAuthorLength},
    {"author, 0 and no buffer", "kvPlg_GetAuthorInfo", 0, false, -1, kAuthorLength},
    {"author, negative", "kvPlg_GetAuthorInfo", -100, true, -1, kAuthorLength},
    {"author, 200", "kvPlg_GetAuthorInfo", 200, true, kAuthorLength, 200},
};

const char* ExpectedText(const char* pszEntry)
{
    if (std::strcmp(pszEntry, "kvPlg_GetPluginName") == 0)
        return kExpectedPluginName;
    if (std::strcmp(pszEntry, "kvPlg_GetPluginVersion") == 0)
        return kExpectedPluginVersion;
    return kExpectedAuthorInfo;
}

TEST(InformationalTextsTest, NegotiateByTheTable)
{
    CPluginLibrary library;
    ASSERT_NE(nullptr, library.Handle());
    for (const TextCase& c : kTextCases)
    {
        PFN_KVPLG_GETTEXT pfnGetText = library.Find<PFN_KVPLG_GETTEXT>(c.pszEntry);
        ASSERT_NE(nullptr, pfnGetText) << c.pszEntry;
        const int kBufferBytes = 256;
        unsigned char buffer[kBufferBytes];
        std::memset(buffer, 0xFF, sizeof(buffer));
        int nSize = c.nStated;

        int nResult = pfnGetText(c.bBuffer ? reinterpret_cast<char*>(buffer) : nullptr, &nSize);

        EXPECT_EQ(c.nResult, nResult)
            << c.pszCase << ": expected result " << c.nResult << ", got " << nResult;
        EXPECT_EQ(c.nSizeAfter, nSize)
            << c.pszCase << ": expected size " << c.nSizeAfter << ", got " << nSize;
        if (!c.bBuffer)
            continue;
        int cbTouched = 0;
        if (nResult >= 0)
        {
            const char* pszText = ExpectedText(c.pszEntry);
            int cchText = lstrlenA(pszText);
            EXPECT_EQ(0, std::memcmp(buffer, pszText, cchText + 1))
                << c.pszCase << ": expected \"" << pszText << "\" and its NUL, got \""
                << std::string(reinterpret_cast<char*>(buffer), cchText) << "\"";
            cbTouched = c.nStated > cchText ? c.nStated : cchText + 1;
            for (int i = cchText + 1; i < cbTouched; ++i)
                EXPECT_EQ(0, buffer[i]) << c.pszCase << ": expected byte " << i << " zeroed";
        }
        for (int i = cbTouched; i < kBufferBytes; ++i)
            EXPECT_EQ(0xFF, buffer[i]) << c.pszCase << ": byte " << i << " was written";
    }
}

// The lines of a text cut at each CR LF.
std::vector<std::string> SplitLines(const std::string& strText)
{
    std::vector<std::string> lines;
    std::string::size_type nStart = 0;
    for (;;)
    {
        std::string::size_type nBreak = strText.find("\r\n", nStart);
        lines.push_back(strText.substr(nStart, nBreak - nStart));
        if (nBreak == std::string::npos)
            return lines;
        nStart = nBreak + 2;
    }
}

TEST(InformationalTextsTest, AuthorInfoIsFourLinesWithTheCopyrightSignAsOneByte)
{
    CPluginLibrary library;
    std::string strAuthor = NegotiateText(library.Find<PFN_KVPLG_GETTEXT>("kvPlg_GetAuthorInfo"));

    std::vector<std::string> lines = SplitLines(strAuthor);
    ASSERT_EQ(4u, lines.size()) << "expected four lines, got \"" << strAuthor << "\"";
    EXPECT_EQ("Dissolve Transition Plugin", lines[0]);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        EXPECT_FALSE(lines[i].empty()) << "line " << i + 1 << " is empty";
        EXPECT_EQ(std::string::npos, lines[i].find_first_of("\r\n"))
            << "line " << i + 1 << " holds a lone CR or LF";
    }
    EXPECT_EQ(0u, lines[2].find("Copyright \xA9 2026 ")) << "got \"" << lines[2] << "\"";
    EXPECT_EQ(0u, lines[3].find("https://")) << "got \"" << lines[3] << "\"";
    EXPECT_EQ(std::string(kExpectedAuthorInfo), strAuthor);
}

TEST(HelpTest, ReturnsTrueWhateverItIsPassedAndShowsNothing)
{
    typedef unsigned char(__cdecl * PFN_HELP0)();
    typedef unsigned char(__cdecl * PFN_HELP1)(int);
    typedef unsigned char(__cdecl * PFN_HELP3)(const char*, int, void*);
    typedef unsigned char(__cdecl * PFN_HELP8)(int, int, int, int, int, int, int, int);

    CPluginLibrary library;
    void* pHelp =
        reinterpret_cast<void*>(GetProcAddress(library.Handle(), "kvPlg_ShowHelpForPlugin"));
    ASSERT_NE(nullptr, pHelp);
    int cWindows = CountProcessWindows();
    char szJunk[] = "junk";

    // The result is one byte; what else the register holds is not part of it.
    struct
    {
        const char* pszCase;
        unsigned char bResult;
    } results[] = {
        {"no arguments", reinterpret_cast<PFN_HELP0>(pHelp)()},
        {"one number", reinterpret_cast<PFN_HELP1>(pHelp)(-1)},
        {"a text, a number, a bad pointer",
         reinterpret_cast<PFN_HELP3>(pHelp)(szJunk, 0x7FFFFFFF, reinterpret_cast<void*>(1))},
        {"eight numbers", reinterpret_cast<PFN_HELP8>(pHelp)(1, 2, 3, 4, 5, 6, 7, INT_MIN)},
    };
    for (const auto& r : results)
        EXPECT_EQ(1, r.bResult) << r.pszCase << ": expected 1, got " << int(r.bResult);
    EXPECT_STREQ("junk", szJunk);
    EXPECT_EQ(cWindows, CountProcessWindows()) << "help opened a window";
}

// The version block, read by the platform's version calls.
class CVersionInfo
{
  public:
    explicit CVersionInfo(const std::string& strPath)
    {
        DWORD dwHandle = 0;
        DWORD cb = GetFileVersionInfoSizeA(strPath.c_str(), &dwHandle);
        if (cb == 0)
            return;
        m_data.resize(cb);
        if (!GetFileVersionInfoA(strPath.c_str(), 0, cb, m_data.data()))
            m_data.clear();
    }

    bool Query(const char* pszPath, void** ppValue, UINT* pcbValue)
    {
        return !m_data.empty() &&
               VerQueryValueA(m_data.data(), const_cast<char*>(pszPath), ppValue, pcbValue);
    }

    bool Empty() const
    {
        return m_data.empty();
    }

  private:
    std::vector<BYTE> m_data;
};

// A value of the string table, or what stands in for it when there is none.
std::string QueryVersionString(CVersionInfo& info, const char* pszKey)
{
    char* pszValue = nullptr;
    UINT cchValue = 0;
    const std::string strPath = std::string("\\StringFileInfo\\040904B0\\") + pszKey;
    if (!info.Query(strPath.c_str(), reinterpret_cast<void**>(&pszValue), &cchValue))
        return "<not found>";
    // An empty value may come back as no bytes at all.
    return cchValue != 0 ? std::string(pszValue) : std::string();
}

TEST(VersionBlockTest, FixedPartByTheTable)
{
    CVersionInfo info(PathBesideProgram("Dissolve.tns"));
    ASSERT_FALSE(info.Empty()) << "no version block, error " << GetLastError();
    void* pValue = nullptr;
    UINT cbValue = 0;
    ASSERT_TRUE(info.Query("\\", &pValue, &cbValue));
    ASSERT_EQ(sizeof(VS_FIXEDFILEINFO), cbValue);
    const VS_FIXEDFILEINFO* pFixed = static_cast<const VS_FIXEDFILEINFO*>(pValue);

    struct
    {
        const char* pszField;
        DWORD dwExpected;
        DWORD dwActual;
    } fields[] = {
        {"signature", 0xFEEF04BD, pFixed->dwSignature},
        {"file version, high", 0x00010000, pFixed->dwFileVersionMS},
        {"file version, low", 0x00000001, pFixed->dwFileVersionLS},
        {"product version, high", 0x00010000, pFixed->dwProductVersionMS},
        {"product version, low", 0x00000001, pFixed->dwProductVersionLS},
        {"flags mask", 0x3F, pFixed->dwFileFlagsMask},
        {"flags", 0, pFixed->dwFileFlags},
        {"operating system", VOS__WINDOWS32, pFixed->dwFileOS},
        {"file type", VFT_DLL, pFixed->dwFileType},
        {"file subtype", 0, pFixed->dwFileSubtype},
        {"file date, high", 0, pFixed->dwFileDateMS},
        {"file date, low", 0, pFixed->dwFileDateLS},
    };
    for (const auto& f : fields)
        EXPECT_EQ(f.dwExpected, f.dwActual) << f.pszField << ": expected 0x" << std::hex
                                            << f.dwExpected << ", got 0x" << f.dwActual;
}

struct VersionString
{
    const char* pszKey;
    const char* pszValue;
};

// The string table's keys in the order the block holds them, and their values.
const VersionString kVersionStrings[] = {
    {"Comments", "Page Transition Plugin for Stagrell 5.0"},
    {"CompanyName", "The Dissolve project"},
    {"FileDescription", "Dissolve Page Transition for Stagrell 5.0"},
    {"FileVersion", "1.0.0.1"},
    {"InternalName", "Dissolve"},
    {"LegalCopyright", "Copyright \xA9 2026 The Dissolve project"},
    {"LegalTrademarks", "No trademarks are claimed"},
    {"OriginalFilename", "Dissolve.tns"},
    {"PrivateBuild", ""},
    {"ProductName", "Dissolve Page Transition for Stagrell 5.0"},
    {"ProductVersion", "1.0.0.1"},
    {"SpecialBuild", ""},
};

TEST(VersionBlockTest, StringsAndTranslationByTheTable)
{
    CVersionInfo info(PathBesideProgram("Dissolve.tns"));
    ASSERT_FALSE(info.Empty());
    void* pValue = nullptr;
    UINT cbValue = 0;
    ASSERT_TRUE(info.Query("\\VarFileInfo\\Translation", &pValue, &cbValue));
    ASSERT_EQ(4u, cbValue) << "expected one language and code page pair";
    const WORD* pPair = static_cast<const WORD*>(pValue);
    EXPECT_EQ(0x0409, pPair[0]) << "language";
    EXPECT_EQ(1200, pPair[1]) << "code page";

    for (const VersionString& s : kVersionStrings)
    {
        std::string strValue = QueryVersionString(info, s.pszKey);
        EXPECT_EQ(std::string(s.pszValue), strValue)
            << s.pszKey << ": expected \"" << s.pszValue << "\", got \"" << strValue << "\"";
    }
}

// One node of the raw block: key, value and children, as the resource stores them.
struct VersionNode
{
    std::wstring strKey;
    WORD wType = 0;
    std::vector<BYTE> value;
    std::vector<VersionNode> children;
};

size_t AlignToDword(size_t n)
{
    return (n + 3) & ~static_cast<size_t>(3);
}

// Offsets count from the start of the resource, which the format aligns to 4 bytes.
bool ParseVersionNode(const BYTE* pBlock, size_t nOffset, size_t nLimit, VersionNode& node,
                      size_t& cbNode)
{
    if (nOffset + 6 > nLimit)
        return false;
    const WORD* pHeader = reinterpret_cast<const WORD*>(pBlock + nOffset);
    cbNode = pHeader[0];
    WORD wValueLength = pHeader[1];
    node.wType = pHeader[2];
    size_t nEnd = nOffset + cbNode;
    if (cbNode < 6 || nEnd > nLimit)
        return false;
    size_t nPos = nOffset + 6;
    for (; nPos + 2 <= nEnd; nPos += 2)
    {
        WCHAR ch = *reinterpret_cast<const WCHAR*>(pBlock + nPos);
        if (ch == 0)
            break;
        node.strKey += ch;
    }
    nPos = AlignToDword(nPos + 2);
    size_t cbValue = node.wType == 1 ? wValueLength * 2u : wValueLength;
    if (nPos + cbValue > nEnd)
        return false;
    node.value.assign(pBlock + nPos, pBlock + nPos + cbValue);
    nPos = AlignToDword(nPos + cbValue);
    while (nPos < nEnd)
    {
        VersionNode child;
        size_t cbChild = 0;
        if (!ParseVersionNode(pBlock, nPos, nEnd, child, cbChild))
            return false;
        node.children.push_back(child);
        nPos = AlignToDword(nPos + cbChild);
    }
    return true;
}

std::wstring NodeText(const VersionNode& node)
{
    std::wstring str;
    for (size_t i = 0; i + 1 < node.value.size(); i += 2)
    {
        WCHAR ch = static_cast<WCHAR>(node.value[i] | (node.value[i + 1] << 8));
        if (ch == 0)
            break;
        str += ch;
    }
    return str;
}

// The Windows-1252 texts of the table, in UTF-16 as the block stores them.
std::wstring Widen(const char* psz)
{
    std::wstring str;
    for (; *psz != '\0'; ++psz)
        str += static_cast<WCHAR>(static_cast<unsigned char>(*psz));
    return str;
}

TEST(VersionBlockTest, RawBlockHoldsOneTableWithTheKeysInOrder)
{
    HMODULE hData = LoadLibraryExA(PathBesideProgram("Dissolve.tns").c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, hData);
    HRSRC hInfo = FindResourceA(hData, MAKEINTRESOURCEA(VS_VERSION_INFO), MAKEINTRESOURCEA(16));
    ASSERT_NE(nullptr, hInfo) << "no version resource";
    const BYTE* pBlock = static_cast<const BYTE*>(LockResource(LoadResource(hData, hInfo)));
    DWORD cbBlock = SizeofResource(hData, hInfo);
    VersionNode root;
    size_t cbRoot = 0;
    bool bParsed = pBlock != nullptr && ParseVersionNode(pBlock, 0, cbBlock, root, cbRoot);
    FreeLibrary(hData);
    ASSERT_TRUE(bParsed) << "the block does not parse";

    EXPECT_EQ(L"VS_VERSION_INFO", root.strKey);
    EXPECT_EQ(sizeof(VS_FIXEDFILEINFO), root.value.size());
    ASSERT_EQ(2u, root.children.size());
    EXPECT_EQ(L"StringFileInfo", root.children[0].strKey);
    EXPECT_EQ(L"VarFileInfo", root.children[1].strKey);

    const VersionNode& strings = root.children[0];
    ASSERT_EQ(1u, strings.children.size()) << "expected one string table";
    EXPECT_EQ(0, lstrcmpiW(L"040904B0", strings.children[0].strKey.c_str()));
    const std::vector<VersionNode>& entries = strings.children[0].children;
    const size_t kCount = sizeof(kVersionStrings) / sizeof(kVersionStrings[0]);
    ASSERT_EQ(kCount, entries.size()) << "expected twelve keys";
    for (size_t i = 0; i < kCount; ++i)
    {
        EXPECT_EQ(Widen(kVersionStrings[i].pszKey), entries[i].strKey)
            << "key " << i + 1 << ": expected " << kVersionStrings[i].pszKey;
        EXPECT_EQ(Widen(kVersionStrings[i].pszValue), NodeText(entries[i]))
            << kVersionStrings[i].pszKey << ": the stored UTF-16 value differs";
    }

    const VersionNode& vars = root.children[1];
    ASSERT_EQ(1u, vars.children.size());
    EXPECT_EQ(L"Translation", vars.children[0].strKey);
    const std::vector<BYTE> kPair = {0x09, 0x04, 0xB0, 0x04};
    EXPECT_EQ(kPair, vars.children[0].value) << "expected 0x0409, 1200";
}

TEST(VersionBlockTest, AgreesWithTheTextsOfTheEntryPoints)
{
    CPluginLibrary library;
    std::string strVersion =
        NegotiateText(library.Find<PFN_KVPLG_GETTEXT>("kvPlg_GetPluginVersion"));
    std::string strAuthor = NegotiateText(library.Find<PFN_KVPLG_GETTEXT>("kvPlg_GetAuthorInfo"));

    std::vector<std::string> lines = SplitLines(strAuthor);
    ASSERT_EQ(4u, lines.size());

    // The maker and its notice read the same in both places.
    CVersionInfo info(PathBesideProgram("Dissolve.tns"));
    struct
    {
        const char* pszKey;
        std::string strEntryText;
    } pairs[] = {
        {"FileVersion", strVersion},
        {"ProductVersion", strVersion},
        {"CompanyName", lines[1]},
        {"LegalCopyright", lines[2]},
    };
    for (const auto& p : pairs)
    {
        std::string strValue = QueryVersionString(info, p.pszKey);
        EXPECT_EQ(p.strEntryText, strValue)
            << p.pszKey << ": expected \"" << p.strEntryText << "\", got \"" << strValue << "\"";
    }
}

// "a.b.c.d" of a fixed version's two words.
std::string FixedVersionText(DWORD dwMS, DWORD dwLS)
{
    return std::to_string(HIWORD(dwMS)) + "." + std::to_string(LOWORD(dwMS)) + "." +
           std::to_string(HIWORD(dwLS)) + "." + std::to_string(LOWORD(dwLS));
}

// The version a host compiles against is the one the built module carries and reports: its
// numbers and text in the header, the version block's fixed part and strings, and the entry point.
TEST(VersionBlockTest, AgreesWithThePublicHeader)
{
    const std::string strHeader = DISSOLVE_VERSION_TEXT;
    CVersionInfo info(PathBesideProgram("Dissolve.tns"));
    void* pFixed = nullptr;
    UINT cbFixed = 0;
    ASSERT_TRUE(info.Query("\\", &pFixed, &cbFixed)) << "no version block";
    ASSERT_EQ(sizeof(VS_FIXEDFILEINFO), cbFixed);
    const VS_FIXEDFILEINFO& fixed = *static_cast<const VS_FIXEDFILEINFO*>(pFixed);
    CPluginLibrary library;
    ASSERT_NE(nullptr, library.Handle());

    struct
    {
        const char* pszWhere;
        std::string strVersion;
    } seen[] = {
        {"the header's numbers",
         FixedVersionText(MAKELONG(DISSOLVE_VERSION_MINOR, DISSOLVE_VERSION_MAJOR),
                          MAKELONG(DISSOLVE_VERSION_BUILD, DISSOLVE_VERSION_PATCH))},
        {"the fixed file version", FixedVersionText(fixed.dwFileVersionMS, fixed.dwFileVersionLS)},
        {"the fixed product version",
         FixedVersionText(fixed.dwProductVersionMS, fixed.dwProductVersionLS)},
        {"FileVersion", QueryVersionString(info, "FileVersion")},
        {"ProductVersion", QueryVersionString(info, "ProductVersion")},
        {"kvPlg_GetPluginVersion",
         NegotiateText(library.Find<PFN_KVPLG_GETTEXT>("kvPlg_GetPluginVersion"))},
    };
    for (const auto& s : seen)
        EXPECT_EQ(strHeader, s.strVersion)
            << s.pszWhere << ": expected \"" << strHeader << "\" as DISSOLVE_VERSION_TEXT, got \""
            << s.strVersion << "\"";
}

// The CRC-32 that .gnu_debuglink records of the debug file (reflected, polynomial 0xEDB88320).
DWORD Crc32(const std::vector<unsigned char>& bytes)
{
    DWORD dwCrc = 0xFFFFFFFF;
    for (unsigned char b : bytes)
    {
        dwCrc ^= b;
        for (int nBit = 0; nBit < 8; ++nBit)
            dwCrc = (dwCrc >> 1) ^ (0xEDB88320 & (0 - (dwCrc & 1)));
    }
    return ~dwCrc;
}

// What a careful DLL ships with, in the built and in the packaged module alike: ASLR and DEP
// asked for, no section both writable and executable, and no time of the link in the file.
void ExpectHardenedAndStampless(const CModuleFile& file, const char* pszWhich)
{
    SCOPED_TRACE(pszWhich);
    const IMAGE_NT_HEADERS32* pNt = file.NtHeaders();
    ASSERT_NE(nullptr, pNt) << "no PE signature";
    const WORD kNeeded[] = {IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE,
                            IMAGE_DLLCHARACTERISTICS_NX_COMPAT};
    for (WORD wFlag : kNeeded)
        EXPECT_EQ(wFlag, pNt->OptionalHeader.DllCharacteristics & wFlag)
            << "expected DllCharacteristics 0x" << std::hex << wFlag << ", got 0x"
            << pNt->OptionalHeader.DllCharacteristics;

    std::vector<ModuleSection> sections = ReadSections(file);
    ASSERT_EQ(pNt->FileHeader.NumberOfSections, sections.size());
    for (const ModuleSection& section : sections)
    {
        const DWORD dwWriteExecute = IMAGE_SCN_MEM_WRITE | IMAGE_SCN_MEM_EXECUTE;
        EXPECT_NE(dwWriteExecute, section.header.Characteristics & dwWriteExecute)
            << section.strName << ": writable and executable";
    }

    EXPECT_EQ(0u, pNt->FileHeader.TimeDateStamp) << "expected no time stamp in the file header";
    const IMAGE_DATA_DIRECTORY& dir =
        pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    const IMAGE_EXPORT_DIRECTORY* pExports =
        file.At<IMAGE_EXPORT_DIRECTORY>(file.OffsetOf(dir.VirtualAddress));
    ASSERT_NE(nullptr, pExports);
    EXPECT_EQ(0u, pExports->TimeDateStamp) << "expected no time stamp in the export directory";
}

TEST(ShippedModuleTest, BuiltModuleIsHardenedAndCarriesNoTimeStamp)
{
    CModuleFile file(PathBesideProgram("Dissolve.tns"));
    ASSERT_FALSE(file.Empty()) << "Dissolve.tns not found beside the test program";
    ExpectHardenedAndStampless(file, "built module");
}

// The module as the package holds it: stripped of symbols and debug sections, linked by name
// and CRC to the debug file beside the zip, and otherwise the built module. scripts/package.sh
// builds the package; scripts/test.sh names its folder in DISSOLVE_PACKAGE_DIR.
TEST(ShippedModuleTest, PackagedModuleIsStrippedAndLinkedToItsDebugFile)
{
    char szDir[MAX_PATH] = "";
    DWORD cch = GetEnvironmentVariableA("DISSOLVE_PACKAGE_DIR", szDir, MAX_PATH);
    if (cch == 0 || cch >= MAX_PATH)
        GTEST_SKIP() << "DISSOLVE_PACKAGE_DIR is not set: no package to check";

    CPluginLibrary library;
    std::string strVersion =
        NegotiateText(library.Find<PFN_KVPLG_GETTEXT>("kvPlg_GetPluginVersion"));
    std::string strDir(szDir);
    std::string strModule = strDir + "\\Dissolve-" + strVersion + "\\Dissolve.tns";
    CModuleFile packaged(strModule);
    ASSERT_FALSE(packaged.Empty()) << strModule << " not found";
    CModuleFile built(PathBesideProgram("Dissolve.tns"));
    ASSERT_FALSE(built.Empty());
    ExpectHardenedAndStampless(packaged, "packaged module");

    const IMAGE_FILE_HEADER& fh = packaged.NtHeaders()->FileHeader;
    EXPECT_EQ(0u, fh.NumberOfSymbols) << "expected no symbol table";
    // What may remain at PointerToSymbolTable is the string table of the long section names
    // alone, its length first, up to the end of the file.
    if (fh.PointerToSymbolTable != 0)
    {
        const DWORD* pcbStrings = packaged.At<DWORD>(fh.PointerToSymbolTable);
        ASSERT_NE(nullptr, pcbStrings);
        EXPECT_EQ(nullptr, packaged.At<char>(fh.PointerToSymbolTable + *pcbStrings))
            << "expected the string table to end the file";
    }

    const ModuleSection* pLink = nullptr;
    for (const ModuleSection& section : ReadSections(packaged))
    {
        EXPECT_NE(0u, section.strName.find(".debug_")) << "expected no " << section.strName;
        if (section.strName == ".gnu_debuglink")
            pLink = &section;
    }
    ASSERT_NE(nullptr, pLink) << "expected a .gnu_debuglink section";
    // The name, NUL-padded to four bytes, then the CRC-32 of the debug file.
    std::vector<unsigned char> link =
        ReadBytes(packaged, pLink->header.PointerToRawData, pLink->header.Misc.VirtualSize);
    std::string strDebugFile(reinterpret_cast<const char*>(link.data()),
                             strnlen(reinterpret_cast<const char*>(link.data()), link.size()));
    EXPECT_EQ("Dissolve.tns.debug", strDebugFile);
    ASSERT_GE(link.size(), 4u);
    DWORD dwLinkedCrc = 0;
    std::memcpy(&dwLinkedCrc, &link[link.size() - 4], sizeof(dwLinkedCrc));

    std::ifstream debugFile((strDir + "\\" + strDebugFile).c_str(), std::ios::binary);
    std::vector<unsigned char> debug((std::istreambuf_iterator<char>(debugFile)),
                                     std::istreambuf_iterator<char>());
    ASSERT_FALSE(debug.empty()) << strDebugFile << " not found beside the zip";
    EXPECT_EQ(dwLinkedCrc, Crc32(debug)) << "expected the CRC of " << strDebugFile;

    // The same code as the module the tests ran against, not an older build's.
    auto Text = [](const CModuleFile& file)
    {
        for (const ModuleSection& section : ReadSections(file))
            if (section.strName == ".text")
                return ReadBytes(file, section.header.PointerToRawData,
                                 section.header.SizeOfRawData);
        return std::vector<unsigned char>();
    };
    std::vector<unsigned char> packagedText = Text(packaged);
    EXPECT_FALSE(packagedText.empty());
    EXPECT_TRUE(packagedText == Text(built)) << "expected the built module's .text";
}

} // namespace
