// The one seam between the portable core and the platform: the real Win32 headers on Windows,
// otherwise the few declarations the core uses, implemented by the stand-in in platform/sim/.
// Names only tests use are the stand-in's (platform/sim/sim_test_api.h).
#pragma once

#ifdef _WIN32

#include <windows.h>

#else

#include <cstddef>
#include <cstdint>

// Basic types, with the sizes the 32-bit platform gives them.
typedef int32_t BOOL;
typedef int32_t INT;
typedef int32_t LONG;
typedef uint32_t UINT;
typedef uint32_t DWORD;
typedef char* LPSTR;
typedef const char* LPCSTR;

#define TRUE 1
#define FALSE 0

// Pointer-sized types, as the 64-bit platform gives them.
typedef uintptr_t UINT_PTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef size_t SIZE_T;
typedef void* LPVOID;
typedef void* HANDLE;

// Text functions.
int lstrlenA(LPCSTR lpString);
LPSTR lstrcpyA(LPSTR lpString1, LPCSTR lpString2);
int wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...);

// Drawing: device contexts are in-memory surfaces of the stand-in.
typedef struct SimSurface* HDC;

typedef struct tagRECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT;

typedef struct tagPOINT
{
    LONG x;
    LONG y;
} POINT;

#define SRCCOPY 0x00CC0020

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);

// Messages: each thread has its own queue; windows are the stand-in's.
typedef struct SimWindow* HWND;

typedef struct tagMSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *LPMSG;

#define PM_REMOVE 0x0001

#define WM_QUIT 0x0012
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_KEYDOWN 0x0100
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206

#define VK_SPACE 0x20

BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
BOOL TranslateMessage(const MSG* lpMsg);
LRESULT DispatchMessageA(const MSG* lpMsg);
void PostQuitMessage(int nExitCode);

// Clock: a virtual millisecond counter that only Sleep (and a test) moves.
DWORD GetTickCount(void);
void Sleep(DWORD dwMilliseconds);

// Heap.
HANDLE GetProcessHeap(void);
LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes);
BOOL HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem);

// Address space, only ever reserved and released: whether large blocks could be had at once.
typedef struct _MEMORY_BASIC_INFORMATION
{
    LPVOID BaseAddress;
    SIZE_T RegionSize;
    DWORD State;
} MEMORY_BASIC_INFORMATION;

#define MEM_RESERVE 0x00002000
#define MEM_RELEASE 0x00008000
#define MEM_FREE 0x00010000
#define PAGE_NOACCESS 0x01

LPVOID VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType, DWORD flProtect);
BOOL VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType);
SIZE_T VirtualQuery(const void* lpAddress, MEMORY_BASIC_INFORMATION* lpBuffer, SIZE_T dwLength);

// Thread-local storage slots.
#define TLS_OUT_OF_INDEXES 0xFFFFFFFFu

DWORD TlsAlloc(void);
BOOL TlsFree(DWORD dwTlsIndex);
LPVOID TlsGetValue(DWORD dwTlsIndex);
BOOL TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue);

// Values shared by threads. The decrement returns the value it left; the exchange returns the
// value it found, and stores lExchange only if that was lComparand.
LONG InterlockedDecrement(LONG volatile* lpAddend);
LONG InterlockedCompareExchange(LONG volatile* lpDestination, LONG lExchange, LONG lComparand);

#endif

// The core relies on these sizes on both sides: ticks, seeds and the generator wrap modulo 2^32;
// settings, sizes and coordinates are 32-bit signed; a block record holds one RECT.
static_assert(sizeof(BOOL) == 4 && sizeof(INT) == 4 && sizeof(LONG) == 4,
              "BOOL, INT and LONG must be 32-bit");
static_assert(sizeof(UINT) == 4 && sizeof(DWORD) == 4, "UINT and DWORD must be 32-bit");
static_assert(sizeof(RECT) == 4 * sizeof(LONG), "RECT must be four LONGs");

// Not a Win32 call: the calendar clock that seeds the generator, in whole seconds since 1970 as
// 32 bits. The run-time's time() on Windows (platform/win32/), a clock a test sets elsewhere.
DWORD ReadCalendarClock();
