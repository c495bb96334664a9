// Starting the imaging component, and the small pieces the page reader and the writers share.
#include "host/pictures/imaging.h"

#include "host/common/error_text.h"

CImaging::CImaging() : m_bComStarted(false) {}

CImaging::~CImaging()
{
    m_factory.Release();
    if (m_bComStarted)
        CoUninitialize();
}

bool CImaging::Start(std::string& strError)
{
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(hr))
    {
        strError = "cannot start COM: " + DescribeHresult(hr);
        return false;
    }
    m_bComStarted = true;
    hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                          IID_IWICImagingFactory, reinterpret_cast<void**>(m_factory.Receive()));
    if (FAILED(hr))
    {
        strError = "cannot start the imaging component (windowscodecs): " + DescribeHresult(hr);
        return false;
    }
    return true;
}

bool CreateMemoryStream(CComPointer<IStream>& stream, std::string& strError)
{
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive());
    if (FAILED(hr))
    {
        strError = "cannot create a stream in memory: " + DescribeHresult(hr);
        return false;
    }
    return true;
}

bool ReadMemoryStream(IStream* pStream, std::vector<BYTE>& bytes, std::string& strError)
{
    HGLOBAL hMemory = nullptr;
    HRESULT hr = GetHGlobalFromStream(pStream, &hMemory);
    STATSTG stat = {};
    if (SUCCEEDED(hr))
        hr = pStream->Stat(&stat, STATFLAG_NONAME);
    if (FAILED(hr))
    {
        strError = "cannot read the encoded stream: " + DescribeHresult(hr);
        return false;
    }
    // The memory block may be larger than what was written.
    const size_t nBytes = static_cast<size_t>(stat.cbSize.QuadPart);
    const BYTE* pData = static_cast<const BYTE*>(GlobalLock(hMemory));
    if (pData == nullptr && nBytes > 0)
    {
        strError = "cannot read the encoded stream: " + DescribeWin32Error(GetLastError());
        return false;
    }
    bytes.assign(pData, pData + nBytes);
    GlobalUnlock(hMemory);
    return true;
}

bool WrapPixels(IWICImagingFactory* pFactory, const DWORD* pBits, int nWidth, int nHeight,
                CComPointer<IWICBitmap>& bitmap, std::string& strError)
{
    const UINT uStride = static_cast<UINT>(nWidth) * 4;
    // The top byte is unused, so the pixels read as BGR with a pad byte, not as alpha.
    HRESULT hr = pFactory->CreateBitmapFromMemory(
        static_cast<UINT>(nWidth), static_cast<UINT>(nHeight), GUID_WICPixelFormat32bppBGR, uStride,
        uStride * static_cast<UINT>(nHeight), reinterpret_cast<BYTE*>(const_cast<DWORD*>(pBits)),
        bitmap.Receive());
    if (FAILED(hr))
    {
        strError = "cannot make a bitmap of a frame: " + DescribeHresult(hr);
        return false;
    }
    return true;
}

bool EncodePng(IWICImagingFactory* pFactory, const DWORD* pBits, int nWidth, int nHeight,
               std::vector<BYTE>& bytes, std::string& strError)
{
    CComPointer<IWICBitmap> bitmap;
    if (!WrapPixels(pFactory, pBits, nWidth, nHeight, bitmap, strError))
        return false;
    CComPointer<IStream> stream;
    if (!CreateMemoryStream(stream, strError))
        return false;
    CComPointer<IWICFormatConverter> converter;
    CComPointer<IWICBitmapEncoder> encoder;
    CComPointer<IWICBitmapFrameEncode> frame;
    CComPointer<IPropertyBag2> properties;
    // 24 bits: the PNG encoder would otherwise keep the pad byte as an alpha of 0.
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    HRESULT hr = pFactory->CreateFormatConverter(converter.Receive());
    if (SUCCEEDED(hr))
        hr = converter->Initialize(bitmap.Get(), GUID_WICPixelFormat24bppBGR,
                                   WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom);
    if (SUCCEEDED(hr))
        hr = pFactory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Receive());
    if (SUCCEEDED(hr))
        hr = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
    if (SUCCEEDED(hr))
        hr = encoder->CreateNewFrame(frame.Receive(), properties.Receive());
    if (SUCCEEDED(hr))
        hr = frame->Initialize(properties.Get());
    if (SUCCEEDED(hr))
        hr = frame->SetSize(static_cast<UINT>(nWidth), static_cast<UINT>(nHeight));
    if (SUCCEEDED(hr))
        hr = frame->SetPixelFormat(&format);
    if (SUCCEEDED(hr))
        hr = frame->WriteSource(converter.Get(), nullptr);
    if (SUCCEEDED(hr))
        hr = frame->Commit();
    if (SUCCEEDED(hr))
        hr = encoder->Commit();
    if (FAILED(hr))
    {
        strError = "cannot encode a PNG frame: " + DescribeHresult(hr);
        return false;
    }
    return ReadMemoryStream(stream.Get(), bytes, strError);
}
