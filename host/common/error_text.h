// One-line texts for the platform's error codes, with the inserts of their messages filled.
#pragma once

#include <windows.h>

#include <string>

// The system's text for a Win32 error code; an insert such as %1 reads strInsert (a file name).
std::string DescribeWin32Error(DWORD dwError, const std::wstring& strInsert = L"");

// The text for an HRESULT of the imaging component or of a Win32 call.
std::string DescribeHresult(HRESULT hr, const std::wstring& strInsert = L"");
