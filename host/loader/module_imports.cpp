// Walking a module's import descriptors by name and rewriting one slot.
#include "host/loader/module_imports.h"

bool RedirectModuleImport(HMODULE hModule, const char* pszDll, const char* pszFunction,
                          void* pvReplacement, void** ppvOriginal)
{
    BYTE* pBase = reinterpret_cast<BYTE*>(hModule);
    const IMAGE_DOS_HEADER* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(pBase);
    const IMAGE_NT_HEADERS* pNt = reinterpret_cast<const IMAGE_NT_HEADERS*>(pBase + pDos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0)
        return false;
    const IMAGE_IMPORT_DESCRIPTOR* pDescriptor =
        reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(pBase + imports.VirtualAddress);
    for (; pDescriptor->Name != 0; ++pDescriptor)
    {
        // Without the name table the slots hold addresses only, and cannot be told apart.
        if (pDescriptor->OriginalFirstThunk == 0 ||
            (pszDll != nullptr &&
             lstrcmpiA(reinterpret_cast<const char*>(pBase + pDescriptor->Name), pszDll) != 0))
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
            if (lstrcmpA(reinterpret_cast<const char*>(pByName->Name), pszFunction) != 0)
                continue;
            // The import table lies in pages the loader made read-only.
            DWORD dwProtect = 0;
            if (!VirtualProtect(&pSlot->u1.Function, sizeof(pSlot->u1.Function), PAGE_READWRITE,
                                &dwProtect))
                return false;
            *ppvOriginal = reinterpret_cast<void*>(pSlot->u1.Function);
            pSlot->u1.Function = reinterpret_cast<ULONG_PTR>(pvReplacement);
            VirtualProtect(&pSlot->u1.Function, sizeof(pSlot->u1.Function), dwProtect, &dwProtect);
            return true;
        }
    }
    return false;
}
