// The stack protector's guard value and failure handler, so that the module does not need
// libssp's: that one seeds the guard through CryptAcquireContext while the loader lock is held,
// which loads a crypto provider into the host and adds advapi32 to the module's imports.
#include <windows.h>

#include <cstdint>

// Checked by every protected function; a fixed value until the constructor below runs.
extern "C"
{
    uintptr_t __stack_chk_guard = 0x2B992DDFu;
}

namespace
{

// Cheap values that differ between processes and loads, as compilers' own cookie set-up takes:
// the clock, the ids, the performance counter and the addresses ASLR moves.
__attribute__((no_stack_protector)) uintptr_t MixGuard()
{
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    uintptr_t nGuard = ft.dwLowDateTime ^ ft.dwHighDateTime;
    nGuard ^= GetCurrentProcessId() ^ (GetCurrentThreadId() << 16);
    nGuard ^= GetTickCount() ^ counter.LowPart ^ counter.HighPart;
    nGuard ^= reinterpret_cast<uintptr_t>(&ft) ^ reinterpret_cast<uintptr_t>(&__stack_chk_guard);
    return nGuard;
}

// Before every other static constructor; no protected function of ours is running yet, so none
// returns through a canary of the old value.
__attribute__((constructor(101), no_stack_protector)) void SeedStackGuard()
{
    uintptr_t nGuard = MixGuard();
    if (nGuard != 0)
        __stack_chk_guard = nGuard;
}

// A canary or a checked copy found the stack or a buffer overwritten: the process's state cannot
// be trusted, so it ends at once, running nothing more, with the code the system uses for this.
__attribute__((noreturn, no_stack_protector)) void FailFast()
{
    TerminateProcess(GetCurrentProcess(), 0xC0000409u); // STATUS_STACK_BUFFER_OVERRUN
    for (;;)
    {
    }
}

} // namespace

extern "C" __attribute__((noreturn, no_stack_protector)) void __stack_chk_fail()
{
    FailFast();
}

// What _FORTIFY_SOURCE's checked copies call on an overflow.
extern "C" __attribute__((noreturn, no_stack_protector)) void __chk_fail()
{
    FailFast();
}
