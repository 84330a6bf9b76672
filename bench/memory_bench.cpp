// Resident memory over 10^6 mixed calls after warm-up: the library allocates
// nothing per call, so the figure stays flat.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>

#include "bench_support.h"
#include "vireo32.h"
#include "vireohost.h"

namespace {

long resident_kib()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double mixed_call(int i)
{
    static const char* fluids[] = {"Water", "Toluene", "Nitrogen", "Air", "Natural Gas", "Aqueous Ethanol"};
    const char* f = fluids[i % 6];
    const char* phase = (i / 6) % 2 ? "gas" : "liquid";
    const double T = 280 + (i % 50);
    switch ((i / 12) % 6) {
    case 0: return lib_cond_for_phase(f, T, 1, phase);
    case 1: return lib_cp_for_phase(f, T, 1, phase);
    case 2: return lib_den_for_phase(f, T, 1, phase);
    case 3: return lib_vis_for_phase(f, T, 1, phase);
    case 4: return lib_st_for_phase(f, T, 1, phase);
    default: return lib_z_for_phase(f, T, 1, phase);
    }
}

void BM_ResidentMemoryOverAMillionCalls(benchmark::State& state)
{
    vireo_bench::start_on_bundled_data_set();
    for (int i = 0; i < 10000; ++i) benchmark::DoNotOptimize(mixed_call(i));
    const long before = resident_kib();
    for (auto _ : state)
        for (int i = 0; i < 1000000; ++i) benchmark::DoNotOptimize(mixed_call(i));
    const long after = resident_kib();
    state.counters["rss_before_kib"] = static_cast<double>(before);
    state.counters["rss_growth_kib"] = static_cast<double>(after - before);
    Vireo32_Terminate();
}
BENCHMARK(BM_ResidentMemoryOverAMillionCalls)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
