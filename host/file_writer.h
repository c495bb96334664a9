// Output files of the preview host: checked before the effect plays, written whole or not at all.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Before anything plays: the file's folder exists, the path is not a folder itself, and the
// temporary file beside it can be created.
bool CheckOutputFile(const std::wstring& strPath, std::string& strError);

// Before anything plays: the folder exists, or is created when its parent exists.
bool PrepareOutputFolder(const std::wstring& strDir, std::string& strError);

// Writes the bytes under a temporary name beside the file, then renames it over the file; on
// failure strError names the file and the system's error, and no part of the file is left.
bool WriteFileReplacing(const std::wstring& strPath, const std::vector<BYTE>& data,
                        std::string& strError);

// The folder part of a path ("" for a bare name, which means the current folder).
std::wstring FolderOfPath(const std::wstring& strPath);
