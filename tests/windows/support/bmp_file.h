// Pictures of what a test saw: 32-bit pixels written as an uncompressed BMP file.
#pragma once

#include <windows.h>

#include <string>

// Rows top to bottom, nWidth pixels each (0x00RRGGBB); false when the file could not be written.
bool WriteBmpFile(const std::string& strPath, const DWORD* pPixels, int nWidth, int nHeight);
