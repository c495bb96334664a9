// The framework's allocation path: it never returns null, it raises CMemoryException.
#pragma once

#include "framework/memory_exception.h"

#include <cstddef>

void* AllocateFrameworkMemory(size_t cbSize);
void FreeFrameworkMemory(void* pMemory);

// Raises CMemoryException.
[[noreturn]] void ThrowMemoryException();
