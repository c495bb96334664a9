// Compares the stand-in's call log with an expected sequence and prints both on a mismatch.
#include "tests/native/call_sequence.h"

#include <algorithm>
#include <sstream>
#include <string>

namespace
{

// Entries listed on either side of the first difference between two logs.
const size_t kCallsAroundDifference = 8;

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
               << (call.dwValue == PM_REMOVE ? std::string("PM_REMOVE")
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

// Every field the stand-in logs: a copy with its devices and places, the other calls as above.
std::string DescribeLogged(const sim::Call& call)
{
    if (call.kind != sim::CallKind::BitBlt)
        return Describe(FromLog(call));
    std::ostringstream os;
    os << "BitBlt(" << call.hdcDest << " " << call.x << "," << call.y << " " << call.cx << "x"
       << call.cy << " from " << call.hdcSrc << " " << call.x1 << "," << call.y1 << ", rop 0x"
       << std::hex << call.dwRop << std::dec << ")";
    return os.str();
}

bool SameLogged(const sim::Call& a, const sim::Call& b)
{
    return a.kind == b.kind && a.hdcDest == b.hdcDest && a.x == b.x && a.y == b.y && a.cx == b.cx &&
           a.cy == b.cy && a.hdcSrc == b.hdcSrc && a.x1 == b.x1 && a.y1 == b.y1 &&
           a.dwRop == b.dwRop && a.message == b.message && a.dwValue == b.dwValue;
}

// One line per run of entries that read alike, numbered from the run's first entry; only the
// entries from nFrom up to nTo, the others counted.
std::string ListCalls(const std::vector<std::string>& lines, size_t nFrom, size_t nTo)
{
    std::ostringstream os;
    if (nFrom > 0)
        os << "    ... " << nFrom << " before\n";
    for (size_t i = nFrom; i < nTo;)
    {
        size_t nRun = 1;
        while (i + nRun < nTo && lines[i + nRun] == lines[i])
            ++nRun;
        os << "    " << i << ": " << lines[i];
        if (nRun > 1)
            os << " x" << nRun;
        os << "\n";
        i += nRun;
    }
    if (nTo < lines.size())
        os << "    ... " << lines.size() - nTo << " after\n";
    if (lines.empty())
        os << "    (none)\n";
    return os.str();
}

std::string ListCalls(const std::vector<ExpectedCall>& calls)
{
    std::vector<std::string> lines;
    for (const ExpectedCall& call : calls)
        lines.push_back(Describe(call));
    return ListCalls(lines, 0, lines.size());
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

testing::AssertionResult CallLogsAgree(const char* pszCase, const std::vector<sim::Call>& expected,
                                       const std::vector<sim::Call>& got)
{
    size_t nAt = 0;
    while (nAt < expected.size() && nAt < got.size() && SameLogged(expected[nAt], got[nAt]))
        ++nAt;
    if (nAt == expected.size() && nAt == got.size())
        return testing::AssertionSuccess();

    std::vector<std::string> expectedLines;
    for (const sim::Call& call : expected)
        expectedLines.push_back(DescribeLogged(call));
    std::vector<std::string> gotLines;
    for (const sim::Call& call : got)
        gotLines.push_back(DescribeLogged(call));
    // Both lists around the first difference: the whole of a log of a large grid would bury it.
    const size_t nFrom = nAt > kCallsAroundDifference ? nAt - kCallsAroundDifference : 0;
    const size_t nTo = nAt + kCallsAroundDifference + 1;
    testing::AssertionResult result = testing::AssertionFailure();
    result << pszCase << ": call " << nAt << ": expected "
           << (nAt < expected.size() ? expectedLines[nAt] : "the end") << ", got "
           << (nAt < got.size() ? gotLines[nAt] : "the end") << "\n  expected " << expected.size()
           << " calls:\n"
           << ListCalls(expectedLines, std::min(nFrom, expected.size()),
                        std::min(nTo, expected.size()))
           << "  got " << got.size() << " calls:\n"
           << ListCalls(gotLines, std::min(nFrom, got.size()), std::min(nTo, got.size()));
    return result;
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
        const ExpectedCall check[] = {TickRead(dwFrom + n), NothingWaiting(), SleepFor(1),
                                      EndOfCalls()};
        Then(check);
    }
    return Then(TickRead(dwFrom + dwSleeps));
}
