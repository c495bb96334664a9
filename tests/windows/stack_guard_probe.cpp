// A test-only module with the plug-in's stack guard (plugin/stack_guard.cpp), built with the
// module's hardening flags, whose exports overrun a buffer on purpose: each must end the process
// before it returns.
#include <windows.h>

#include <cstring>

namespace
{

// Writes cbPast bytes past a local array, over the canary that sits above it.
__attribute__((noinline)) void WritePastLocalArray(int cbPast)
{
    char buffer[16];
    volatile char* pWrite = buffer;
    for (int i = 0; i < static_cast<int>(sizeof(buffer)) + cbPast; ++i)
        pWrite[i] = 'x';
}

// Where the copy's bytes go, so that the compiler keeps it.
volatile char g_chCopied;

// A copy whose size only the run knows: with _FORTIFY_SOURCE it is the checked copy.
__attribute__((noinline)) void CopyPastLocalArray(const char* pszSource, size_t cbCopy)
{
    char target[8];
    std::memcpy(target, pszSource, cbCopy);
    for (char ch : target)
        g_chCopied = ch;
}

} // namespace

extern "C" void __cdecl ProbeOverwriteCanary(int cbPast)
{
    WritePastLocalArray(cbPast);
}

extern "C" void __cdecl ProbeOverrunCheckedCopy(int cbPast)
{
    static const char kSource[64] = "the source of a copy past the end of its target";
    CopyPastLocalArray(kSource, 8 + static_cast<size_t>(cbPast));
}
