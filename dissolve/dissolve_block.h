// One square block of the grid, in page coordinates.
#pragma once

#include "framework/object.h"
#include "framework/object_pool.h"
#include "platform/windows_api.h"

class CDissolveBlock : public CObject
{
  public:
    CDissolveBlock(LONG nLeft, LONG nTop, LONG nRight, LONG nBottom);
    ~CDissolveBlock() override;

    // Records live in the transition's pool: each is constructed and destroyed on its own, and
    // their memory goes back when the pool does, at the end of the call. Null when the pool
    // runs out, and then the new-expression is null too.
    static void* operator new(size_t cbSize, CObjectPool& pool) noexcept;
    static void operator delete(void* pBlock, CObjectPool& pool);
    static void operator delete(void* pBlock);

    RECT m_rcBlock;
};
