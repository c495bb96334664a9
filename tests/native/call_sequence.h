// Expected calls of the stand-in's log, as arrays ending in a terminator, compared by one helper
// that prints both lists on a mismatch.
#pragma once

#include "platform/sim/sim_control.h"

#include <gtest/gtest.h>

#include <vector>

// Which fields of an expected call are compared; the kind always is.
enum : unsigned
{
    kKindOnly = 0,
    kValue = 1,   // GetTickCount: the value read; Sleep: its argument; PeekMessage: its flags
    kMessage = 2, // the message seen (PeekMessage: 0 when none was waiting)
};

struct ExpectedCall
{
    sim::CallKind kind;
    unsigned uFields;
    UINT message;
    DWORD dwValue;
};

// Ends every expected sequence: EndOfCalls() below.
const sim::CallKind kEndOfCalls = static_cast<sim::CallKind>(-1);

// The log against pExpected, entry by entry: the failure names the case, the first entry that
// differs, and prints both lists (runs of like calls shown once, with their count).
testing::AssertionResult CallLogMatches(const char* pszCase, const ExpectedCall* pExpected,
                                        const std::vector<sim::Call>& log = sim::GetLog());
testing::AssertionResult CallLogMatches(const char* pszCase,
                                        const std::vector<ExpectedCall>& expected,
                                        const std::vector<sim::Call>& log = sim::GetLog());

// Two logs call for call on every logged field, a copy's devices and places included: the failure
// names the case and the first call that differs, and prints both logs around it.
testing::AssertionResult CallLogsAgree(const char* pszCase, const std::vector<sim::Call>& expected,
                                       const std::vector<sim::Call>& got);

// Short forms for the tables.
constexpr ExpectedCall TickRead(DWORD dwTick)
{
    return {sim::CallKind::GetTickCount, kValue, 0, dwTick};
}
constexpr ExpectedCall SleepFor(DWORD dwMilliseconds)
{
    return {sim::CallKind::Sleep, kValue, 0, dwMilliseconds};
}
// A look that takes the message from the queue in the same call.
constexpr ExpectedCall Taken(UINT message)
{
    return {sim::CallKind::PeekMessage, kValue | kMessage, message, PM_REMOVE};
}
constexpr ExpectedCall NothingWaiting()
{
    return Taken(0);
}
constexpr ExpectedCall Translated(UINT message)
{
    return {sim::CallKind::TranslateMessage, kMessage, message, 0};
}
constexpr ExpectedCall Dispatched(UINT message)
{
    return {sim::CallKind::DispatchMessage, kMessage, message, 0};
}
constexpr ExpectedCall AnyCopy()
{
    return {sim::CallKind::BitBlt, kKindOnly, 0, 0};
}
constexpr ExpectedCall EndOfCalls()
{
    return {kEndOfCalls, kKindOnly, 0, 0};
}

// Builders for sequences too long to spell out; the result still ends in kEndOfCalls.
class CCallSequence
{
  public:
    CCallSequence()
    {
        m_calls.push_back({kEndOfCalls, kKindOnly, 0, 0});
    }
    // The calls of pCalls up to its terminator, nTimes over.
    CCallSequence& Then(const ExpectedCall* pCalls, size_t nTimes = 1);
    CCallSequence& Then(const ExpectedCall& call, size_t nTimes = 1);
    // Checks of the pacing loop with an empty queue from tick dwFrom on: per check the read, an
    // empty look at the queue and Sleep(1); then the read that ends the wait.
    CCallSequence& ThenIdleChecks(DWORD dwFrom, DWORD dwSleeps);
    // A whole wait whose queue stays empty: the start read, then the idle checks.
    CCallSequence& ThenEmptyWait(DWORD dwStart, DWORD dwSleeps)
    {
        return Then(TickRead(dwStart)).ThenIdleChecks(dwStart, dwSleeps);
    }

    const std::vector<ExpectedCall>& Calls() const
    {
        return m_calls;
    }

  private:
    std::vector<ExpectedCall> m_calls;
};
