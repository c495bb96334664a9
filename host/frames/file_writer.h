// Output files of the preview host: checked before the effect plays, written whole or not at all.
#pragma once

#include "host/common/file_handle.h"

#include <windows.h>

#include <memory>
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

// A file written as it is made under a temporary name beside its path, and renamed over the
// path only once whole. Until then an earlier file of that name is left as it was; the
// temporary file is removed when anything fails, and when the object goes uncommitted.
class CReplacingFile
{
  public:
    CReplacingFile() = default;
    ~CReplacingFile();
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    bool Open(const std::wstring& strPath, std::string& strError);
    // False once any write has failed; the fault is kept for Commit to report.
    bool Write(const void* pData, size_t nBytes);
    // Flushes, closes and renames; on failure strError names the file and the system's error.
    bool Commit(std::string& strError);

  private:
    void Fail(const std::string& strFault);

    std::wstring m_strPath;
    std::wstring m_strTemporary;
    std::unique_ptr<CFileHandle> m_file;
    std::string m_strFault;
};

// The bytes as one CReplacingFile.
bool WriteFileReplacing(const std::wstring& strPath, const std::vector<BYTE>& data,
                        std::string& strError);

// The folder part of a path ("" for a bare name, which means the current folder).
std::wstring FolderOfPath(const std::wstring& strPath);
