// Output files of the preview host: checked before the effect plays, written whole or not at all.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Before anything plays: the file's folder exists, the path is not a folder itself, and the
// temporary file beside it can be created.
bool CheckOutputFile(const std::wstring& strPath, std::string& strError);

// An output folder, made by this run when it did not exist. A folder the run made is removed
// again when the object goes if nothing was written into it, so a failed run leaves no empty
// folder behind.
class COutputFolder
{
  public:
    COutputFolder() = default;
    ~COutputFolder();
    COutputFolder(const COutputFolder&) = delete;
    COutputFolder& operator=(const COutputFolder&) = delete;

    // Before anything plays: the folder exists, or is created when its parent exists.
    bool Prepare(const std::wstring& strDir, std::string& strError);

  private:
    std::wstring m_strCreated;
};

// Writes the bytes under a temporary name beside the file, then renames it over the file; on
// failure strError names the file and the system's error, and no part of the file is left.
bool WriteFileReplacing(const std::wstring& strPath, const std::vector<BYTE>& data,
                        std::string& strError);

// The folder part of a path ("" for a bare name, which means the current folder).
std::wstring FolderOfPath(const std::wstring& strPath);
