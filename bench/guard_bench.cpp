// What every export pays before any property work: the floating-point guard
// and the inside-an-export mark, and the whole of a cheap export.
#include <benchmark/benchmark.h>

#include "correlations/molecular_weight.h"
#include "frame/entry.h"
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

void BM_CallScope(benchmark::State& state)
{
    for (auto _ : state) {
        vireo::CallScope scope(vireo::t_context);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CallScope);

void BM_ExportGuard(benchmark::State& state)
{
    for (auto _ : state) {
        vireo::ExportGuard guard(vireo::t_context);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ExportGuard);


// The guard's cost where it matters: inside a call, beside real work (the
// named frame and the molecular weight of lib_mw), with and without the
// floating-point guard. Their difference is what the guard adds to a call.
template <bool withFloatingPointGuard>
double molecular_weight_call(const char* name)
{
    vireo::CallScope scope(vireo::t_context);
    if constexpr (withFloatingPointGuard) {
        vireo::FloatingPointGuard fp;
        CdvPropertyObject* r = vireo::named_record(name);
        return r ? vireo::record_mw(*r) : vireo::NOT_AVAILABLE;
    } else {
        CdvPropertyObject* r = vireo::named_record(name);
        return r ? vireo::record_mw(*r) : vireo::NOT_AVAILABLE;
    }
}

template <bool withFloatingPointGuard>
void BM_CallWork(benchmark::State& state)
{
    vireo_bench::start_on_bundled_data_set();
    for (auto _ : state) benchmark::DoNotOptimize(molecular_weight_call<withFloatingPointGuard>("Water"));
    Vireo32_Terminate();
}
BENCHMARK_TEMPLATE(BM_CallWork, false)->Name("BM_CallWork/without_floating_point_guard");
BENCHMARK_TEMPLATE(BM_CallWork, true)->Name("BM_CallWork/with_floating_point_guard");

void BM_MolecularWeightByName(benchmark::State& state)
{
    vireo_bench::start_on_bundled_data_set();
    for (auto _ : state) benchmark::DoNotOptimize(lib_mw("Water"));
    Vireo32_Terminate();
}
BENCHMARK(BM_MolecularWeightByName);

}  // namespace
