// A host that holds mingw's shared libgcc_s_dw2-1.dll before it loads the module, then runs one
// transition whose memory cannot be had and goes on using the module; it reports each step.
//
// shared_unwinder_host.exe FOLDER CASE
//   FOLDER: the folder beside this program holding the DLL, or "-" to load none.
//   CASE: count | list-size | records | list-refused | index-refused
#include "tests/windows/support/dib_surface.h"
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

// The module's own heap requests, seen through its imports of HeapAlloc and HeapFree.
typedef LPVOID(WINAPI* PFN_HEAPALLOC)(HANDLE hHeap, DWORD dwFlags, SIZE_T cbBytes);
typedef BOOL(WINAPI* PFN_HEAPFREE)(HANDLE hHeap, DWORD dwFlags, LPVOID pMemory);

struct HeapCounts
{
    LONG nRequests;
    LONG nRefused;
    LONG nAfterRefusal; // requests made after the first refusal
    LONG nLive;
    SIZE_T cbGrantedBeforeRefusal;
    LONG nRefuseRequest; // 1-based number of the request to refuse; 0: none
};

PFN_HEAPALLOC g_pfnHeapAlloc = nullptr;
PFN_HEAPFREE g_pfnHeapFree = nullptr;
HeapCounts g_counts = {};

LPVOID WINAPI CountingHeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T cbBytes)
{
    LONG nRequest = ++g_counts.nRequests;
    if (g_counts.nRefused > 0)
        ++g_counts.nAfterRefusal;
    LPVOID pMemory =
        nRequest == g_counts.nRefuseRequest ? nullptr : g_pfnHeapAlloc(hHeap, dwFlags, cbBytes);
    if (pMemory == nullptr)
    {
        ++g_counts.nRefused;
        return nullptr;
    }
    ++g_counts.nLive;
    if (g_counts.nRefused == 0)
        g_counts.cbGrantedBeforeRefusal += cbBytes;
    return pMemory;
}

BOOL WINAPI CountingHeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID pMemory)
{
    if (pMemory != nullptr)
        --g_counts.nLive;
    return g_pfnHeapFree(hHeap, dwFlags, pMemory);
}

// Points the module's import slot of a kernel32 function at pfnNew; the old target in *ppfnOld.
bool PatchImport(HMODULE hModule, const char* pszFunction, void* pfnNew, void** ppfnOld)
{
    BYTE* pBase = reinterpret_cast<BYTE*>(hModule);
    const IMAGE_DOS_HEADER* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(pBase);
    const IMAGE_NT_HEADERS* pNt = reinterpret_cast<const IMAGE_NT_HEADERS*>(pBase + pDos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    const IMAGE_IMPORT_DESCRIPTOR* pDescriptor =
        reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(pBase + imports.VirtualAddress);
    for (; pDescriptor->Name != 0; ++pDescriptor)
    {
        if (lstrcmpiA(reinterpret_cast<const char*>(pBase + pDescriptor->Name), "kernel32.dll") !=
            0)
            continue;
        const IMAGE_THUNK_DATA* pName =
            reinterpret_cast<const IMAGE_THUNK_DATA*>(pBase + pDescriptor->OriginalFirstThunk);
        IMAGE_THUNK_DATA* pSlot =
            reinterpret_cast<IMAGE_THUNK_DATA*>(pBase + pDescriptor->FirstThunk);
        for (; pName->u1.AddressOfData != 0; ++pName, ++pSlot)
        {
            if (IMAGE_SNAP_BY_ORDINAL(pName->u1.Ordinal))
                continue;
            const IMAGE_IMPORT_BY_NAME* pByName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(pBase + pName->u1.AddressOfData);
            if (lstrcmpA(reinterpret_cast<const char*>(pByName->Name), pszFunction) != 0)
                continue;
            DWORD dwProtect = 0;
            if (!VirtualProtect(&pSlot->u1.Function, sizeof(pSlot->u1.Function), PAGE_READWRITE,
                                &dwProtect))
                return false;
            *ppfnOld = reinterpret_cast<void*>(pSlot->u1.Function);
            pSlot->u1.Function = reinterpret_cast<ULONG_PTR>(pfnNew);
            VirtualProtect(&pSlot->u1.Function, sizeof(pSlot->u1.Function), dwProtect, &dwProtect);
            return true;
        }
    }
    return false;
}

bool CountModuleHeap(HMODULE hModule)
{
    void* pfnAlloc = nullptr;
    void* pfnFree = nullptr;
    if (!PatchImport(hModule, "HeapAlloc", reinterpret_cast<void*>(CountingHeapAlloc), &pfnAlloc) ||
        !PatchImport(hModule, "HeapFree", reinterpret_cast<void*>(CountingHeapFree), &pfnFree))
        return false;
    g_pfnHeapAlloc = reinterpret_cast<PFN_HEAPALLOC>(pfnAlloc);
    g_pfnHeapFree = reinterpret_cast<PFN_HEAPFREE>(pfnFree);
    return true;
}

void ResetCounts(LONG nRefuseRequest)
{
    LONG nLive = g_counts.nLive;
    g_counts = HeapCounts();
    g_counts.nLive = nLive;
    g_counts.nRefuseRequest = nRefuseRequest;
}

enum class ERefuse
{
    kNone,  // the heap itself decides
    kFirst, // the first request of the call
    kLast,  // the last one a full call makes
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
    {"count", INT_MAX, INT_MAX, "4,0", ERefuse::kNone},   // blocks beyond 32 bits
    {"list-size", 131072, 131072, "4,0", ERefuse::kNone}, // 2^30 entries: 2^32 bytes
    {"records", 46341, 46341, "4,0", ERefuse::kNone},     // 20 bytes a record, near 2 GB
    {"list-refused", 400, 400, "4,0", ERefuse::kFirst},   // the list's storage
    {"index-refused", 400, 400, "4,0", ERefuse::kLast},   // after the list and the records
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

int CountChangedPixels(CDibSurface& dest, DWORD dwFill)
{
    int nChanged = 0;
    const DWORD* pPixels = dest.Pixels();
    for (int i = 0; i < dest.PixelCount(); ++i)
        nChanged += pPixels[i] != dwFill ? 1 : 0;
    return nChanged;
}

void Transition(PFN_KVPLG_TRANSITION_DOPAGETRANSITION pfnTransition, CDibSurface& dest,
                CDibSurface& source, int nWidth, int nHeight, const char* pszSettings)
{
    char szSettings[32];
    lstrcpynA(szSettings, pszSettings, sizeof(szSettings));
    pfnTransition(dest.Dc(), source.Dc(), nWidth, nHeight, 0, 0, 0, szSettings);
}

int RunCase(const CPluginLibrary& library, const Case& c)
{
    PFN_KVPLG_TRANSITION_DOPAGETRANSITION pfnTransition = library.FindTransition();
    PFN_KVPLG_GETTEXT pfnGetName = library.Find<PFN_KVPLG_GETTEXT>("kvPlg_GetPluginName");
    if (pfnTransition == nullptr || pfnGetName == nullptr || !CountModuleHeap(library.Handle()))
    {
        Say("module: entry points or imports not found\n");
        return 2;
    }
    const DWORD kDestFill = 0x00123456;
    CDibSurface dest(kSurfaceSize, kSurfaceSize);
    CDibSurface source(kSurfaceSize, kSurfaceSize);
    if (!dest.IsValid() || !source.IsValid())
    {
        Say("surfaces: not created\n");
        return 2;
    }
    source.FillPattern();

    LONG nRefuse = 0;
    if (c.refuse == ERefuse::kFirst)
        nRefuse = 1;
    if (c.refuse == ERefuse::kLast)
    {
        // The same call in full first, to learn how many requests it makes.
        ResetCounts(0);
        Transition(pfnTransition, dest, source, c.nWidth, c.nHeight, c.pszSettings);
        nRefuse = g_counts.nRequests;
    }

    dest.Fill(kDestFill);
    ResetCounts(nRefuse);
    Say("call: %dx%d \"%s\"\n", c.nWidth, c.nHeight, c.pszSettings);
    Transition(pfnTransition, dest, source, c.nWidth, c.nHeight, c.pszSettings);
    Say("call: returned\n");
    Say("copied: %d pixels\n", CountChangedPixels(dest, kDestFill));
    Say("refused: %ld requests, %ld made after\n", g_counts.nRefused, g_counts.nAfterRefusal);
    Say("granted before the refusal: %s\n",
        g_counts.cbGrantedBeforeRefusal >= kOneGiB ? "1 GiB or more" : "under 1 GiB");
    Say("held after the call: %ld blocks\n", g_counts.nLive);

    // The module goes on working.
    ResetCounts(0);
    Say("name: %s\n", NegotiateText(pfnGetName).c_str());
    dest.Fill(kDestFill);
    Transition(pfnTransition, dest, source, kSurfaceSize, kSurfaceSize, "4,0");
    bool bSame = std::memcmp(dest.Pixels(), source.Pixels(),
                             sizeof(DWORD) * static_cast<size_t>(dest.PixelCount())) == 0;
    Say("next transition: %s, %ld blocks held\n", bSame ? "copied all" : "differs", g_counts.nLive);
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
