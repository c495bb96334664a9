// Points one import of a loaded module at a function of the test's, so that a test sees (and may
// change) what the module asks of the platform. The old target comes back with the object, which
// must therefore go before the module is freed.
#pragma once

#include <windows.h>

class CImportPatch
{
  public:
    // pszLibrary as the module names it ("user32.dll", any case); pszFunction by name. Both must
    // outlive the object.
    CImportPatch(HMODULE hModule, const char* pszLibrary, const char* pszFunction, void* pfnNew);
    ~CImportPatch();

    CImportPatch(const CImportPatch&) = delete;
    CImportPatch& operator=(const CImportPatch&) = delete;

    // False when the module has no such import or its slot could not be written.
    bool IsActive() const
    {
        return m_bActive;
    }
    // What the slot pointed at before: the platform's function, to call on.
    template <typename PFN> PFN Original() const
    {
        return reinterpret_cast<PFN>(m_pfnOriginal);
    }

  private:
    HMODULE m_hModule;
    const char* m_pszLibrary;
    const char* m_pszFunction;
    void* m_pfnOriginal;
    bool m_bActive;
};
