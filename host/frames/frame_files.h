// The frames written as PNG files with a list of their times, beside whatever else the folder
// holds: a run replaces only the files its predecessor listed.
#pragma once

#include <wincodec.h>
#include <windows.h>

#include <string>
#include <vector>

// Before anything plays: the folder's frames.txt, if any, is a list an earlier run wrote, and no
// file there is named like a frame (frame_ and digits, .png) without being on it; the folder
// where a run writes aside holds nothing an interrupted one left to recover.
bool CheckFrameFolder(const std::wstring& strDir, std::string& strError);

// DIR\frame_NNNN.png for each frame and DIR\frames.txt ("frame_0000.png 0.0" per line, the time
// in ms since the start of the call, then "end" and the call's end time). The frames are written
// one by one into DIR\frames.part; once all are there they take the place of those the earlier
// frames.txt listed, which are removed. A run that fails, or whose object goes before Commit,
// leaves the earlier frames as they were and nothing of its own.
class CFrameFiles
{
  public:
    CFrameFiles(IWICImagingFactory* pFactory, const std::wstring& strDir, int nWidth, int nHeight);
    ~CFrameFiles();
    CFrameFiles(const CFrameFiles&) = delete;
    CFrameFiles& operator=(const CFrameFiles&) = delete;

    bool Start(std::string& strError);
    // Pixels 0x00RRGGBB, top-down rows, nWidth x nHeight.
    bool Add(const DWORD* pPixels, double dTimeMs, std::string& strError);
    bool Commit(double dEndMs, std::string& strError);

    size_t GetCount() const
    {
        return m_names.size();
    }

  private:
    void RemoveOwnFiles();

    IWICImagingFactory* m_pFactory;
    std::wstring m_strDir;
    std::wstring m_strAside;
    int m_nWidth;
    int m_nHeight;
    std::vector<std::wstring> m_names; // written aside, in order
    std::string m_strList;
    bool m_bStarted;
    bool m_bCommitted;
};
