// The writing's progress lines.
#include "host/shell/write_progress.h"

#include "host/common/host_output.h"

#include <string>

namespace
{

// Progress on standard error once the writing has taken longer than this, and then as often.
const double kProgressIntervalMs = 2000.0;

} // namespace

CWriteProgress::CWriteProgress(const char* pszWhat)
    : m_pszWhat(pszWhat), m_dNextMs(kProgressIntervalMs)
{
}

void CWriteProgress::Report(size_t nDone, size_t nCount)
{
    const double dNowMs = m_stopwatch.ElapsedMs();
    if (dNowMs < m_dNextMs || nDone == nCount)
        return;
    m_dNextMs = dNowMs + kProgressIntervalMs;
    PrintError(std::string("writing the ") + m_pszWhat + ": " + std::to_string(nDone) + " of " +
               std::to_string(nCount) + " frames after " +
               std::to_string(static_cast<int>(dNowMs / 1000.0)) + " s");
}

double CWriteProgress::ElapsedS() const
{
    return m_stopwatch.ElapsedMs() / 1000.0;
}
