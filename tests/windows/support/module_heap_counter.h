// The module's own heap requests, seen through its imports of HeapAlloc and HeapFree, with the
// choice to refuse one of them; and the address space it asks for through VirtualAlloc, when it
// imports that. The hooks are plain functions: one counter at a time in a process.
#pragma once

#include "tests/windows/support/import_patch.h"

#include <windows.h>

struct ModuleHeapCounts
{
    LONG nRequests = 0;
    LONG nRefused = 0;
    LONG nAfterRefusal = 0; // requests made after the first refusal
    LONG nLive = 0;         // blocks granted and not yet freed
    SIZE_T cbRequested = 0; // every request's bytes, refused ones included
    SIZE_T cbGrantedBeforeRefusal = 0;
    LONG nReservations = 0; // VirtualAlloc calls that commit nothing
    SIZE_T cbCommitted = 0; // what the module holds: heap blocks, and address space committed
    SIZE_T cbPeakCommitted = 0;
};

class CModuleHeapCounter
{
  public:
    explicit CModuleHeapCounter(HMODULE hModule);

    CModuleHeapCounter(const CModuleHeapCounter&) = delete;
    CModuleHeapCounter& operator=(const CModuleHeapCounter&) = delete;

    // False when the module's imports of HeapAlloc and HeapFree were not found.
    bool IsActive() const
    {
        return m_heapAlloc.IsActive() && m_heapFree.IsActive();
    }
    // Counts afresh from here, the blocks still held excepted; nRefuseRequest is the number,
    // from 1, of the request to refuse, or 0 for none.
    void Reset(LONG nRefuseRequest = 0);
    const ModuleHeapCounts& Counts() const;

  private:
    CImportPatch m_heapAlloc;
    CImportPatch m_heapFree;
    CImportPatch m_virtualAlloc;
    CImportPatch m_virtualFree;
};
