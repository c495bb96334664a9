// Recognising a picture's format and size from its first bytes.
#include "host/picture_header.h"

namespace
{

unsigned long BigEndian(const std::vector<BYTE>& data, size_t nAt, int nBytes)
{
    unsigned long ulValue = 0;
    for (int i = 0; i < nBytes; ++i)
        ulValue = (ulValue << 8) | data[nAt + i];
    return ulValue;
}

unsigned long LittleEndian(const std::vector<BYTE>& data, size_t nAt, int nBytes)
{
    unsigned long ulValue = 0;
    for (int i = nBytes - 1; i >= 0; --i)
        ulValue = (ulValue << 8) | data[nAt + i];
    return ulValue;
}

bool StartsWith(const std::vector<BYTE>& data, const char* pszMagic, size_t nLength)
{
    if (data.size() < nLength)
        return false;
    for (size_t i = 0; i < nLength; ++i)
    {
        if (data[i] != static_cast<BYTE>(pszMagic[i]))
            return false;
    }
    return true;
}

// Walks the markers to the first start-of-frame; its size lies within the head read.
void ParseJpegSize(const std::vector<BYTE>& data, PictureHeader& header)
{
    size_t nAt = 2;
    while (nAt + 9 < data.size())
    {
        if (data[nAt] != 0xFF)
            return;
        const BYTE bMarker = data[nAt + 1];
        if (bMarker == 0xFF)
        {
            ++nAt;
            continue;
        }
        const size_t nLength = BigEndian(data, nAt + 2, 2);
        const bool bStartOfFrame = bMarker >= 0xC0 && bMarker <= 0xCF && bMarker != 0xC4 &&
                                   bMarker != 0xC8 && bMarker != 0xCC;
        if (bStartOfFrame)
        {
            header.ulHeight = BigEndian(data, nAt + 5, 2);
            header.ulWidth = BigEndian(data, nAt + 7, 2);
            header.bSizeKnown = true;
            return;
        }
        if (nLength < 2)
            return;
        nAt += 2 + nLength;
    }
}

} // namespace

PictureHeader ParsePictureHeader(const std::vector<BYTE>& head)
{
    PictureHeader header;
    if (StartsWith(head, "\x89PNG\r\n\x1A\n", 8))
    {
        header.pszFormat = "PNG";
        if (head.size() >= 24 &&
            StartsWith(std::vector<BYTE>(head.begin() + 12, head.end()), "IHDR", 4))
        {
            header.ulWidth = BigEndian(head, 16, 4);
            header.ulHeight = BigEndian(head, 20, 4);
            header.bSizeKnown = true;
        }
    }
    else if (StartsWith(head, "GIF8", 4))
    {
        header.pszFormat = "GIF";
        if (head.size() >= 10)
        {
            header.ulWidth = LittleEndian(head, 6, 2);
            header.ulHeight = LittleEndian(head, 8, 2);
            header.bSizeKnown = true;
        }
    }
    else if (StartsWith(head, "BM", 2))
    {
        header.pszFormat = "BMP";
        // A BITMAPINFOHEADER or later; the old core header has 16-bit sides.
        if (head.size() >= 26 && LittleEndian(head, 14, 4) >= 40)
        {
            const long lWidth = static_cast<long>(LittleEndian(head, 18, 4));
            const long lHeight = static_cast<long>(LittleEndian(head, 22, 4));
            header.ulWidth = static_cast<unsigned long>(lWidth < 0 ? -lWidth : lWidth);
            header.ulHeight = static_cast<unsigned long>(lHeight < 0 ? -lHeight : lHeight);
            header.bSizeKnown = true;
        }
    }
    else if (StartsWith(head, "\xFF\xD8\xFF", 3))
    {
        header.pszFormat = "JPEG";
        ParseJpegSize(head, header);
    }
    else if (StartsWith(head, "II*\0", 4) || StartsWith(head, "MM\0*", 4))
        header.pszFormat = "TIFF";
    return header;
}

std::vector<BYTE> ReadFileHead(const std::wstring& strPath, size_t nBytes)
{
    std::vector<BYTE> head;
    HANDLE hFile = CreateFileW(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return head;
    head.resize(nBytes);
    DWORD dwRead = 0;
    if (!ReadFile(hFile, head.data(), static_cast<DWORD>(nBytes), &dwRead, nullptr))
        dwRead = 0;
    head.resize(dwRead);
    CloseHandle(hFile);
    return head;
}
