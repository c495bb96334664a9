// The framework's allocation path, on the process heap.
#include "framework/allocator.h"

#include "platform/windows_api.h"

void* AllocateFrameworkMemory(size_t cbSize) noexcept
{
    return HeapAlloc(GetProcessHeap(), 0, cbSize);
}

void FreeFrameworkMemory(void* pMemory) noexcept
{
    if (pMemory != nullptr)
        HeapFree(GetProcessHeap(), 0, pMemory);
}
