// The root of the framework's objects: a virtual destructor and allocation through the
// framework's path.
#pragma once

#include <cstddef>

class CObject
{
  public:
    virtual ~CObject();

    // Null when memory runs out: being noexcept, it makes a new-expression check the result
    // and skip the constructor, so the expression is null too.
    static void* operator new(size_t cbSize) noexcept;
    static void operator delete(void* pObject) noexcept;

  protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};
