// Pages read from and frames written to BMP files.
#pragma once

#include "host/page_image.h"

#include <string>

// Reads a 24- or 32-bit uncompressed BMP into a new page; strError names the file and the fault.
bool LoadBmpPage(const std::string& strPath, CPageImage& page, std::string& strError);

// Writes the pixels (0x00RRGGBB, top-down rows) as a 24-bit BMP.
bool SaveBmpFile(const std::string& strPath, const DWORD* pBits, int nWidth, int nHeight,
                 std::string& strError);
