// Reading pages through the imaging component: sizes and pixel formats first, then the pixels.
#include "host/pictures/page_files.h"

#include "host/common/error_text.h"
#include "host/common/file_handle.h"
#include "host/common/host_text.h"
#include "host/pages/page_limits.h"
#include "host/pictures/com_pointer.h"
#include "host/pictures/picture_header.h"

namespace
{

// Larger files than any page the host accepts are not read at all.
const long long kMaxFileBytes = 512LL * 1024 * 1024;

// An opened picture whose size and pixel format are known and whose pixels are not yet decoded.
struct OpenedPicture
{
    std::wstring strPath;
    std::string strShown;
    CComPointer<IWICBitmapDecoder> decoder;
    CComPointer<IWICBitmapFrameDecode> frame;
    CComPointer<IWICFormatConverter> converter;
    PictureHeader header;
    UINT uWidth = 0;
    UINT uHeight = 0;
};

// The picture file read where the header reader asks, a few bytes at a time.
class CFileBytes : public CPictureBytes
{
  public:
    explicit CFileBytes(HANDLE hFile) : m_hFile(hFile) {}

    size_t ReadAt(std::uint64_t nOffset, std::uint8_t* pBuffer, size_t nBytes) override
    {
        OVERLAPPED overlapped = {};
        overlapped.Offset = static_cast<DWORD>(nOffset);
        overlapped.OffsetHigh = static_cast<DWORD>(nOffset >> 32);
        DWORD dwRead = 0;
        // Past the end the read fails with ERROR_HANDLE_EOF: nothing there.
        if (!ReadFile(m_hFile, pBuffer, static_cast<DWORD>(nBytes), &dwRead, &overlapped))
            return 0;
        return dwRead;
    }

  private:
    HANDLE m_hFile;
};

PictureHeader ReadHeader(const std::wstring& strPath)
{
    CFileHandle file(CreateFileW(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen())
        return PictureHeader();
    CFileBytes bytes(file.Get());
    return ReadPictureHeader(bytes);
}

// Pixel formats a decoder may hand over that the format converter need not turn into RGB.
struct PixelFormatKind
{
    const GUID* pFormat;
    const char* pszKind;
    int nBitsPerChannel;
};

const PixelFormatKind kPixelFormatKinds[] = {
    {&GUID_WICPixelFormat32bppCMYK, "CMYK", 8},
    {&GUID_WICPixelFormat40bppCMYKAlpha, "CMYK", 8},
    {&GUID_WICPixelFormat64bppCMYK, "CMYK", 16},
    {&GUID_WICPixelFormat80bppCMYKAlpha, "CMYK", 16},
    {&GUID_WICPixelFormat16bppGrayHalf, "floating-point", 16},
    {&GUID_WICPixelFormat48bppRGBHalf, "floating-point", 16},
    {&GUID_WICPixelFormat64bppRGBHalf, "floating-point", 16},
    {&GUID_WICPixelFormat64bppRGBAHalf, "floating-point", 16},
    {&GUID_WICPixelFormat64bppPRGBAHalf, "floating-point", 16},
    {&GUID_WICPixelFormat32bppGrayFloat, "floating-point", 32},
    {&GUID_WICPixelFormat96bppRGBFloat, "floating-point", 32},
    {&GUID_WICPixelFormat128bppRGBFloat, "floating-point", 32},
    {&GUID_WICPixelFormat128bppRGBAFloat, "floating-point", 32},
    {&GUID_WICPixelFormat128bppPRGBAFloat, "floating-point", 32},
    {&GUID_WICPixelFormat16bppGrayFixedPoint, "fixed-point", 16},
    {&GUID_WICPixelFormat48bppRGBFixedPoint, "fixed-point", 16},
    {&GUID_WICPixelFormat48bppBGRFixedPoint, "fixed-point", 16},
    {&GUID_WICPixelFormat64bppRGBFixedPoint, "fixed-point", 16},
    {&GUID_WICPixelFormat64bppRGBAFixedPoint, "fixed-point", 16},
    {&GUID_WICPixelFormat64bppBGRAFixedPoint, "fixed-point", 16},
    {&GUID_WICPixelFormat32bppGrayFixedPoint, "fixed-point", 32},
    {&GUID_WICPixelFormat96bppRGBFixedPoint, "fixed-point", 32},
    {&GUID_WICPixelFormat128bppRGBFixedPoint, "fixed-point", 32},
    {&GUID_WICPixelFormat128bppRGBAFixedPoint, "fixed-point", 32},
};

// "a CMYK TIFF (16 bits a channel), which ..." for a picture the converter refuses: a valid file
// the platform cannot read, not a damaged one.
std::string DescribeUnconvertible(const OpenedPicture& picture)
{
    const std::string strFormat = picture.header.pszFormat ? picture.header.pszFormat : "picture";
    const char* pszUnreadable = ", which this system's imaging component cannot convert to RGB";
    WICPixelFormatGUID format = {};
    if (SUCCEEDED(picture.frame->GetPixelFormat(&format)))
    {
        for (const PixelFormatKind& kind : kPixelFormatKinds)
        {
            if (IsEqualGUID(format, *kind.pFormat))
                return picture.strShown + ": cannot read the picture: a " + kind.pszKind + " " +
                       strFormat + " (" + std::to_string(kind.nBitsPerChannel) +
                       " bits a channel)" + pszUnreadable;
        }
    }
    WCHAR szFormat[40] = {};
    StringFromGUID2(format, szFormat, 40);
    return picture.strShown + ": cannot read the picture: a " + strFormat + " in a pixel format " +
           Utf8FromWide(szFormat) + pszUnreadable;
}

bool CheckPageSize(const OpenedPicture& picture, std::uint32_t uWidth, std::uint32_t uHeight,
                   std::string& strError)
{
    const long long llPixels = static_cast<long long>(uWidth) * uHeight;
    if (uWidth < 1 || uHeight < 1 || uWidth > static_cast<std::uint32_t>(kMaxPageSide) ||
        uHeight > static_cast<std::uint32_t>(kMaxPageSide) || llPixels > kMaxPagePixels)
    {
        strError = picture.strShown + ": a picture of " + std::to_string(uWidth) + "x" +
                   std::to_string(uHeight) + " pixels; pages have sides of 1 to " +
                   MaxPageSideText() + " and at most " + MaxPagePixelsText() + " pixels";
        return false;
    }
    return true;
}

// "cannot read the picture" or, when its header named the format, what is wrong with it.
std::string DescribeReadFailure(const OpenedPicture& picture, const char* pszWhat, HRESULT hr)
{
    std::string strText = picture.strShown + ": ";
    if (picture.header.pszFormat == nullptr)
        return strText + pszWhat + ": " + DescribeHresult(hr, picture.strPath);
    return strText + pszWhat + ": a " + picture.header.pszFormat +
           " file that is damaged or cut short (" + DescribeHresult(hr, picture.strPath) + ")";
}

// A pipe or a device is named and never read: a read from one may wait for ever.
bool CheckPictureFile(const OpenedPicture& picture, std::string& strError)
{
    // Opened for its attributes alone, which opens a folder too and reads nothing.
    CFileHandle file(CreateFileW(picture.strPath.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.IsOpen())
    {
        const DWORD dwError = GetLastError();
        // What the system answers for a device's name it will not open this way.
        if (dwError == ERROR_BAD_DEV_TYPE)
            strError = picture.strShown + ": is a device, not a regular file";
        else
            strError =
                picture.strShown + ": cannot open: " + DescribeWin32Error(dwError, picture.strPath);
        return false;
    }
    const DWORD dwType = GetFileType(file.Get());
    if (dwType != FILE_TYPE_DISK)
    {
        strError = picture.strShown + (dwType == FILE_TYPE_PIPE ? ": is a pipe" : ": is a device") +
                   ", not a regular file";
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(file.Get(), &info))
    {
        strError = picture.strShown +
                   ": cannot open: " + DescribeWin32Error(GetLastError(), picture.strPath);
        return false;
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
    {
        strError = picture.strShown + ": is a folder, not a picture";
        return false;
    }
    const long long llBytes =
        (static_cast<long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (llBytes == 0)
    {
        strError = picture.strShown + ": is an empty file, not a picture";
        return false;
    }
    if (llBytes > kMaxFileBytes)
    {
        strError =
            picture.strShown + ": too large for a page (" + std::to_string(llBytes) + " bytes)";
        return false;
    }
    return true;
}

bool OpenPicture(IWICImagingFactory* pFactory, OpenedPicture& picture, std::string& strError)
{
    if (!CheckPictureFile(picture, strError))
        return false;
    // Some decoders allocate the whole page as they open the file: its size is checked first,
    // wherever the header lies.
    picture.header = ReadHeader(picture.strPath);
    if (picture.header.bSizeKnown &&
        !CheckPageSize(picture, picture.header.uWidth, picture.header.uHeight, strError))
        return false;
    HRESULT hr = pFactory->CreateDecoderFromFilename(picture.strPath.c_str(), nullptr, GENERIC_READ,
                                                     WICDecodeMetadataCacheOnDemand,
                                                     picture.decoder.Receive());
    if (FAILED(hr))
    {
        strError = DescribeReadFailure(picture, "cannot read the picture", hr);
        return false;
    }
    hr = picture.decoder->GetFrame(0, picture.frame.Receive());
    if (SUCCEEDED(hr))
        hr = picture.frame->GetSize(&picture.uWidth, &picture.uHeight);
    if (FAILED(hr))
    {
        strError = DescribeReadFailure(picture, "cannot read the picture", hr);
        return false;
    }
    if (!CheckPageSize(picture, picture.uWidth, picture.uHeight, strError))
        return false;
    // Whether the pixels can become the page's is known before any is decoded.
    hr = pFactory->CreateFormatConverter(picture.converter.Receive());
    if (SUCCEEDED(hr))
        hr = picture.converter->Initialize(picture.frame.Get(), GUID_WICPixelFormat32bppBGRA,
                                           WICBitmapDitherTypeNone, nullptr, 0.0,
                                           WICBitmapPaletteTypeCustom);
    if (hr == WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT)
        strError = DescribeUnconvertible(picture);
    else if (FAILED(hr))
        strError = DescribeReadFailure(picture, "cannot read the picture", hr);
    return SUCCEEDED(hr);
}

// A page is opaque: what shows through a transparent pixel is white.
void FlattenOverWhite(CPageImage& page)
{
    DWORD* pBits = page.GetBits();
    for (size_t i = 0; i < page.GetPixelCount(); ++i)
    {
        const DWORD dwPixel = pBits[i];
        const DWORD dwAlpha = dwPixel >> 24;
        DWORD dwResult = 0;
        for (int nShift = 0; nShift < 24; nShift += 8)
        {
            DWORD dwChannel = (dwPixel >> nShift) & 0xFF;
            dwChannel = (dwChannel * dwAlpha + 255 * (255 - dwAlpha) + 127) / 255;
            dwResult |= dwChannel << nShift;
        }
        pBits[i] = dwResult;
    }
}

bool DecodePicture(OpenedPicture& picture, CPageImage& page, std::string& strError)
{
    if (!page.Create(static_cast<int>(picture.uWidth), static_cast<int>(picture.uHeight), strError))
        return false;
    const UINT uStride = picture.uWidth * 4;
    GdiFlush();
    HRESULT hr = picture.converter->CopyPixels(nullptr, uStride, uStride * picture.uHeight,
                                               reinterpret_cast<BYTE*>(page.GetBits()));
    if (hr == WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT)
    {
        strError = DescribeUnconvertible(picture);
        return false;
    }
    if (FAILED(hr))
    {
        strError = DescribeReadFailure(picture, "cannot decode the picture", hr);
        return false;
    }
    FlattenOverWhite(page);
    return true;
}

} // namespace

bool LoadPagePair(IWICImagingFactory* pFactory, const std::wstring& strOld,
                  const std::wstring& strNew, CPageImage& oldPage, CPageImage& newPage,
                  std::string& strError)
{
    OpenedPicture pictures[2];
    pictures[0].strPath = strOld;
    pictures[1].strPath = strNew;
    for (OpenedPicture& picture : pictures)
    {
        picture.strShown = Utf8FromWide(picture.strPath);
        if (!OpenPicture(pFactory, picture, strError))
            return false;
    }
    if (pictures[0].uWidth != pictures[1].uWidth || pictures[0].uHeight != pictures[1].uHeight)
    {
        strError = "pages of different sizes: " + pictures[0].strShown + " is " +
                   std::to_string(pictures[0].uWidth) + "x" + std::to_string(pictures[0].uHeight) +
                   ", " + pictures[1].strShown + " is " + std::to_string(pictures[1].uWidth) + "x" +
                   std::to_string(pictures[1].uHeight);
        return false;
    }
    return DecodePicture(pictures[0], oldPage, strError) &&
           DecodePicture(pictures[1], newPage, strError);
}
