// The framework's allocation path, on the process heap.
#include "framework/allocator.h"

#include "platform/windows_api.h"

void* AllocateFrameworkMemory(size_t cbSize)
{
    void* pMemory = HeapAlloc(GetProcessHeap(), 0, cbSize);
    if (pMemory == nullptr)
        ThrowMemoryException();
    return pMemory;
}

void FreeFrameworkMemory(void* pMemory)
{
    if (pMemory != nullptr)
        HeapFree(GetProcessHeap(), 0, pMemory);
}

void ThrowMemoryException()
{
    throw CMemoryException();
}
