// Points one import of a loaded module at a function of the test's.
#include "tests/windows/support/import_patch.h"

namespace
{

// The module's slot of the import, or null.
ULONG_PTR* FindImportSlot(HMODULE hModule, const char* pszLibrary, const char* pszFunction)
{
    BYTE* pBase = reinterpret_cast<BYTE*>(hModule);
    if (pBase == nullptr)
        return nullptr;
    const IMAGE_DOS_HEADER* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(pBase);
    const IMAGE_NT_HEADERS* pNt = reinterpret_cast<const IMAGE_NT_HEADERS*>(pBase + pDos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0)
        return nullptr;
    const IMAGE_IMPORT_DESCRIPTOR* pDescriptor =
        reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(pBase + imports.VirtualAddress);
    for (; pDescriptor->Name != 0; ++pDescriptor)
    {
        if (lstrcmpiA(reinterpret_cast<const char*>(pBase + pDescriptor->Name), pszLibrary) != 0)
            continue;
        const IMAGE_THUNK_DATA* pName =
            reinterpret_cast<const IMAGE_THUNK_DATA*>(pBase + pDescriptor->OriginalFirstThunk);
        IMAGE_THUNK_DATA* pSlot =
            reinterpret_cast<IMAGE_THUNK_DATA*>(pBase + pDescriptor->FirstThunk);
        for (; pName->u1.AddressOfData != 0; ++pName, ++pSlot)
        {
            if (IMAGE_SNAP_BY_ORDINAL(pName->u1.Ordinal))
                continue;
            const IMAGE_IMPORT_BY_NAME* pByName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(pBase + pName->u1.AddressOfData);
            if (lstrcmpA(reinterpret_cast<const char*>(pByName->Name), pszFunction) == 0)
                return &pSlot->u1.Function;
        }
    }
    return nullptr;
}

// The import slots may lie in a read-only section.
bool WriteSlot(ULONG_PTR* pSlot, ULONG_PTR uValue)
{
    DWORD dwProtect = 0;
    if (!VirtualProtect(pSlot, sizeof(*pSlot), PAGE_READWRITE, &dwProtect))
        return false;
    *pSlot = uValue;
    VirtualProtect(pSlot, sizeof(*pSlot), dwProtect, &dwProtect);
    return true;
}

} // namespace

CImportPatch::CImportPatch(HMODULE hModule, const char* pszLibrary, const char* pszFunction,
                           void* pfnNew)
    : m_pSlot(FindImportSlot(hModule, pszLibrary, pszFunction)), m_pfnOriginal(nullptr)
{
    if (m_pSlot == nullptr)
        return;
    m_pfnOriginal = reinterpret_cast<void*>(*m_pSlot);
    if (!WriteSlot(m_pSlot, reinterpret_cast<ULONG_PTR>(pfnNew)))
        m_pSlot = nullptr;
}

CImportPatch::~CImportPatch()
{
    if (m_pSlot != nullptr)
        WriteSlot(m_pSlot, reinterpret_cast<ULONG_PTR>(m_pfnOriginal));
}
