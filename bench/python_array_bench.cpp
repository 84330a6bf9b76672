// The C++ side of the Python array-call comparison: the same 10⁶ export calls
// that vireo's Fluid.density(T_array, 1.0, phase) makes, looped in C++
// (python/bench/array_timing.py times the Python side).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_support.h"
#include "vireo32.h"

namespace {

constexpr int POINTS = 1'000'000;

std::vector<double> temperatures()
{
    std::vector<double> T(POINTS);
    for (int i = 0; i < POINTS; ++i) T[i] = 280.0 + 90.0 * i / (POINTS - 1);
    return T;
}

void open_library()
{
    vireo_bench::start_on_bundled_data_set();
}

void BM_DensityLoop_GivenPhase(benchmark::State& state)
{
    open_library();
    const std::vector<double> T = temperatures();
    std::vector<double> out(POINTS);
    for (auto _ : state) {
        for (int i = 0; i < POINTS; ++i) out[i] = lib_den_for_phase("Water", T[i], 1.0, "liquid");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * POINTS);
    Vireo32_Terminate();
}
BENCHMARK(BM_DensityLoop_GivenPhase)->Unit(benchmark::kMillisecond);

// The default phase: lib_phas at each state, then the property in that phase.
void BM_DensityLoop_PhaseFromLibPhas(benchmark::State& state)
{
    open_library();
    const std::vector<double> T = temperatures();
    std::vector<double> out(POINTS);
    for (auto _ : state) {
        for (int i = 0; i < POINTS; ++i) {
            char phase[128] = "";
            double tsat = 0.0;
            double psat = 0.0;
            if (!lib_phas("Water", T[i], 1.0, &tsat, &psat, phase)) phase[0] = '\0';
            out[i] = lib_den_for_phase("Water", T[i], 1.0, phase);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * POINTS);
    Vireo32_Terminate();
}
BENCHMARK(BM_DensityLoop_PhaseFromLibPhas)->Unit(benchmark::kMillisecond);

}  // namespace
