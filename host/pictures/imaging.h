// The imaging component (WIC) that reads the host's pages and writes its frames.
#pragma once

#include "host/pictures/com_pointer.h"

#include <wincodec.h>
#include <windows.h>

#include <string>
#include <vector>

class CImaging
{
  public:
    CImaging();
    ~CImaging();
    CImaging(const CImaging&) = delete;
    CImaging& operator=(const CImaging&) = delete;

    // Starts COM on this thread and creates the imaging factory.
    bool Start(std::string& strError);

    IWICImagingFactory* GetFactory() const
    {
        return m_factory.Get();
    }

  private:
    bool m_bComStarted;
    CComPointer<IWICImagingFactory> m_factory;
};

// A stream in memory for an encoder, and the bytes written to it.
bool CreateMemoryStream(CComPointer<IStream>& stream, std::string& strError);
bool ReadMemoryStream(IStream* pStream, std::vector<BYTE>& bytes, std::string& strError);

// A bitmap over pixels 0x00RRGGBB, top-down rows, no copy: the pixels must outlive it.
bool WrapPixels(IWICImagingFactory* pFactory, const DWORD* pBits, int nWidth, int nHeight,
                CComPointer<IWICBitmap>& bitmap, std::string& strError);

// Encodes the pixels as a PNG file's bytes.
bool EncodePng(IWICImagingFactory* pFactory, const DWORD* pBits, int nWidth, int nHeight,
               std::vector<BYTE>& bytes, std::string& strError);
