// Writing the frames as PNG files through the imaging component.
#include "host/frame_files.h"

#include "host/file_writer.h"
#include "host/imaging.h"

#include <cstdio>

namespace
{

// Frames of an earlier, longer run would otherwise be taken for this one's.
void RemoveOldFrames(const std::wstring& strDir)
{
    WIN32_FIND_DATAW find;
    HANDLE hFind = FindFirstFileW((strDir + L"\\frame_*.png").c_str(), &find);
    if (hFind != INVALID_HANDLE_VALUE)
    {
        do
        {
            DeleteFileW((strDir + L"\\" + find.cFileName).c_str());
        } while (FindNextFileW(hFind, &find));
        FindClose(hFind);
    }
    DeleteFileW((strDir + L"\\frames.txt").c_str());
}

} // namespace

bool WriteFrameFiles(IWICImagingFactory* pFactory, const std::wstring& strDir,
                     const std::vector<SampledFrame>& frames, int nWidth, int nHeight,
                     double dEndMs, std::string& strError)
{
    RemoveOldFrames(strDir);
    std::string strList;
    std::vector<std::wstring> written;
    bool bWritten = true;
    for (size_t i = 0; i < frames.size(); ++i)
    {
        wchar_t szName[32];
        std::swprintf(szName, 32, L"frame_%04u.png", static_cast<unsigned>(i));
        std::vector<BYTE> bytes;
        const std::wstring strPath = strDir + L"\\" + szName;
        bWritten = EncodePng(pFactory, frames[i].pixels.data(), nWidth, nHeight, bytes, strError) &&
                   WriteFileReplacing(strPath, bytes, strError);
        if (!bWritten)
            break;
        written.push_back(strPath);
        char szLine[64];
        std::snprintf(szLine, sizeof(szLine), "frame_%04u.png %.1f\n", static_cast<unsigned>(i),
                      frames[i].dTimeMs);
        strList += szLine;
    }
    if (bWritten)
    {
        char szEnd[32];
        std::snprintf(szEnd, sizeof(szEnd), "end %.1f\n", dEndMs);
        strList += szEnd;
        bWritten = WriteFileReplacing(strDir + L"\\frames.txt",
                                      std::vector<BYTE>(strList.begin(), strList.end()), strError);
    }
    // Frames without their list would be taken for a whole run's.
    if (!bWritten)
    {
        for (const std::wstring& strPath : written)
            DeleteFileW(strPath.c_str());
    }
    return bWritten;
}
