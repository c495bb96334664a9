// Checking output paths early, and writing files through a temporary name.
#include "host/frames/file_writer.h"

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

CReplacingFile::~CReplacingFile()
{
    if (m_file)
    {
        m_file->Close();
        DeleteFileW(m_strTemporary.c_str());
    }
}

bool CReplacingFile::Open(const std::wstring& strPath, std::string& strError)
{
    m_strPath = strPath;
    m_strTemporary = TemporaryPathFor(strPath);
    m_strFault.clear();
    m_file.reset(new CFileHandle(CreateFileW(m_strTemporary.c_str(), GENERIC_WRITE, 0, nullptr,
                                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)));
    if (!m_file->IsOpen())
    {
        strError =
            Utf8FromWide(strPath) + ": cannot create the file: " + LastErrorText(m_strTemporary);
        m_file.reset();
        return false;
    }
    return true;
}

void CReplacingFile::Fail(const std::string& strFault)
{
    if (m_strFault.empty())
        m_strFault = strFault;
}

bool CReplacingFile::Write(const void* pData, size_t nBytes)
{
    if (!m_file || !m_strFault.empty())
        return false;
    const BYTE* pBytes = static_cast<const BYTE*>(pData);
    while (nBytes > 0)
    {
        const DWORD dwChunk = nBytes > (1u << 20) ? (1u << 20) : static_cast<DWORD>(nBytes);
        DWORD dwWritten = 0;
        if (!WriteFile(m_file->Get(), pBytes, dwChunk, &dwWritten, nullptr))
        {
            Fail(LastErrorText(m_strTemporary));
            return false;
        }
        if (dwWritten == 0)
        {
            // A write that takes nothing and reports no error: the disk is full.
            Fail(DescribeWin32Error(ERROR_DISK_FULL, m_strTemporary));
            return false;
        }
        pBytes += dwWritten;
        nBytes -= dwWritten;
    }
    return true;
}

bool CReplacingFile::Commit(std::string& strError)
{
    if (!m_file)
    {
        strError = Utf8FromWide(m_strPath) + ": cannot write the file: it was never opened";
        return false;
    }
    if (m_strFault.empty() && !FlushFileBuffers(m_file->Get()))
        Fail(LastErrorText(m_strTemporary));
    if (!m_file->Close())
        Fail(LastErrorText(m_strTemporary));
    if (m_strFault.empty() && !MoveFileExW(m_strTemporary.c_str(), m_strPath.c_str(),
                                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Fail(LastErrorText(m_strPath));
    m_file.reset();
    if (!m_strFault.empty())
    {
        DeleteFileW(m_strTemporary.c_str());
        strError = Utf8FromWide(m_strPath) + ": cannot write the file: " + m_strFault;
        return false;
    }
    return true;
}

bool WriteFileReplacing(const std::wstring& strPath, const std::vector<BYTE>& data,
                        std::string& strError)
{
    CReplacingFile file;
    if (!file.Open(strPath, strError))
        return false;
    file.Write(data.data(), data.size());
    return file.Commit(strError);
}
