// Redirecting a loaded module's import of one function, through its import table; the module's
// file and code stay as they are.
#pragma once

#include <windows.h>

// Points the module's import slot of pszFunction at pvReplacement and gives the address it held
// in *ppvOriginal. pszDll names the DLL it must come from (case ignored), or is null for any.
// False when the module does not import it that way, or the slot cannot be written.
bool RedirectModuleImport(HMODULE hModule, const char* pszDll, const char* pszFunction,
                          void* pvReplacement, void** ppvOriginal);
