// A file's first bytes, read before a decoder or the loader is handed the file.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The first bytes of the file, up to nBytes; empty when it cannot be read.
std::vector<std::uint8_t> ReadFileHead(const std::wstring& strPath, size_t nBytes);
