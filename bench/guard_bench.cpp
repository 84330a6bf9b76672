// What every export pays before any property work: the floating-point guard
// and the module lock, uncontended, and the whole of a cheap export.
#include <benchmark/benchmark.h>

#include "frame/export.h"
#include "bench_support.h"
#include "vireo32.h"
#include "vireohost.h"

namespace {

void BM_FloatingPointGuard(benchmark::State& state)
{
    for (auto _ : state) {
        vireo::FloatingPointGuard guard;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FloatingPointGuard);

// The guard after the call left an inexact flag, as nearly every call does.
void BM_FloatingPointGuardRestoringFlags(benchmark::State& state)
{
    volatile double x = 1.0, y = 3.0;
    for (auto _ : state) {
        vireo::FloatingPointGuard guard;
        benchmark::DoNotOptimize(x / y);
    }
}
BENCHMARK(BM_FloatingPointGuardRestoringFlags);

void BM_ModuleLockUncontended(benchmark::State& state)
{
    for (auto _ : state) {
        std::lock_guard<std::mutex> lock(vireo::module_lock());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ModuleLockUncontended);

void BM_ExportGuard(benchmark::State& state)
{
    for (auto _ : state) {
        vireo::ExportGuard guard;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ExportGuard);

void BM_MolecularWeightByName(benchmark::State& state)
{
    vireo_bench::start_on_bundled_data_set();
    for (auto _ : state) benchmark::DoNotOptimize(lib_mw("Water"));
    Vireo32_Terminate();
}
BENCHMARK(BM_MolecularWeightByName);

}  // namespace
