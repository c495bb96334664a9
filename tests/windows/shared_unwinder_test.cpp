// Memory that cannot be had ends a transition normally even when the host process holds mingw's
// shared libgcc_s_dw2-1.dll: each case runs shared_unwinder_host.exe as a child with a deadline.
#include "tests/windows/support/program_folder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace
{

// A case takes well under a second; a child that hangs is stopped.
const DWORD kChildDeadline = 30000;
const DWORD kPipeSize = 65536;

struct ChildResult
{
    bool bStarted;
    bool bEnded; // before the deadline
    DWORD dwExitCode;
    std::string strOut;
    std::string strErr;
};

// Reads to the end: once the child has gone, no write end is left open.
std::string ReadToEnd(HANDLE hRead)
{
    std::string strText;
    char buffer[4096];
    DWORD dwRead = 0;
    while (ReadFile(hRead, buffer, sizeof(buffer), &dwRead, nullptr) && dwRead > 0)
        strText.append(buffer, dwRead);
    return strText;
}

// Owns the two ends of an inheritable pipe for a child's output.
class CChildPipe
{
  public:
    CChildPipe() : m_hRead(nullptr), m_hWrite(nullptr)
    {
        SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
        if (CreatePipe(&m_hRead, &m_hWrite, &sa, kPipeSize))
            SetHandleInformation(m_hRead, HANDLE_FLAG_INHERIT, 0);
    }
    ~CChildPipe()
    {
        CloseWrite();
        if (m_hRead != nullptr)
            CloseHandle(m_hRead);
    }
    CChildPipe(const CChildPipe&) = delete;
    CChildPipe& operator=(const CChildPipe&) = delete;

    HANDLE Write() const
    {
        return m_hWrite;
    }
    void CloseWrite()
    {
        if (m_hWrite != nullptr)
            CloseHandle(m_hWrite);
        m_hWrite = nullptr;
    }
    std::string Read() const
    {
        return m_hRead != nullptr ? ReadToEnd(m_hRead) : std::string();
    }

  private:
    HANDLE m_hRead;
    HANDLE m_hWrite;
};

// Output is a few lines, well within the pipes, so it is read once the child has ended.
ChildResult RunHost(const std::string& strArgs)
{
    ChildResult result = {false, false, 0, std::string(), std::string()};
    CChildPipe out;
    CChildPipe err;
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out.Write();
    si.hStdError = err.Write();
    std::string strCommand = "\"" + PathBesideProgram("shared_unwinder_host.exe") + "\" " + strArgs;
    PROCESS_INFORMATION pi = {};
    result.bStarted = CreateProcessA(nullptr, &strCommand[0], nullptr, nullptr, TRUE,
                                     CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi) != FALSE;
    out.CloseWrite();
    err.CloseWrite();
    if (!result.bStarted)
        return result;
    result.bEnded = WaitForSingleObject(pi.hProcess, kChildDeadline) == WAIT_OBJECT_0;
    if (!result.bEnded)
    {
        TerminateProcess(pi.hProcess, 99);
        WaitForSingleObject(pi.hProcess, 5000);
    }
    GetExitCodeProcess(pi.hProcess, &result.dwExitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    result.strOut = out.Read();
    result.strErr = err.Read();
    return result;
}

struct Variant
{
    const char* pszFolder; // beside the programs; "-": no DLL
    const char* pszHeld;   // what the host reports of the DLL
};

// where the DLL comes from, whether the process holds it
const Variant kVariants[] = {
    {"-", "not held"},
    {"libgcc-win32", "held"},
    {"libgcc-posix", "held"},
};

struct FailureCase
{
    const char* pszCase;
    const char* pszCall;
    int nRefused;           // heap requests refused
    const char* pszGranted; // granted in the call before the refusal
};

// case, the call, refused requests, memory granted first
const FailureCase kCases[] = {
    {"count", "2147483647x2147483647 \"4,0\"", 0, "under 1 GiB"}, // asks for nothing
    {"list-size", "131072x131072 \"4,0\"", 0, "under 1 GiB"},     // asks for nothing
    {"records", "37836x37836 \"4,0\"", 0, "under 1 GiB"},         // more than is free: nothing
    {"list-refused", "400x400 \"4,0\"", 1, "under 1 GiB"},        // the first request
    {"records-refused", "400x400 \"4,0\"", 1, "under 1 GiB"},     // the first block of records
    {"index-refused", "400x400 \"4,0\"", 1, "under 1 GiB"},       // the last request
};

std::string ExpectedOutput(const Variant& variant, const FailureCase& c)
{
    return std::string("libgcc_s_dw2-1.dll: ") + variant.pszHeld + "\n" + "call: " + c.pszCall +
           "\n" + "call: returned\n" + "copied: 0 pixels\n" +
           "refused: " + std::to_string(c.nRefused) + " requests, 0 made after\n" +
           "granted before the refusal: " + c.pszGranted + "\n" +
           "held after the call: 0 blocks\n" + "name: Dissolve\n" +
           "next transition: copied all, 0 blocks held\n";
}

std::string DescribeExit(DWORD dwExitCode)
{
    std::string strText = std::to_string(dwExitCode);
    if (dwExitCode == 3)
        strText += " (abort)";
    return strText;
}

// Nothing copied, everything released, a normal return, and the module still works after.
TEST(SharedUnwinderTest, AllocationFailureReturnsNormally)
{
    for (const Variant& variant : kVariants)
    {
        for (const FailureCase& c : kCases)
        {
            std::string strCase = std::string(c.pszCase) + " with " + variant.pszFolder;
            SCOPED_TRACE(strCase);
            ChildResult result = RunHost(std::string(variant.pszFolder) + " " + c.pszCase);
            ASSERT_TRUE(result.bStarted) << "case " << strCase << ": the host did not start";
            EXPECT_TRUE(result.bEnded) << "case " << strCase << ": still running at the deadline";
            EXPECT_EQ(0u, result.dwExitCode)
                << "case " << strCase << ": expected exit code 0, got "
                << DescribeExit(result.dwExitCode) << "; stderr: " << result.strErr;
            EXPECT_EQ(ExpectedOutput(variant, c), result.strOut) << "case " << strCase;
        }
    }
}

} // namespace
