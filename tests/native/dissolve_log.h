// A log of copies as the module's reveal makes one, for the tests of what the preview host works
// out from it: every block of the grid copied whole, in a shuffled order, a batch a wait.
#pragma once

#include "host/recorder/copy_log.h"
#include "include/dissolve_plugin.h"

#include <algorithm>
#include <random>

// The waits come 16 ms apart; uSeed picks the order.
inline CopyLog DissolveLog(int nWidth, int nHeight, int nBlockSize, unsigned uSeed)
{
    CopyLog log;
    for (int y = 0; y < nHeight; y += nBlockSize)
        for (int x = 0; x < nWidth; x += nBlockSize)
            log.copies.push_back({x, y, nBlockSize, nBlockSize, x, y, true, 0, 0.0});
    std::mt19937 random(uSeed);
    std::shuffle(log.copies.begin(), log.copies.end(), random);
    const size_t nBatch = DISSOLVE_BLOCKS_PER_BATCH;
    for (size_t i = 0; i < log.copies.size(); ++i)
    {
        log.copies[i].nWait = static_cast<int>(i / nBatch);
        log.copies[i].dTimeMs = static_cast<double>(i / nBatch) * 16.0;
    }
    log.waits.resize((log.copies.size() + nBatch - 1) / nBatch);
    return log;
}
