// The application's name when none was given: the module's file name without its extension.
#pragma once

#include "platform/windows_api.h"

// Writes the file name of pszModulePath (after its last '\\', '/' or ':'), cut before the last
// '.' of that file name, into pszName; cchName counts the NUL. A name that does not fit is
// truncated. Returns the length written, without the NUL.
int AppNameFromModulePath(LPCSTR pszModulePath, LPSTR pszName, int cchName);
