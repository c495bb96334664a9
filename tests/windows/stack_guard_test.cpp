// The module's stack guard: mixed at every load, away from the start value the file holds, and
// an overwritten canary or a checked copy past its target ends the process at once with
// STATUS_STACK_BUFFER_OVERRUN.
#include "tests/windows/support/module_file.h"
#include "tests/windows/support/plugin_library.h"
#include "tests/windows/support/program_folder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// What the guard holds until the module's start-up code mixes it (plugin/stack_guard.cpp).
const DWORD kStartGuard = 0x2B992DDF;
const DWORD kStackBufferOverrun = 0xC0000409;

// The image-relative addresses of every aligned 32-bit dwValue in the file's writable sections:
// their data as the file holds it, before any code of the module has run.
std::vector<DWORD> FindInWritableSections(const CModuleFile& file, DWORD dwValue)
{
    std::vector<DWORD> found;
    for (const ModuleSection& section : ReadSections(file))
    {
        const IMAGE_SECTION_HEADER& header = section.header;
        if ((header.Characteristics & IMAGE_SCN_MEM_WRITE) == 0)
            continue;
        // The file's data of the section; the rest of it, in memory, starts as zeros.
        const DWORD cbData = header.Misc.VirtualSize != 0
                                 ? std::min(header.SizeOfRawData, header.Misc.VirtualSize)
                                 : header.SizeOfRawData;
        const std::vector<unsigned char> data = ReadBytes(file, header.PointerToRawData, cbData);
        for (size_t nOffset = 0; nOffset + sizeof(DWORD) <= data.size(); nOffset += sizeof(DWORD))
        {
            DWORD dwHeld = 0;
            std::memcpy(&dwHeld, &data[nOffset], sizeof(dwHeld));
            if (dwHeld == dwValue)
                found.push_back(header.VirtualAddress + static_cast<DWORD>(nOffset));
        }
    }
    return found;
}

TEST(StackGuardTest, ModuleMixesItsGuardAtEveryLoad)
{
    std::vector<DWORD> guardAt;
    {
        CModuleFile file(PathBesideProgram("Dissolve.tns"));
        ASSERT_FALSE(file.Empty()) << "Dissolve.tns not read";
        guardAt = FindInWritableSections(file, kStartGuard);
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
