// Encoding the animated GIF: palette and indexing through the imaging component, timing through
// its metadata writer or, where that is not implemented, into the encoded bytes.
#include "host/gif_writer.h"

#include "host/com_pointer.h"
#include "host/error_text.h"
#include "host/gif_timing.h"
#include "host/imaging.h"

#include <unordered_set>

namespace
{

// Index 255 stays out of each frame's palette for the pixels that did not change.
const UINT kPaletteColours = 255;
const BYTE kTransparentIndex = 255;

// The frame's pixels at the GIF's size.
bool ScaleFrame(IWICImagingFactory* pFactory, const DWORD* pBits, int nWidth, int nHeight,
                int nGifWidth, int nGifHeight, std::vector<DWORD>& scaled, std::string& strError)
{
    scaled.resize(static_cast<size_t>(nGifWidth) * nGifHeight);
    if (nGifWidth == nWidth && nGifHeight == nHeight)
    {
        scaled.assign(pBits, pBits + scaled.size());
        return true;
    }
    CComPointer<IWICBitmap> bitmap;
    if (!WrapPixels(pFactory, pBits, nWidth, nHeight, bitmap, strError))
        return false;
    CComPointer<IWICBitmapScaler> scaler;
    HRESULT hr = pFactory->CreateBitmapScaler(scaler.Receive());
    if (SUCCEEDED(hr))
        hr = scaler->Initialize(bitmap.Get(), static_cast<UINT>(nGifWidth),
                                static_cast<UINT>(nGifHeight), WICBitmapInterpolationModeFant);
    const UINT uStride = static_cast<UINT>(nGifWidth) * 4;
    if (SUCCEEDED(hr))
        hr = scaler->CopyPixels(nullptr, uStride, uStride * static_cast<UINT>(nGifHeight),
                                reinterpret_cast<BYTE*>(scaled.data()));
    if (FAILED(hr))
    {
        strError = "cannot scale a frame for the GIF: " + DescribeHresult(hr);
        return false;
    }
    return true;
}

// A page of flat colours keeps them exactly; the imaging component's palette would move them.
bool FindFewColours(const std::vector<DWORD>& pixels, std::vector<WICColor>& colours)
{
    std::unordered_set<DWORD> seen;
    for (DWORD dwPixel : pixels)
    {
        if (seen.insert(dwPixel | 0xFF000000).second && seen.size() > kPaletteColours)
            return false;
    }
    colours.assign(seen.begin(), seen.end());
    return true;
}

// Quantizes the frame to its own palette; pixels equal to the previous frame's become the
// transparent index.
bool IndexFrame(IWICImagingFactory* pFactory, std::vector<DWORD>& pixels,
                const std::vector<DWORD>* pPrevious, int nWidth, int nHeight,
                std::vector<BYTE>& indices, CComPointer<IWICPalette>& palette,
                std::string& strError)
{
    CComPointer<IWICBitmap> bitmap;
    if (!WrapPixels(pFactory, pixels.data(), nWidth, nHeight, bitmap, strError))
        return false;
    CComPointer<IWICPalette> quantized;
    CComPointer<IWICFormatConverter> converter;
    indices.resize(pixels.size());
    std::vector<WICColor> exact;
    HRESULT hr = pFactory->CreatePalette(quantized.Receive());
    if (SUCCEEDED(hr) && FindFewColours(pixels, exact))
        hr = quantized->InitializeCustom(exact.data(), static_cast<UINT>(exact.size()));
    else if (SUCCEEDED(hr))
        hr = quantized->InitializeFromBitmap(bitmap.Get(), kPaletteColours, FALSE);
    if (SUCCEEDED(hr))
        hr = pFactory->CreateFormatConverter(converter.Receive());
    if (SUCCEEDED(hr))
        hr = converter->Initialize(bitmap.Get(), GUID_WICPixelFormat8bppIndexed,
                                   WICBitmapDitherTypeNone, quantized.Get(), 0.0,
                                   WICBitmapPaletteTypeCustom);
    if (SUCCEEDED(hr))
        hr = converter->CopyPixels(nullptr, static_cast<UINT>(nWidth),
                                   static_cast<UINT>(indices.size()), indices.data());
    WICColor colours[256] = {};
    UINT uColours = 0;
    if (SUCCEEDED(hr))
        hr = quantized->GetColors(kPaletteColours, colours, &uColours);
    if (SUCCEEDED(hr))
        hr = pFactory->CreatePalette(palette.Receive());
    if (SUCCEEDED(hr))
        hr = palette->InitializeCustom(colours, 256);
    if (FAILED(hr))
    {
        strError = "cannot make a frame's palette for the GIF: " + DescribeHresult(hr);
        return false;
    }
    if (pPrevious != nullptr)
    {
        for (size_t i = 0; i < pixels.size(); ++i)
        {
            if (((pixels[i] ^ (*pPrevious)[i]) & 0x00FFFFFF) == 0)
                indices[i] = kTransparentIndex;
        }
    }
    return true;
}

HRESULT SetByteVector(IWICMetadataQueryWriter* pWriter, const wchar_t* pszName, BYTE* pBytes,
                      ULONG nCount)
{
    PROPVARIANT value;
    PropVariantInit(&value);
    value.vt = VT_VECTOR | VT_UI1;
    value.caub.cElems = nCount;
    value.caub.pElems = pBytes;
    return pWriter->SetMetadataByName(pszName, &value);
}

HRESULT SetNumber(IWICMetadataQueryWriter* pWriter, const wchar_t* pszName, VARTYPE vt,
                  unsigned uValue)
{
    PROPVARIANT value;
    PropVariantInit(&value);
    value.vt = vt;
    if (vt == VT_UI2)
        value.uiVal = static_cast<USHORT>(uValue);
    else if (vt == VT_BOOL)
        value.boolVal = uValue ? VARIANT_TRUE : VARIANT_FALSE;
    else
        value.bVal = static_cast<BYTE>(uValue);
    return pWriter->SetMetadataByName(pszName, &value);
}

HRESULT WriteLoopMetadata(IWICBitmapEncoder* pEncoder)
{
    CComPointer<IWICMetadataQueryWriter> writer;
    HRESULT hr = pEncoder->GetMetadataQueryWriter(writer.Receive());
    BYTE application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    BYTE data[] = {3, 1, 0, 0, 0}; // one sub-block: loop, count 0 (for ever)
    if (SUCCEEDED(hr))
        hr = SetByteVector(writer.Get(), L"/appext/Application", application, sizeof(application));
    if (SUCCEEDED(hr))
        hr = SetByteVector(writer.Get(), L"/appext/Data", data, sizeof(data));
    return hr;
}

HRESULT WriteFrameMetadata(IWICBitmapFrameEncode* pFrame, const GifFrameControl& control)
{
    CComPointer<IWICMetadataQueryWriter> writer;
    HRESULT hr = pFrame->GetMetadataQueryWriter(writer.Receive());
    if (SUCCEEDED(hr))
        hr = SetNumber(writer.Get(), L"/grctlext/Delay", VT_UI2,
                       static_cast<unsigned>(control.nDelayCs));
    if (SUCCEEDED(hr))
        hr = SetNumber(writer.Get(), L"/grctlext/Disposal", VT_UI1, 1);
    if (SUCCEEDED(hr))
        hr = SetNumber(writer.Get(), L"/grctlext/TransparencyFlag", VT_BOOL,
                       control.nTransparentIndex >= 0);
    if (SUCCEEDED(hr) && control.nTransparentIndex >= 0)
        hr = SetNumber(writer.Get(), L"/grctlext/TransparentColorIndex", VT_UI1,
                       static_cast<unsigned>(control.nTransparentIndex));
    return hr;
}

} // namespace

bool EncodeAnimatedGif(IWICImagingFactory* pFactory, const std::vector<GifFrameSource>& frames,
                       int nWidth, int nHeight, int nGifWidth, std::vector<BYTE>& bytes,
                       GifWriteReport& report, std::string& strError)
{
    report = GifWriteReport();
    report.nWidth = nGifWidth > 0 && nGifWidth < nWidth ? nGifWidth : nWidth;
    report.nHeight = static_cast<int>(static_cast<long long>(nHeight) * report.nWidth / nWidth);
    if (report.nHeight < 1)
        report.nHeight = 1;

    CComPointer<IStream> stream;
    if (!CreateMemoryStream(stream, strError))
        return false;
    CComPointer<IWICBitmapEncoder> encoder;
    HRESULT hr = pFactory->CreateEncoder(GUID_ContainerFormatGif, nullptr, encoder.Receive());
    if (SUCCEEDED(hr))
        hr = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
    if (FAILED(hr))
    {
        strError = "cannot start the GIF encoder: " + DescribeHresult(hr);
        return false;
    }
    report.hrMetadata = WriteLoopMetadata(encoder.Get());

    std::vector<GifFrameControl> controls;
    std::vector<DWORD> previous, current;
    std::vector<BYTE> indices;
    for (size_t i = 0; i < frames.size(); ++i)
    {
        if (!ScaleFrame(pFactory, frames[i].pBits, nWidth, nHeight, report.nWidth, report.nHeight,
                        current, strError))
            return false;
        CComPointer<IWICPalette> palette;
        if (!IndexFrame(pFactory, current, i == 0 ? nullptr : &previous, report.nWidth,
                        report.nHeight, indices, palette, strError))
            return false;
        const GifFrameControl control = {frames[i].nDelayCs, i == 0 ? -1 : kTransparentIndex};
        controls.push_back(control);

        CComPointer<IWICBitmap> indexed;
        CComPointer<IWICBitmapFrameEncode> frame;
        CComPointer<IPropertyBag2> properties;
        WICPixelFormatGUID format = GUID_WICPixelFormat8bppIndexed;
        hr = pFactory->CreateBitmapFromMemory(
            static_cast<UINT>(report.nWidth), static_cast<UINT>(report.nHeight), format,
            static_cast<UINT>(report.nWidth), static_cast<UINT>(indices.size()), indices.data(),
            indexed.Receive());
        if (SUCCEEDED(hr))
            hr = indexed->SetPalette(palette.Get());
        if (SUCCEEDED(hr))
            hr = encoder->CreateNewFrame(frame.Receive(), properties.Receive());
        if (SUCCEEDED(hr))
            hr = frame->Initialize(properties.Get());
        if (SUCCEEDED(hr))
            hr =
                frame->SetSize(static_cast<UINT>(report.nWidth), static_cast<UINT>(report.nHeight));
        if (SUCCEEDED(hr))
            hr = frame->SetPixelFormat(&format);
        if (SUCCEEDED(hr))
            hr = frame->SetPalette(palette.Get());
        if (SUCCEEDED(hr) && SUCCEEDED(report.hrMetadata))
            report.hrMetadata = WriteFrameMetadata(frame.Get(), control);
        if (SUCCEEDED(hr))
            hr = frame->WriteSource(indexed.Get(), nullptr);
        if (SUCCEEDED(hr))
            hr = frame->Commit();
        if (FAILED(hr))
        {
            strError = "cannot encode GIF frame " + std::to_string(i) + ": " + DescribeHresult(hr);
            return false;
        }
        previous.swap(current);
    }
    hr = encoder->Commit();
    if (FAILED(hr))
    {
        strError = "cannot finish the GIF: " + DescribeHresult(hr);
        return false;
    }
    if (!ReadMemoryStream(stream.Get(), bytes, strError))
        return false;
    // Where the metadata writer failed part way, what it wrote is replaced by the plan.
    return AddGifControlBlocks(bytes, controls, FAILED(report.hrMetadata), report.bBlocksInserted,
                               strError);
}
