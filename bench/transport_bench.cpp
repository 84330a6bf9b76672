// Time per call of the conductivity and viscosity exports by fluid name, on
// the bundled data set: a pure liquid, a pure gas and a gas mixture.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "vireo32.h"
#include "vireohost.h"

namespace {

using PhaseExport = double (*)(const char* name, double T, double P, const char* phase);

void by_name(benchmark::State& state, PhaseExport property, const char* name, double T, double P,
             const char* phase)
{
    vireo_bench::start_on_bundled_data_set();
    if (!(property(name, T, P, phase) > 0.0)) {
        state.SkipWithError("property not available on the bundled data set");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(property(name, T, P, phase));
    Vireo32_Terminate();
}

}  // namespace

BENCHMARK_CAPTURE(by_name, cond_pure_liquid_toluene, lib_cond_for_phase, "Toluene", 300.0, 5.0, "liquid");
BENCHMARK_CAPTURE(by_name, cond_pure_gas_nitrogen, lib_cond_for_phase, "Nitrogen", 300.0, 10.0, "gas");
BENCHMARK_CAPTURE(by_name, cond_gas_mixture_natural_gas, lib_cond_for_phase, "Natural Gas", 300.0, 10.0, "gas");
BENCHMARK_CAPTURE(by_name, vis_pure_liquid_toluene, lib_vis_for_phase, "Toluene", 300.0, 5.0, "liquid");
BENCHMARK_CAPTURE(by_name, vis_pure_gas_nitrogen, lib_vis_for_phase, "Nitrogen", 300.0, 10.0, "gas");
BENCHMARK_CAPTURE(by_name, vis_gas_mixture_natural_gas, lib_vis_for_phase, "Natural Gas", 300.0, 10.0, "gas");
