// The root of the framework's objects: a virtual destructor and allocation through the
// framework's path.
#pragma once

#include <cstddef>

class CObject
{
  public:
    virtual ~CObject();

    // Never returns null: raises CMemoryException when memory runs out.
    static void* operator new(size_t cbSize);
    static void operator delete(void* pObject);

  protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};
