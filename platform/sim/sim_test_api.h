// The Win32 names that tests use and the core does not: the messages they post, window
// procedures, PostMessageA and OffsetRect (the reference reveal's), kept out of the seam so that it
// declares only what the core calls.
#pragma once

#include "platform/windows_api.h"

#ifndef _WIN32

#define CALLBACK

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_TIMER 0x0113
#define WM_LBUTTONDBLCLK 0x0203
#define WM_MBUTTONDOWN 0x0207
#define WM_MOUSEWHEEL 0x020A
#define WM_USER 0x0400

#define VK_RETURN 0x0D
#define VK_ESCAPE 0x1B

BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

typedef RECT* LPRECT;

BOOL OffsetRect(LPRECT lprc, int dx, int dy);

#endif
