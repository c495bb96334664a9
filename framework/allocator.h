// The framework's allocation path: null when memory runs out, and every caller reports that by
// its return value; nothing in the module raises an exception.
#pragma once

#include <cstddef>

// Null when the heap cannot give cbSize bytes.
[[nodiscard]] void* AllocateFrameworkMemory(size_t cbSize) noexcept;
void FreeFrameworkMemory(void* pMemory) noexcept;
