// The root of the framework's objects.
#include "framework/object.h"

#include "framework/allocator.h"

CObject::~CObject() = default;

void* CObject::operator new(size_t cbSize) noexcept
{
    return AllocateFrameworkMemory(cbSize);
}

void CObject::operator delete(void* pObject) noexcept
{
    FreeFrameworkMemory(pObject);
}
