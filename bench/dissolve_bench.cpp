// Native benchmarks of the transition with copies that do nothing, and of its parts alone: the
// list's removals, the records' allocation, the generator.
#include "dissolve/block_grid.h"
#include "dissolve/block_order_index.h"
#include "dissolve/dissolve_block.h"
#include "dissolve/dissolve_random.h"
#include "dissolve/dissolve_renderer.h"
#include "framework/ob_array.h"
#include "framework/object_pool.h"
#include "platform/sim/sim_control.h"
#include "tests/oracle/list_removal_reveal.h"
#include "tests/oracle/reference_steps.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{

INT CountBlocks(const benchmark::State& state)
{
    INT nBlockSize = static_cast<INT>(state.range(2));
    return CountBlocksCovering(static_cast<INT>(state.range(0)), nBlockSize) *
           CountBlocksCovering(static_cast<INT>(state.range(1)), nBlockSize);
}

// Nanoseconds per block, from the measured time of all iterations.
void ReportPerBlock(benchmark::State& state, std::chrono::nanoseconds elapsed)
{
    double dBlocks = static_cast<double>(state.iterations()) * CountBlocks(state);
    state.SetItemsProcessed(state.iterations() * CountBlocks(state));
    state.counters["ns_per_block"] = static_cast<double>(elapsed.count()) / dBlocks;
}

// Times one iteration's body into a running total.
class CIterationTimer
{
  public:
    explicit CIterationTimer(std::chrono::nanoseconds& total)
        : m_total(total), m_start(std::chrono::steady_clock::now())
    {
    }
    ~CIterationTimer()
    {
        m_total += std::chrono::steady_clock::now() - m_start;
    }

  private:
    std::chrono::nanoseconds& m_total;
    std::chrono::steady_clock::time_point m_start;
};

// The whole transition; null device contexts make every copy a no-op.
void BM_Transition(benchmark::State& state)
{
    sim::EnableLog(false);
    std::chrono::nanoseconds elapsed{0};
    for (auto _ : state)
    {
        CIterationTimer timer(elapsed);
        RunDissolveTransition(nullptr, nullptr, static_cast<INT>(state.range(0)),
                              static_cast<INT>(state.range(1)), 0, 0,
                              static_cast<INT>(state.range(2)), 0);
    }
    ReportPerBlock(state, elapsed);
}

// The same through the reference reveal, the list's own ordered removals.
void BM_TransitionByListRemoval(benchmark::State& state)
{
    sim::EnableLog(false);
    std::chrono::nanoseconds elapsed{0};
    for (auto _ : state)
    {
        CIterationTimer timer(elapsed);
        RunListRemovalReveal(nullptr, nullptr, static_cast<INT>(state.range(0)),
                             static_cast<INT>(state.range(1)), 0, 0,
                             static_cast<INT>(state.range(2)), 0);
    }
    ReportPerBlock(state, elapsed);
}

// The index's draws alone: N ranks found and taken.
void BM_IndexTake(benchmark::State& state)
{
    INT nBlocks = CountBlocks(state);
    std::chrono::nanoseconds elapsed{0};
    for (auto _ : state)
    {
        CIterationTimer timer(elapsed);
        CBlockOrderIndex index;
        if (!index.Create(nBlocks))
        {
            state.SkipWithError("no memory for the index");
            break;
        }
        SeedDissolveRandom(1);
        INT nSum = 0;
        while (index.GetCount() > 0)
            nSum += index.TakeAt(DrawBlockIndex(index.GetCount()));
        benchmark::DoNotOptimize(nSum);
    }
    ReportPerBlock(state, elapsed);
}

// The ordered removals alone: N draws, each removing one entry of an N-entry list.
void BM_ListRemoval(benchmark::State& state)
{
    INT nBlocks = CountBlocks(state);
    std::chrono::nanoseconds elapsed{0};
    for (auto _ : state)
    {
        CIterationTimer timer(elapsed);
        CObArray list;
        if (!list.SetSize(nBlocks))
        {
            state.SkipWithError("no memory for the list");
            break;
        }
        SeedDissolveRandom(1);
        for (INT nCount = nBlocks; nCount > 0; --nCount)
            RemoveListEntry(list, DrawBlockIndex(nCount), nCount);
        benchmark::DoNotOptimize(list.GetAt(0));
    }
    ReportPerBlock(state, elapsed);
}

// The records constructed from their pool and destroyed, as the grid and the reveal make them.
void BM_Records(benchmark::State& state)
{
    INT nBlocks = CountBlocks(state);
    CObArray list;
    if (!list.SetSize(nBlocks))
    {
        state.SkipWithError("no memory for the list");
        return;
    }
    std::chrono::nanoseconds elapsed{0};
    for (auto _ : state)
    {
        CIterationTimer timer(elapsed);
        CObjectPool pool(sizeof(CDissolveBlock), 4096);
        for (INT i = 0; i < nBlocks; ++i)
            list[i] = new (pool) CDissolveBlock(i, 0, i + 4, 4);
        for (INT i = 0; i < nBlocks; ++i)
            delete list[i];
    }
    ReportPerBlock(state, elapsed);
}

// The draws alone.
void BM_Draws(benchmark::State& state)
{
    INT nBlocks = CountBlocks(state);
    std::chrono::nanoseconds elapsed{0};
    for (auto _ : state)
    {
        CIterationTimer timer(elapsed);
        SeedDissolveRandom(1);
        INT nSum = 0;
        for (INT nCount = nBlocks; nCount > 0; --nCount)
            nSum += DrawBlockIndex(nCount);
        benchmark::DoNotOptimize(nSum);
    }
    ReportPerBlock(state, elapsed);
}

// width, height, block size
void Sizes(benchmark::internal::Benchmark* pBenchmark)
{
    pBenchmark->ArgNames({"w", "h", "b"});
    pBenchmark->Args({1920, 1080, 7})->Args({1920, 1080, 4});
    pBenchmark->Args({3840, 2160, 7})->Args({3840, 2160, 4});
    pBenchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Transition)->Apply(Sizes);
BENCHMARK(BM_TransitionByListRemoval)->Apply(Sizes);
BENCHMARK(BM_ListRemoval)->Apply(Sizes);
BENCHMARK(BM_IndexTake)->Apply(Sizes);
BENCHMARK(BM_Records)->Apply(Sizes);
BENCHMARK(BM_Draws)->Apply(Sizes);

} // namespace

BENCHMARK_MAIN();
