// The steps of the list-removal reference that tests and benchmarks also take on their own: one
// draw at a time from the calling thread's generator, and a removal that moves later entries down.
#pragma once

#include "dissolve/dissolve_random.h"
#include "framework/ob_array.h"

#include <cstring>

// The next value, 0 to 32,767; each call reads and writes the thread's state, as rand() does.
inline INT DrawDissolveRandom()
{
    CLocalDissolveRandom random;
    return random.Draw();
}

// A list position from 0 to nCount - 1, drawn as the transition draws it.
inline INT DrawBlockIndex(INT nCount)
{
    CLocalDissolveRandom random;
    return random.DrawBlockIndex(nCount);
}

// Removes entry nIndex of the first nCount entries of list: every later one moves down one place
// and place nCount - 1 becomes null. The list keeps its storage and its size.
inline void RemoveListEntry(CObArray& list, INT nIndex, INT nCount)
{
    INT nMoveCount = nCount - (nIndex + 1);
    if (nMoveCount > 0)
        std::memmove(&list[nIndex], &list[nIndex + 1], nMoveCount * sizeof(CObject*));
    list.SetAt(nCount - 1, nullptr);
}
