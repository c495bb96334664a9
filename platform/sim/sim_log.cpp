// The log of calls the core made to the stand-in; one process-wide log, for one test thread.
#include "platform/sim/sim_log.h"

namespace sim
{

namespace
{

std::vector<Call> g_calls;
bool g_bLogEnabled = true;

} // namespace

bool IsLogEnabled()
{
    return g_bLogEnabled;
}

void LogCall(const Call& call)
{
    g_calls.push_back(call);
}

void ClearLog()
{
    g_calls.clear();
}

void EnableLog(bool bEnable)
{
    g_bLogEnabled = bEnable;
}

const std::vector<Call>& GetLog()
{
    return g_calls;
}

std::vector<Call> GetLoggedCalls(CallKind kind)
{
    std::vector<Call> calls;
    for (const Call& call : g_calls)
    {
        if (call.kind == kind)
            calls.push_back(call);
    }
    return calls;
}

size_t CountLoggedCalls(CallKind kind)
{
    size_t nCount = 0;
    for (const Call& call : g_calls)
    {
        if (call.kind == kind)
            ++nCount;
    }
    return nCount;
}

} // namespace sim
