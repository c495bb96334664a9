// Which existing file a path names, however it is spelt, and whether an output would be an input.
#include "host/shell/overwrite_guard.h"

#include "host/common/file_handle.h"
#include "host/common/host_text.h"

#include <windows.h>

#include <cwctype>

namespace
{

struct FileIdentity
{
    DWORD dwVolume;
    DWORD dwIndexHigh;
    DWORD dwIndexLow;

    bool operator==(const FileIdentity& other) const
    {
        return dwVolume == other.dwVolume && dwIndexHigh == other.dwIndexHigh &&
               dwIndexLow == other.dwIndexLow;
    }
};

// False when the path names nothing that opens as a file or folder (devices and pipes give no
// identity). Opened for its attributes alone, which reads nothing and opens a folder too.
bool GetIdentity(const std::wstring& strPath, FileIdentity& identity)
{
    CFileHandle file(CreateFileW(strPath.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.IsOpen() || GetFileType(file.Get()) != FILE_TYPE_DISK)
        return false;
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(file.Get(), &info))
        return false;
    identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

// The folder an existing file lies in and its name as the folder stores it (its long name, in
// its own case); false when the file does not exist.
bool SplitExisting(const std::wstring& strPath, std::wstring& strFolder, std::wstring& strName)
{
    const DWORD dwLength = GetFullPathNameW(strPath.c_str(), 0, nullptr, nullptr);
    if (dwLength == 0)
        return false;
    std::wstring strFull(dwLength, L'\0');
    const DWORD dwWritten = GetFullPathNameW(strPath.c_str(), dwLength, &strFull[0], nullptr);
    if (dwWritten == 0 || dwWritten >= dwLength)
        return false;
    strFull.resize(dwWritten);
    const size_t nSlash = strFull.find_last_of(L"\\/");
    if (nSlash == std::wstring::npos)
        return false;
    WIN32_FIND_DATAW find;
    HANDLE hFind = FindFirstFileW(strFull.c_str(), &find);
    if (hFind == INVALID_HANDLE_VALUE)
        return false;
    FindClose(hFind);
    strFolder = strFull.substr(0, nSlash + 1);
    strName = find.cFileName;
    return true;
}

bool EqualsIgnoringCase(const std::wstring& strText, size_t nAt, const wchar_t* pszPart)
{
    for (size_t i = 0; pszPart[i] != L'\0'; ++i)
    {
        if (nAt + i >= strText.size() ||
            std::towlower(strText[nAt + i]) != std::towlower(pszPart[i]))
            return false;
    }
    return true;
}

// frames.txt or frame_, digits, .png: the names the frames are written as.
bool IsFrameFileName(const std::wstring& strName)
{
    if (strName.size() == 10 && EqualsIgnoringCase(strName, 0, L"frames.txt"))
        return true;
    const size_t nPrefix = 6, nSuffix = 4;
    if (strName.size() <= nPrefix + nSuffix || !EqualsIgnoringCase(strName, 0, L"frame_") ||
        !EqualsIgnoringCase(strName, strName.size() - nSuffix, L".png"))
        return false;
    for (size_t i = nPrefix; i < strName.size() - nSuffix; ++i)
    {
        if (strName[i] < L'0' || strName[i] > L'9')
            return false;
    }
    return true;
}

} // namespace

bool CheckOutputsSpareInputs(const std::wstring& strGif, const std::wstring& strFramesDir,
                             const std::vector<RunInput>& inputs, std::string& strError)
{
    FileIdentity gif = {}, frames = {};
    const bool bGifExists = !strGif.empty() && GetIdentity(strGif, gif);
    const bool bFramesExist = !strFramesDir.empty() && GetIdentity(strFramesDir, frames);
    if (!bGifExists && !bFramesExist)
        return true;
    for (const RunInput& input : inputs)
    {
        const std::string strShown = Utf8FromWide(input.strPath);
        FileIdentity identity = {};
        if (bGifExists && GetIdentity(input.strPath, identity) && identity == gif)
        {
            strError = Utf8FromWide(strGif) + ": is " + input.pszRole + " (" + strShown +
                       "); the GIF would replace it";
            return false;
        }
        std::wstring strFolder, strName;
        FileIdentity folder = {};
        if (bFramesExist && SplitExisting(input.strPath, strFolder, strName) &&
            IsFrameFileName(strName) && GetIdentity(strFolder, folder) && folder == frames)
        {
            strError = strShown + ": " + input.pszRole + " lies in the frames folder " +
                       Utf8FromWide(strFramesDir) + " as " + Utf8FromWide(strName) +
                       ", a name the frames are written as";
            return false;
        }
    }
    return true;
}
