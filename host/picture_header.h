// What a picture file says about itself in its first bytes: its format, and for most its size.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct PictureHeader
{
    const char* pszFormat = nullptr; // "PNG", "JPEG", ...; null when no format is recognised
    bool bSizeKnown = false;
    unsigned long ulWidth = 0;
    unsigned long ulHeight = 0;
};

// Reads the size from the header of a PNG, GIF, BMP or JPEG file (a TIFF's is left to the
// decoder), so that a header claiming a huge page is refused before a decoder allocates it.
PictureHeader ParsePictureHeader(const std::vector<BYTE>& head);

// The first bytes of the file, up to nBytes; empty when it cannot be read.
std::vector<BYTE> ReadFileHead(const std::wstring& strPath, size_t nBytes);
