// A host with its own vectored exception handler, for boundary_tests: loads Dissolve.tns from
// beside itself and raises the thread-name exception while the module is loaded and after.
// Usage: exception_host_probe first|last before|after (the handler's place in line, and whether
// it is registered before or after the load). Exit code: 10 * the times the handler saw the
// exception with the module loaded + the times after the unload; 100 and up when it could not run.
// Only Win32 calls and no threads: a threading library linked in here would bring its own handler,
// which would hide the module's.
#include <windows.h>

namespace
{

const DWORD kSetThreadNameException = 0x406D1388;
const int kExitBadUsage = 100;
const int kExitNoHandler = 101;
const int kExitLoadFailed = 102;

struct ThreadNameInfo
{
    DWORD dwType; // always 0x1000
    LPCSTR pszName;
    DWORD dwThreadId; // -1: the calling thread
    DWORD dwFlags;
};

volatile LONG g_cSeen = 0;

LONG CALLBACK SeeThreadName(EXCEPTION_POINTERS* pPointers)
{
    if (pPointers->ExceptionRecord->ExceptionCode != kSetThreadNameException)
        return EXCEPTION_CONTINUE_SEARCH;
    ++g_cSeen;
    // Continued here, so a handler that takes the exception before this one is no crash.
    return EXCEPTION_CONTINUE_EXECUTION;
}

LONG RaiseThreadName()
{
    ThreadNameInfo info = {0x1000, "exception_host_probe", static_cast<DWORD>(-1), 0};
    LONG cBefore = g_cSeen;
    RaiseException(kSetThreadNameException, 0, sizeof(info) / sizeof(ULONG_PTR),
                   reinterpret_cast<const ULONG_PTR*>(&info));
    return g_cSeen - cBefore;
}

int Run(ULONG ulFirst, bool bBeforeLoad)
{
    PVOID hHandler = nullptr;
    if (bBeforeLoad)
        hHandler = AddVectoredExceptionHandler(ulFirst, SeeThreadName);
    HMODULE hModule = LoadLibraryA("Dissolve.tns");
    if (!bBeforeLoad)
        hHandler = AddVectoredExceptionHandler(ulFirst, SeeThreadName);
    if (hHandler == nullptr || hModule == nullptr)
    {
        if (hModule != nullptr)
            FreeLibrary(hModule);
        if (hHandler != nullptr)
            RemoveVectoredExceptionHandler(hHandler);
        return hHandler == nullptr ? kExitNoHandler : kExitLoadFailed;
    }

    LONG cLoaded = RaiseThreadName();
    FreeLibrary(hModule);
    LONG cUnloaded = RaiseThreadName();
    RemoveVectoredExceptionHandler(hHandler);
    if (cLoaded > 9 || cUnloaded > 9)
        return kExitBadUsage;
    return static_cast<int>(10 * cLoaded + cUnloaded);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return kExitBadUsage;
    bool bFirst = lstrcmpA(argv[1], "first") == 0;
    bool bBefore = lstrcmpA(argv[2], "before") == 0;
    if ((!bFirst && lstrcmpA(argv[1], "last") != 0) ||
        (!bBefore && lstrcmpA(argv[2], "after") != 0))
        return kExitBadUsage;
    return Run(bFirst ? 1 : 0, bBefore);
}
