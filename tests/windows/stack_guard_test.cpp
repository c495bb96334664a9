// The module's stack guard: mixed at every load, away from the start value the file holds, and
// an overwritten canary or a checked copy past its target ends the process at once with
// STATUS_STACK_BUFFER_OVERRUN.
#include "tests/windows/support/plugin_library.h"
#include "tests/windows/support/program_folder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// What the guard holds until the module's start-up code mixes it (plugin/stack_guard.cpp).
const DWORD kStartGuard = 0x2B992DDF;
const DWORD kStackBufferOverrun = 0xC0000409;

// A module file mapped as the loader maps an image, but not started: its data as the file has it.
class CImageView
{
  public:
    explicit CImageView(const std::string& strPath) : m_pBase(nullptr)
    {
        HANDLE hFile = CreateFileA(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
        if (hFile == INVALID_HANDLE_VALUE)
            return;
        HANDLE hMapping =
            CreateFileMappingA(hFile, nullptr, PAGE_READONLY | SEC_IMAGE, 0, 0, nullptr);
        CloseHandle(hFile);
        if (hMapping == nullptr)
            return;
        m_pBase = static_cast<const BYTE*>(MapViewOfFile(hMapping, FILE_MAP_READ, 0, 0, 0));
        CloseHandle(hMapping);
    }
    ~CImageView()
    {
        if (m_pBase != nullptr)
            UnmapViewOfFile(m_pBase);
    }
    CImageView(const CImageView&) = delete;
    CImageView& operator=(const CImageView&) = delete;

    const BYTE* Base() const
    {
        return m_pBase;
    }

  private:
    const BYTE* m_pBase;
};

// The image-relative addresses of every aligned 32-bit dwValue in the writable sections.
std::vector<DWORD> FindInWritableSections(const BYTE* pImage, DWORD dwValue)
{
    const IMAGE_DOS_HEADER* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(pImage);
    const IMAGE_NT_HEADERS32* pNt =
        reinterpret_cast<const IMAGE_NT_HEADERS32*>(pImage + pDos->e_lfanew);
    const IMAGE_SECTION_HEADER* pSection = IMAGE_FIRST_SECTION(pNt);
    std::vector<DWORD> found;
    for (WORD i = 0; i < pNt->FileHeader.NumberOfSections; ++i, ++pSection)
    {
        if ((pSection->Characteristics & IMAGE_SCN_MEM_WRITE) == 0)
            continue;
        for (DWORD dwOffset = 0; dwOffset + sizeof(DWORD) <= pSection->Misc.VirtualSize;
             dwOffset += sizeof(DWORD))
        {
            DWORD dwHeld = 0;
            std::memcpy(&dwHeld, pImage + pSection->VirtualAddress + dwOffset, sizeof(dwHeld));
            if (dwHeld == dwValue)
                found.push_back(pSection->VirtualAddress + dwOffset);
        }
    }
    return found;
}

TEST(StackGuardTest, ModuleMixesItsGuardAtEveryLoad)
{
    std::vector<DWORD> guardAt;
    {
        CImageView file(PathBesideProgram("Dissolve.tns"));
        ASSERT_NE(nullptr, file.Base()) << "Dissolve.tns not mapped, error " << GetLastError();
        guardAt = FindInWritableSections(file.Base(), kStartGuard);
    }
    ASSERT_EQ(1u, guardAt.size()) << "expected the guard's start value once in the module's data";

    DWORD dwGuards[2] = {};
    for (int nLoad = 0; nLoad < 2; ++nLoad)
    {
        CPluginLibrary library;
        ASSERT_NE(nullptr, library.Handle()) << "load " << nLoad + 1 << " failed";
        std::memcpy(&dwGuards[nLoad], reinterpret_cast<const BYTE*>(library.Handle()) + guardAt[0],
                    sizeof(DWORD));
        EXPECT_NE(kStartGuard, dwGuards[nLoad])
            << "load " << nLoad + 1 << ": expected a mixed guard, got the start value";
    }
    EXPECT_NE(dwGuards[0], dwGuards[1]) << "expected another guard at the second load, got 0x"
                                        << std::hex << dwGuards[0] << " twice";
}

// In the death test's child: loads the probe and calls one of its exports, which must not return.
void CallProbe(const char* pszExport, int cbPast)
{
    HMODULE hProbe = LoadLibraryA("stack_guard_probe.tns");
    if (hProbe == nullptr)
    {
        std::fprintf(stderr, "stack_guard_probe.tns not loaded, error %lu\n", GetLastError());
        return;
    }
    typedef void(__cdecl * PFN_PROBE)(int);
    PFN_PROBE pfnProbe =
        reinterpret_cast<PFN_PROBE>(reinterpret_cast<void*>(GetProcAddress(hProbe, pszExport)));
    if (pfnProbe == nullptr)
    {
        std::fprintf(stderr, "%s not found in stack_guard_probe.tns\n", pszExport);
        return;
    }
    pfnProbe(cbPast);
}

TEST(StackGuardDeathTest, OverrunEndsTheProcessWithStackBufferOverrun)
{
    struct Case
    {
        const char* pszExport;
        const char* pszWhat;
    };
    const Case kCases[] = {
        {"ProbeOverwriteCanary", "a canary overwritten"},
        {"ProbeOverrunCheckedCopy", "a checked copy past its target"},
    };
    for (const Case& c : kCases)
        EXPECT_EXIT(CallProbe(c.pszExport, 8),
                    testing::ExitedWithCode(static_cast<int>(kStackBufferOverrun)), "")
            << c.pszWhat << ": expected the process to end with 0xC0000409";
}

} // namespace
