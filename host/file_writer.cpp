// Checking output paths early, and writing files through a temporary name.
#include "host/file_writer.h"

#include "host/common/error_text.h"
#include "host/common/file_handle.h"
#include "host/common/host_text.h"

namespace
{

bool IsFolder(const std::wstring& strPath)
{
    DWORD dwAttributes = GetFileAttributesW(strPath.c_str());
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The system's text for the last error, read before anything else can change it.
std::string LastErrorText(const std::wstring& strPath)
{
    DWORD dwError = GetLastError();
    return DescribeWin32Error(dwError, strPath);
}

std::wstring TemporaryPathFor(const std::wstring& strPath)
{
    return strPath + L".part";
}

} // namespace

std::wstring FolderOfPath(const std::wstring& strPath)
{
    size_t nSlash = strPath.find_last_of(L"\\/");
    if (nSlash == std::wstring::npos)
        return strPath.size() >= 2 && strPath[1] == L':' ? strPath.substr(0, 2) : std::wstring();
    // "C:\name" and "\name" keep their root.
    if (nSlash == 0 || (nSlash == 2 && strPath[1] == L':'))
        return strPath.substr(0, nSlash + 1);
    return strPath.substr(0, nSlash);
}

namespace
{

// The folder a path names its file or folder in exists (a bare name lies in the current one).
bool CheckParentFolder(const std::wstring& strPath, const std::string& strShown,
                       std::string& strError)
{
    std::wstring strFolder = FolderOfPath(strPath);
    if (strFolder.empty() || IsFolder(strFolder))
        return true;
    strError = strShown + ": the folder " + Utf8FromWide(strFolder) + " does not exist";
    return false;
}

} // namespace

bool CheckOutputFile(const std::wstring& strPath, std::string& strError)
{
    const std::string strShown = Utf8FromWide(strPath);
    if (IsFolder(strPath) || strPath.back() == L'\\' || strPath.back() == L'/')
    {
        strError = strShown + ": is a folder; expected a file name";
        return false;
    }
    if (!CheckParentFolder(strPath, strShown, strError))
        return false;
    // The temporary file the write will use, made and dropped at once.
    const std::wstring strTemporary = TemporaryPathFor(strPath);
    HANDLE hProbe = CreateFileW(strTemporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (hProbe == INVALID_HANDLE_VALUE)
    {
        strError = strShown + ": cannot create the file: " + LastErrorText(strTemporary);
        return false;
    }
    CloseHandle(hProbe);
    return true;
}

COutputFolder::~COutputFolder()
{
    // Refused, as it should be, when the run wrote into the folder.
    if (!m_strCreated.empty())
        RemoveDirectoryW(m_strCreated.c_str());
}

bool COutputFolder::Prepare(const std::wstring& strDir, std::string& strError)
{
    if (IsFolder(strDir))
        return true;
    const std::string strShown = Utf8FromWide(strDir);
    if (GetFileAttributesW(strDir.c_str()) != INVALID_FILE_ATTRIBUTES)
    {
        strError = strShown + ": is a file; expected a folder";
        return false;
    }
    if (!CheckParentFolder(strDir, strShown, strError))
        return false;
    if (!CreateDirectoryW(strDir.c_str(), nullptr))
    {
        strError = strShown + ": cannot create the folder: " + LastErrorText(strDir);
        return false;
    }
    m_strCreated = strDir;
    return true;
}

bool WriteFileReplacing(const std::wstring& strPath, const std::vector<BYTE>& data,
                        std::string& strError)
{
    const std::string strShown = Utf8FromWide(strPath);
    const std::wstring strTemporary = TemporaryPathFor(strPath);
    CFileHandle file(CreateFileW(strTemporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen())
    {
        strError = strShown + ": cannot create the file: " + LastErrorText(strTemporary);
        return false;
    }
    size_t nDone = 0;
    bool bWritten = true;
    std::string strFault;
    while (nDone < data.size())
    {
        const DWORD dwChunk =
            data.size() - nDone > (1u << 20) ? (1u << 20) : static_cast<DWORD>(data.size() - nDone);
        DWORD dwWritten = 0;
        if (!WriteFile(file.Get(), data.data() + nDone, dwChunk, &dwWritten, nullptr))
        {
            strFault = LastErrorText(strTemporary);
            bWritten = false;
            break;
        }
        if (dwWritten == 0)
        {
            // A write that takes nothing and reports no error: the disk is full.
            strFault = DescribeWin32Error(ERROR_DISK_FULL, strTemporary);
            bWritten = false;
            break;
        }
        nDone += dwWritten;
    }
    if (bWritten && !FlushFileBuffers(file.Get()))
    {
        strFault = LastErrorText(strTemporary);
        bWritten = false;
    }
    if (!file.Close() && bWritten)
    {
        strFault = LastErrorText(strTemporary);
        bWritten = false;
    }
    if (bWritten && !MoveFileExW(strTemporary.c_str(), strPath.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    {
        strFault = LastErrorText(strPath);
        bWritten = false;
    }
    if (!bWritten)
    {
        DeleteFileW(strTemporary.c_str());
        strError = strShown + ": cannot write the file: " + strFault;
        return false;
    }
    return true;
}
