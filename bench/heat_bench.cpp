// Cost of one call of the heat-capacity, heat-of-vaporization and
// surface-tension exports on the bundled data set.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "vireo32.h"
#include "vireohost.h"

namespace {

template <class Call>
void run(benchmark::State& state, Call call)
{
    vireo_bench::start_on_bundled_data_set();
    if (!(call() > 0.0)) state.SkipWithError("no value on the bundled data set");
    for (auto _ : state) benchmark::DoNotOptimize(call());
    Vireo32_Terminate();
}

void BM_CpPureGas(benchmark::State& state)
{
    run(state, [] { return lib_cp_for_phase("Methane", 300.0, 10.0, "gas"); });
}
BENCHMARK(BM_CpPureGas);

// The bundled "Natural Gas": seven members.
void BM_CpNaturalGas(benchmark::State& state)
{
    run(state, [] { return lib_cp_for_phase("Natural Gas", 300.0, 10.0, "gas"); });
}
BENCHMARK(BM_CpNaturalGas);

// Five members on a stream's composition: the stream form reloads the
// composition on every call.
void BM_CpFiveMemberStream(benchmark::State& state)
{
    vireo_bench::start_on_bundled_data_set();
    const char* ds = "heat-bench";
    char path[128];
    vh_mem_path(ds, path, sizeof path);
    vh_object_create(ds, "Five");
    vh_object_create(ds, "Five Composition");
    const char* members[] = {"Methane", "Ethane", "Propane", "Nitrogen", "Carbon dioxide"};
    const double fractions[] = {0.8, 0.08, 0.04, 0.05, 0.03};
    for (int i = 0; i < 5; ++i) vh_object_set_number(ds, "Five Composition", members[i], fractions[i]);
    vh_object_set_text(ds, "Five Composition", "fraction basis", "mole");
    vh_object_set_text(ds, "Five", "PRIMARY FLUID COMPONENT", "Methane");
    vh_object_set_text(ds, "Five", "composition object", "Five Composition");
    CdvStream* stream = vh_stream_open(path, "Five");
    auto call = [stream] { return lib_cp_for_stream(stream, 300.0, 10.0, "gas"); };
    if (!(call() > 0.0)) state.SkipWithError("no value for the five-member stream");
    for (auto _ : state) benchmark::DoNotOptimize(call());
    vh_stream_close(stream);
    vh_object_destroy(ds, "Five");
    vh_object_destroy(ds, "Five Composition");
    Vireo32_Terminate();
}
BENCHMARK(BM_CpFiveMemberStream);

void BM_Hvap(benchmark::State& state)
{
    run(state, [] { return lib_hvap("n-Hexane", 300.0, 1.0); });
}
BENCHMARK(BM_Hvap);

void BM_StForPhase(benchmark::State& state)
{
    run(state, [] { return lib_st_for_phase("n-Hexane", 300.0, 1.0, "liquid"); });
}
BENCHMARK(BM_StForPhase);

}  // namespace
