// Text conversions of the preview host: UTF-8 inside, UTF-16 at the platform, 1252 for the module.
#pragma once

#include <windows.h>

#include <string>

std::string Utf8FromWide(const std::wstring& strText);
std::wstring WideFromUtf8(const std::string& strText);

// The module's texts and settings are in its code page, Windows-1252.
const UINT kModuleCodePage = 1252;
std::string Utf8FromCodePage(const std::string& strText, UINT uCodePage);
std::string CodePageFromWide(const std::wstring& strText, UINT uCodePage);
