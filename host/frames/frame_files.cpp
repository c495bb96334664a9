// Writing the frames as PNG files aside, then swapping them for an earlier run's.
#include "host/frames/frame_files.h"

#include "host/common/error_text.h"
#include "host/common/file_handle.h"
#include "host/common/host_text.h"
#include "host/frames/file_writer.h"
#include "host/pictures/imaging.h"

#include <cstdio>

namespace
{

const wchar_t kListName[] = L"frames.txt";
const wchar_t kAsideName[] = L"frames.part";
// Inside the folder aside: the earlier run's files while the new ones move in.
const wchar_t kEarlierName[] = L"earlier";

std::wstring Join(const std::wstring& strDir, const std::wstring& strName)
{
    return strDir + L"\\" + strName;
}

bool Exists(const std::wstring& strPath)
{
    return GetFileAttributesW(strPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string LastErrorText(const std::wstring& strPath)
{
    const DWORD dwError = GetLastError();
    return DescribeWin32Error(dwError, strPath);
}

bool SameName(const wchar_t* pszFirst, int nFirst, const wchar_t* pszSecond, int nSecond)
{
    // As the file system compares them: without regard to case.
    return CompareStringOrdinal(pszFirst, nFirst, pszSecond, nSecond, TRUE) == CSTR_EQUAL;
}

// frame_, one or more digits, .png: the names a run gives its frames.
bool IsFrameName(const std::wstring& strName)
{
    const int nHead = 6, nTail = 4; // "frame_", ".png"
    const int nLength = static_cast<int>(strName.size());
    if (nLength <= nHead + nTail || !SameName(strName.c_str(), nHead, L"frame_", nHead) ||
        !SameName(strName.c_str() + nLength - nTail, nTail, L".png", nTail))
        return false;
    for (int i = nHead; i < nLength - nTail; ++i)
        if (strName[static_cast<size_t>(i)] < L'0' || strName[static_cast<size_t>(i)] > L'9')
            return false;
    return true;
}

bool ReadSmallFile(const std::wstring& strPath, std::string& strText)
{
    CFileHandle file(CreateFileW(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen())
        return false;
    char buffer[4096];
    DWORD dwRead = 0;
    strText.clear();
    while (ReadFile(file.Get(), buffer, sizeof(buffer), &dwRead, nullptr) && dwRead > 0)
    {
        strText.append(buffer, dwRead);
        // No list of ours is this long: 16 million frames would not be.
        if (strText.size() > (size_t{1} << 30))
            return false;
    }
    return true;
}

// The frames an earlier run listed in DIR\frames.txt: true with none when there is no list,
// false when the file there is not a list of ours.
bool ReadEarlierList(const std::wstring& strDir, std::vector<std::wstring>& names)
{
    names.clear();
    const std::wstring strPath = Join(strDir, kListName);
    if (!Exists(strPath))
        return true;
    std::string strText;
    if (!ReadSmallFile(strPath, strText))
        return false;
    bool bEnded = false;
    size_t nStart = 0;
    while (nStart < strText.size())
    {
        size_t nBreak = strText.find('\n', nStart);
        if (nBreak == std::string::npos || bEnded)
            return false;
        const std::string strLine = strText.substr(nStart, nBreak - nStart);
        nStart = nBreak + 1;
        const size_t nSpace = strLine.find(' ');
        if (nSpace == std::string::npos)
            return false;
        const std::string strName = strLine.substr(0, nSpace);
        if (strName == "end")
        {
            bEnded = true;
            continue;
        }
        const std::wstring strWide(strName.begin(), strName.end());
        if (!IsFrameName(strWide))
            return false;
        names.push_back(strWide);
    }
    return bEnded;
}

// The names in the folder that look like frames, files only.
std::vector<std::wstring> FrameNamesIn(const std::wstring& strDir)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW find;
    HANDLE hFind = FindFirstFileW(Join(strDir, L"frame_*.png").c_str(), &find);
    if (hFind == INVALID_HANDLE_VALUE)
        return names;
    do
    {
        if (!(find.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsFrameName(find.cFileName))
            names.push_back(find.cFileName);
    } while (FindNextFileW(hFind, &find));
    FindClose(hFind);
    return names;
}

bool IsListed(const std::vector<std::wstring>& names, const std::wstring& strName)
{
    for (const std::wstring& strListed : names)
        if (SameName(strListed.c_str(), -1, strName.c_str(), -1))
            return true;
    return false;
}

// Moves the named files from one folder to another, never over a file; on failure moves back
// those it moved and names the one that failed.
bool MoveFiles(const std::vector<std::wstring>& names, const std::wstring& strFrom,
               const std::wstring& strTo, std::string& strError)
{
    for (size_t i = 0; i < names.size(); ++i)
    {
        const std::wstring strSource = Join(strFrom, names[i]);
        if (MoveFileExW(strSource.c_str(), Join(strTo, names[i]).c_str(), MOVEFILE_WRITE_THROUGH))
            continue;
        strError = Utf8FromWide(Join(strTo, names[i])) +
                   ": cannot move the frame into place: " + LastErrorText(strSource);
        while (i-- > 0)
            MoveFileExW(Join(strTo, names[i]).c_str(), Join(strFrom, names[i]).c_str(),
                        MOVEFILE_WRITE_THROUGH);
        return false;
    }
    return true;
}

} // namespace

bool CheckFrameFolder(const std::wstring& strDir, std::string& strError)
{
    std::vector<std::wstring> listed;
    if (!ReadEarlierList(strDir, listed))
    {
        strError = Utf8FromWide(Join(strDir, kListName)) +
                   ": is not a list of frames this program wrote; choose another folder";
        return false;
    }
    for (const std::wstring& strName : FrameNamesIn(strDir))
    {
        if (!IsListed(listed, strName))
        {
            strError = Utf8FromWide(Join(strDir, strName)) +
                       ": is named like a frame, but no earlier run listed it in frames.txt; "
                       "move it or choose another folder";
            return false;
        }
    }
    const std::wstring strEarlier = Join(Join(strDir, kAsideName), kEarlierName);
    if (Exists(strEarlier) && !RemoveDirectoryW(strEarlier.c_str()))
    {
        strError = Utf8FromWide(strEarlier) +
                   ": holds the frames of a run that was stopped while it replaced them; move "
                   "them back into " +
                   Utf8FromWide(strDir) + " or remove them";
        return false;
    }
    return true;
}

CFrameFiles::CFrameFiles(IWICImagingFactory* pFactory, const std::wstring& strDir, int nWidth,
                         int nHeight)
    : m_pFactory(pFactory), m_strDir(strDir), m_strAside(Join(strDir, kAsideName)),
      m_nWidth(nWidth), m_nHeight(nHeight), m_bStarted(false), m_bCommitted(false)
{
}

CFrameFiles::~CFrameFiles()
{
    if (m_bStarted && !m_bCommitted)
        RemoveOwnFiles();
}

void CFrameFiles::RemoveOwnFiles()
{
    for (const std::wstring& strName : m_names)
        DeleteFileW(Join(m_strAside, strName).c_str());
    DeleteFileW(Join(m_strAside, kListName).c_str());
    RemoveDirectoryW(m_strAside.c_str());
}

bool CFrameFiles::Start(std::string& strError)
{
    if (!CreateDirectoryW(m_strAside.c_str(), nullptr))
    {
        if (GetLastError() != ERROR_ALREADY_EXISTS)
        {
            strError = Utf8FromWide(m_strAside) +
                       ": cannot create the folder: " + LastErrorText(m_strAside);
            return false;
        }
        // Left by a run that was stopped: its frames and list go, anything else stays.
        for (const std::wstring& strName : FrameNamesIn(m_strAside))
            DeleteFileW(Join(m_strAside, strName).c_str());
        DeleteFileW(Join(m_strAside, kListName).c_str());
    }
    m_bStarted = true;
    return true;
}

bool CFrameFiles::Add(const DWORD* pPixels, double dTimeMs, std::string& strError)
{
    wchar_t szName[32];
    std::swprintf(szName, 32, L"frame_%04u.png", static_cast<unsigned>(m_names.size()));
    std::vector<BYTE> bytes;
    if (!EncodePng(m_pFactory, pPixels, m_nWidth, m_nHeight, bytes, strError))
        return false;
    const std::wstring strPath = Join(m_strAside, szName);
    CFileHandle file(CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen())
    {
        strError = Utf8FromWide(strPath) + ": cannot create the file: " + LastErrorText(strPath);
        return false;
    }
    m_names.push_back(szName);
    DWORD dwWritten = 0;
    std::string strFault;
    if (!WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &dwWritten, nullptr))
        strFault = LastErrorText(strPath);
    else if (dwWritten != bytes.size())
        strFault = DescribeWin32Error(ERROR_DISK_FULL, strPath);
    else if (!file.Close())
        strFault = LastErrorText(strPath);
    if (!strFault.empty())
    {
        strError = Utf8FromWide(strPath) + ": cannot write the file: " + strFault;
        return false;
    }
    char szLine[64];
    std::snprintf(szLine, sizeof(szLine), "frame_%04u.png %.1f\n",
                  static_cast<unsigned>(m_names.size() - 1), dTimeMs);
    m_strList += szLine;
    return true;
}

bool CFrameFiles::Commit(double dEndMs, std::string& strError)
{
    char szEnd[32];
    std::snprintf(szEnd, sizeof(szEnd), "end %.1f\n", dEndMs);
    m_strList += szEnd;
    if (!WriteFileReplacing(Join(m_strAside, kListName),
                            std::vector<BYTE>(m_strList.begin(), m_strList.end()), strError))
        return false;

    // The earlier run's files are moved aside first, so that they can come back if the new ones
    // cannot all move in.
    std::vector<std::wstring> earlier;
    if (!ReadEarlierList(m_strDir, earlier))
    {
        strError = Utf8FromWide(Join(m_strDir, kListName)) +
                   ": is not a list of frames this program wrote; choose another folder";
        return false;
    }
    std::vector<std::wstring> present;
    for (const std::wstring& strName : earlier)
        if (Exists(Join(m_strDir, strName)))
            present.push_back(strName);
    if (Exists(Join(m_strDir, kListName)))
        present.push_back(kListName);
    const std::wstring strEarlier = Join(m_strAside, kEarlierName);
    if (!present.empty() && !CreateDirectoryW(strEarlier.c_str(), nullptr))
    {
        strError =
            Utf8FromWide(strEarlier) + ": cannot create the folder: " + LastErrorText(strEarlier);
        return false;
    }
    std::vector<std::wstring> incoming = m_names;
    incoming.push_back(kListName);
    if (!MoveFiles(present, m_strDir, strEarlier, strError))
    {
        RemoveDirectoryW(strEarlier.c_str());
        return false;
    }
    if (!MoveFiles(incoming, m_strAside, m_strDir, strError))
    {
        std::string strIgnored;
        MoveFiles(present, strEarlier, m_strDir, strIgnored);
        RemoveDirectoryW(strEarlier.c_str());
        return false;
    }
    m_bCommitted = true;
    for (const std::wstring& strName : present)
        DeleteFileW(Join(strEarlier, strName).c_str());
    RemoveDirectoryW(strEarlier.c_str());
    RemoveDirectoryW(m_strAside.c_str());
    return true;
}
