// How far a long writing of the GIF or the frames has gone, on standard error.
#pragma once

#include "host/common/stopwatch.h"

#include <cstddef>

// Says nothing while the writing takes less than two seconds, then every two seconds.
class CWriteProgress
{
  public:
    explicit CWriteProgress(const char* pszWhat);
    void Report(size_t nDone, size_t nCount);
    double ElapsedS() const;

  private:
    CStopwatch m_stopwatch;
    const char* m_pszWhat;
    double m_dNextMs;
};
