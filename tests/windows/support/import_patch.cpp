// Points one import of a loaded module at a function of the test's, through the preview host's
// import redirection.
#include "tests/windows/support/import_patch.h"

#include "host/loader/module_imports.h"

CImportPatch::CImportPatch(HMODULE hModule, const char* pszLibrary, const char* pszFunction,
                           void* pfnNew)
    : m_hModule(hModule), m_pszLibrary(pszLibrary), m_pszFunction(pszFunction),
      m_pfnOriginal(nullptr), m_bActive(false)
{
    if (m_hModule != nullptr)
        m_bActive =
            RedirectModuleImport(m_hModule, m_pszLibrary, m_pszFunction, pfnNew, &m_pfnOriginal);
}

CImportPatch::~CImportPatch()
{
    void* pvReplaced = nullptr;
    if (m_bActive)
        RedirectModuleImport(m_hModule, m_pszLibrary, m_pszFunction, m_pfnOriginal, &pvReplaced);
}
