// Compares the stand-in's call log with an expected sequence and prints both on a mismatch.
#include "tests/native/call_sequence.h"

#include <sstream>
#include <string>

namespace
{

const char* KindName(sim::CallKind kind)
{
    switch (kind)
    {
    case sim::CallKind::BitBlt:
        return "BitBlt";
    case sim::CallKind::OffsetRect:
        return "OffsetRect";
    case sim::CallKind::GetTickCount:
        return "GetTickCount";
    case sim::CallKind::PeekMessage:
        return "PeekMessage";
    case sim::CallKind::GetMessage:
        return "GetMessage";
    case sim::CallKind::TranslateMessage:
        return "TranslateMessage";
    case sim::CallKind::DispatchMessage:
        return "DispatchMessage";
    case sim::CallKind::Sleep:
        return "Sleep";
    }
    return "end";
}

// The fields a kind logs, as the expected side would name them.
unsigned LoggedFields(sim::CallKind kind)
{
    switch (kind)
    {
    case sim::CallKind::GetTickCount:
    case sim::CallKind::Sleep:
        return kValue;
    case sim::CallKind::PeekMessage:
        return kValue | kMessage;
    case sim::CallKind::GetMessage:
    case sim::CallKind::TranslateMessage:
    case sim::CallKind::DispatchMessage:
        return kMessage;
    default:
        return kKindOnly;
    }
}

ExpectedCall FromLog(const sim::Call& call)
{
    return {call.kind, LoggedFields(call.kind), call.message, call.dwValue};
}

std::string Describe(const ExpectedCall& call)
{
    std::ostringstream os;
    os << KindName(call.kind);
    if (call.kind == sim::CallKind::PeekMessage)
    {
        if (call.uFields & kValue)
            os << "("
               << (call.dwValue == PM_NOREMOVE ? std::string("PM_NOREMOVE")
                                               : std::to_string(call.dwValue))
               << ")";
    }
    else if (call.kind == sim::CallKind::Sleep && (call.uFields & kValue))
    {
        os << "(" << call.dwValue << ")";
    }
    if (call.kind == sim::CallKind::GetTickCount && (call.uFields & kValue))
        os << " -> " << call.dwValue;
    if (call.uFields & kMessage)
    {
        if (call.message == 0)
            os << " -> none";
        else
            os << " -> 0x" << std::hex << call.message << std::dec;
    }
    return os.str();
}

bool Matches(const ExpectedCall& expected, const ExpectedCall& got)
{
    if (expected.kind != got.kind)
        return false;
    if ((expected.uFields & kValue) && expected.dwValue != got.dwValue)
        return false;
    if ((expected.uFields & kMessage) && expected.message != got.message)
        return false;
    return true;
}

// One line per run of calls that read alike, numbered from the run's first entry.
std::string ListCalls(const std::vector<ExpectedCall>& calls)
{
    std::ostringstream os;
    for (size_t i = 0; i < calls.size();)
    {
        std::string strCall = Describe(calls[i]);
        size_t nRun = 1;
        while (i + nRun < calls.size() && Describe(calls[i + nRun]) == strCall)
            ++nRun;
        os << "    " << i << ": " << strCall;
        if (nRun > 1)
            os << " x" << nRun;
        os << "\n";
        i += nRun;
    }
    if (calls.empty())
        os << "    (none)\n";
    return os.str();
}

} // namespace

testing::AssertionResult CallLogMatches(const char* pszCase, const ExpectedCall* pExpected,
                                        const std::vector<sim::Call>& log)
{
    std::vector<ExpectedCall> expected;
    for (; pExpected->kind != kEndOfCalls; ++pExpected)
        expected.push_back(*pExpected);
    std::vector<ExpectedCall> got;
    for (const sim::Call& call : log)
        got.push_back(FromLog(call));

    size_t nAt = 0;
    while (nAt < expected.size() && nAt < got.size() && Matches(expected[nAt], got[nAt]))
        ++nAt;
    if (nAt == expected.size() && nAt == got.size())
        return testing::AssertionSuccess();

    testing::AssertionResult result = testing::AssertionFailure();
    result << pszCase << ": entry " << nAt << ": expected "
           << (nAt < expected.size() ? Describe(expected[nAt]) : "the end") << ", got "
           << (nAt < got.size() ? Describe(got[nAt]) : "the end");
    if (nAt < log.size() && log[nAt].kind == sim::CallKind::BitBlt)
        result << " (" << log[nAt].x << "," << log[nAt].y << " " << log[nAt].cx << "x"
               << log[nAt].cy << ")";
    result << "\n  expected " << expected.size() << " calls:\n"
           << ListCalls(expected) << "  got " << got.size() << " calls:\n"
           << ListCalls(got);
    return result;
}

testing::AssertionResult CallLogMatches(const char* pszCase,
                                        const std::vector<ExpectedCall>& expected,
                                        const std::vector<sim::Call>& log)
{
    if (expected.empty() || expected.back().kind != kEndOfCalls)
        return testing::AssertionFailure() << pszCase << ": the expected calls have no end entry";
    return CallLogMatches(pszCase, expected.data(), log);
}

CCallSequence& CCallSequence::Then(const ExpectedCall* pCalls, size_t nTimes)
{
    m_calls.pop_back();
    for (size_t n = 0; n < nTimes; ++n)
    {
        for (const ExpectedCall* pCall = pCalls; pCall->kind != kEndOfCalls; ++pCall)
            m_calls.push_back(*pCall);
    }
    m_calls.push_back(EndOfCalls());
    return *this;
}

CCallSequence& CCallSequence::Then(const ExpectedCall& call, size_t nTimes)
{
    const ExpectedCall calls[] = {call, EndOfCalls()};
    return Then(calls, nTimes);
}

CCallSequence& CCallSequence::ThenIdleChecks(DWORD dwFrom, DWORD dwSleeps)
{
    for (DWORD n = 0; n < dwSleeps; ++n)
    {
        const ExpectedCall check[] = {TickRead(dwFrom + n), PeekSees(0), SleepFor(1), EndOfCalls()};
        Then(check);
    }
    return Then(TickRead(dwFrom + dwSleeps));
}
