// What tests and benchmarks use to drive the stand-in: surfaces, the call log, the clocks, the
// queue and the heap.
#pragma once

#include "platform/sim/sim_test_api.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace sim
{

// Surfaces of 32-bit pixels behind HDC. Any other handle, null included, is a device whose
// copies do nothing (but are logged).
HDC CreateSurface(int nWidth, int nHeight, uint32_t uFill);
void DestroySurface(HDC hdc);
uint32_t GetSurfacePixel(HDC hdc, int x, int y);
void SetSurfacePixel(HDC hdc, int x, int y, uint32_t uPixel);

// Runs fnAction once, on the thread that copies, right after the nth BitBlt from now (1 = the
// next), as another thread acting at that moment would; an empty action removes it.
void RunAfterBitBlt(size_t nCopies, std::function<void()> fnAction);

// The log of the calls the core made, in order.
enum class CallKind
{
    BitBlt,
    OffsetRect,
    GetTickCount,
    PeekMessage,
    TranslateMessage,
    DispatchMessage,
    Sleep,
};

struct Call
{
    CallKind kind;
    HDC hdcDest; // BitBlt
    int x, y, cx, cy;
    HDC hdcSrc;
    int x1, y1;
    DWORD dwRop;
    UINT message;  // PeekMessage (0 when nothing was waiting), Translate, Dispatch
    DWORD dwValue; // GetTickCount: the value read; Sleep: the argument; PeekMessage: flags
};

void ClearLog();
// Off for benchmarks; on by default.
void EnableLog(bool bEnable);
const std::vector<Call>& GetLog();
std::vector<Call> GetLoggedCalls(CallKind kind);
size_t CountLoggedCalls(CallKind kind);

// The millisecond counter, shared by all threads; Sleep(n) advances it by n.
void SetTickCount(DWORD dwTick);
void AdvanceTickCount(DWORD dwMilliseconds);
// The counter as it stands, read without a log entry.
DWORD ReadTickCount();

// The calendar clock in seconds since 1970, read by the renderer's seeding.
void SetCalendarTime(DWORD dwSeconds);

// Windows of the calling thread; a dispatched message reaches the window's procedure.
HWND CreateTestWindow(WNDPROC pfnWndProc);
void DestroyTestWindow(HWND hwnd);

// Posts to the calling thread's queue a message that becomes visible once the counter, as
// unsigned distance from now, reaches dwTick (so a wrap in between is fine).
void PostMessageAtTick(DWORD dwTick, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Messages of the calling thread still queued, visible or not, the quit request not counted.
size_t CountQueuedMessages();
// The calling thread's quit request, if one is pending.
bool GetPendingQuit(int* pnExitCode);
// Empties the calling thread's queue and drops its quit request.
void ResetQueue();

// Runs fnAction once, on the thread that made the call, right after the next interlocked call
// that changes the value it works on: the other thread's steps at that exact point.
void RunAfterNextInterlockedChange(std::function<void()> fnAction);

// While on, TlsAlloc answers TLS_OUT_OF_INDEXES, as when the process has no slot left.
void RefuseTlsSlots(bool bRefuse);

// The heap: the nth allocation from now fails (1 = the next), 0 = none fails.
void FailAllocationAfter(long nAllocations);
// Requests above this size fail, as they would in a 32-bit address space; the default keeps a
// test from taking more than it should.
const size_t kDefaultAllocationLimit = static_cast<size_t>(1) << 30;
void SetAllocationLimit(size_t cbLimit);
long CountLiveAllocations();
// Blocks the heap gave.
long CountAllocations();
// Every request on the process heap, refused ones included.
long CountAllocationRequests();

// The address space: free ranges of these sizes (rounded down to 64 KB), in this order, each
// between two used ones; reservations are made in them first fit. By default one range of 2 GB,
// as much as a 32-bit process has. The heap does not draw on it.
const size_t kDefaultFreeAddressSpace = static_cast<size_t>(1) << 31;
void SetFreeAddressRanges(const std::vector<size_t>& freeRanges);
// Reservations not yet released; every VirtualAlloc call, refused ones included.
long CountLiveReservations();
long CountReservationRequests();

} // namespace sim
