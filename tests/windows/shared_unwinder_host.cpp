// A host that holds mingw's shared libgcc_s_dw2-1.dll before it loads the module, then runs one
// transition whose memory cannot be had and goes on using the module; it reports each step.
//
// shared_unwinder_host.exe FOLDER CASE
//   FOLDER: the folder beside this program holding the DLL, or "-" to load none.
//   CASE: count | list-size | records | list-refused | records-refused | index-refused
#include "tests/windows/support/module_heap_counter.h"
#include "tests/windows/support/page_pixels.h"
#include "tests/windows/support/plugin_library.h"
#include "tests/windows/support/program_folder.h"

#include <windows.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{

const int kSurfaceSize = 16;
const SIZE_T kOneGiB = SIZE_T{1} << 30;

// Every line goes out at once: the process may end at the next call.
void Say(const char* pszFormat, ...)
{
    char szLine[256];
    va_list args;
    va_start(args, pszFormat);
    vsnprintf(szLine, sizeof(szLine), pszFormat, args);
    va_end(args);
    DWORD dwWritten = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), szLine, lstrlenA(szLine), &dwWritten, nullptr);
}

enum class ERefuse
{
    kNone,   // the heap itself decides
    kFirst,  // the first request of the call
    kSecond, // the second: the first block of records
    kLast,   // the last one a full call makes
};

struct Case
{
    const char* pszName;
    int nWidth, nHeight;
    const char* pszSettings;
    ERefuse refuse;
};

// name, size, settings, which request is refused
const Case kCases[] = {
    {"count", INT_MAX, INT_MAX, "4,0", ERefuse::kNone},     // blocks beyond 32 bits
    {"list-size", 131072, 131072, "4,0", ERefuse::kNone},   // 2^30 entries: 2^32 bytes
    {"records", 37836, 37836, "4,0", ERefuse::kNone},       // just under 2 GB: more than is free
    {"list-refused", 400, 400, "4,0", ERefuse::kFirst},     // the list's storage
    {"records-refused", 400, 400, "4,0", ERefuse::kSecond}, // after the list
    {"index-refused", 400, 400, "4,0", ERefuse::kLast},     // after the list and the records
};

const Case* FindCase(const char* pszName)
{
    for (const Case& c : kCases)
    {
        if (std::strcmp(c.pszName, pszName) == 0)
            return &c;
    }
    return nullptr;
}

int CountChangedPixels(CPageImage& dest, DWORD dwFill)
{
    int nChanged = 0;
    const DWORD* pPixels = dest.GetBits();
    for (size_t i = 0; i < dest.GetPixelCount(); ++i)
        nChanged += pPixels[i] != dwFill ? 1 : 0;
    return nChanged;
}

void Transition(PFN_KVPLG_TRANSITION_DOPAGETRANSITION pfnTransition, CPageImage& dest,
                CPageImage& source, int nWidth, int nHeight, const char* pszSettings)
{
    char szSettings[32];
    lstrcpynA(szSettings, pszSettings, sizeof(szSettings));
    pfnTransition(dest.GetDC(), source.GetDC(), nWidth, nHeight, 0, 0, 0, szSettings);
}

int RunCase(const CPluginLibrary& library, const Case& c)
{
    PFN_KVPLG_TRANSITION_DOPAGETRANSITION pfnTransition = library.FindTransition();
    PFN_KVPLG_GETTEXT pfnGetName = library.Find<PFN_KVPLG_GETTEXT>("kvPlg_GetPluginName");
    CModuleHeapCounter heap(library.Handle());
    if (pfnTransition == nullptr || pfnGetName == nullptr || !heap.IsActive())
    {
        Say("module: entry points or imports not found\n");
        return 2;
    }
    const DWORD kDestFill = 0x00123456;
    CPageImage dest, source;
    std::string strError;
    if (!dest.Create(kSurfaceSize, kSurfaceSize, strError) ||
        !source.Create(kSurfaceSize, kSurfaceSize, strError))
    {
        Say("surfaces: not created\n");
        return 2;
    }
    FillPattern(source);

    LONG nRefuse = 0;
    if (c.refuse == ERefuse::kFirst)
        nRefuse = 1;
    if (c.refuse == ERefuse::kSecond)
        nRefuse = 2;
    if (c.refuse == ERefuse::kLast)
    {
        // The same call in full first, to learn how many requests it makes.
        heap.Reset(0);
        Transition(pfnTransition, dest, source, c.nWidth, c.nHeight, c.pszSettings);
        nRefuse = heap.Counts().nRequests;
    }

    FillPage(dest, kDestFill);
    heap.Reset(nRefuse);
    Say("call: %dx%d \"%s\"\n", c.nWidth, c.nHeight, c.pszSettings);
    Transition(pfnTransition, dest, source, c.nWidth, c.nHeight, c.pszSettings);
    Say("call: returned\n");
    Say("copied: %d pixels\n", CountChangedPixels(dest, kDestFill));
    Say("refused: %ld requests, %ld made after\n", heap.Counts().nRefused,
        heap.Counts().nAfterRefusal);
    Say("granted before the refusal: %s\n",
        heap.Counts().cbGrantedBeforeRefusal >= kOneGiB ? "1 GiB or more" : "under 1 GiB");
    Say("held after the call: %ld blocks\n", heap.Counts().nLive);

    // The module goes on working.
    heap.Reset(0);
    Say("name: %s\n", NegotiateText(pfnGetName).c_str());
    FillPage(dest, kDestFill);
    Transition(pfnTransition, dest, source, kSurfaceSize, kSurfaceSize, "4,0");
    bool bSame =
        std::memcmp(dest.GetBits(), source.GetBits(), sizeof(DWORD) * dest.GetPixelCount()) == 0;
    Say("next transition: %s, %ld blocks held\n", bSame ? "copied all" : "differs",
        heap.Counts().nLive);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || FindCase(argv[2]) == nullptr)
    {
        Say("usage: shared_unwinder_host FOLDER|- CASE\n");
        return 2;
    }
    if (std::strcmp(argv[1], "-") != 0)
    {
        std::string strFolder = argv[1];
        std::string strPath = PathBesideProgram(strFolder + "\\libgcc_s_dw2-1.dll");
        // The altered search finds what the DLL needs in its own folder.
        if (LoadLibraryExA(strPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH) == nullptr)
        {
            Say("libgcc_s_dw2-1.dll: not loaded from %s (error %lu)\n", strPath.c_str(),
                GetLastError());
            return 2;
        }
    }
    Say("libgcc_s_dw2-1.dll: %s\n", GetModuleHandleA("libgcc_s_dw2-1.dll") ? "held" : "not held");
    CPluginLibrary library;
    if (library.Handle() == nullptr)
    {
        Say("Dissolve.tns: not loaded\n");
        return 2;
    }
    return RunCase(library, *FindCase(argv[2]));
}
