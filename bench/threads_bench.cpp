// Throughput against the number of calling threads: named pure calls, a
// data-set mixture and a stream with a composition of its own, each thread
// calling on its own (different streams to the same fluid for the stream
// case). Items per second at 1 to 8 threads; at 8 the figure should be close
// to eight times the one-thread figure.
#include <benchmark/benchmark.h>

#include <mutex>
#include <string>
#include <vector>

#include "bench_support.h"
#include "vireo32.h"
#include "vireohost.h"

namespace {

std::once_flag g_started;
std::vector<CdvStream*> g_streams;  // one five-member gas stream per thread

// The module and one stream per thread, made once for every benchmark of
// this file (the threads of a benchmark start together; the first one to get
// here sets things up).
void start_once()
{
    std::call_once(g_started, [] {
        vireo_bench::start_on_bundled_data_set();
        char path[128];
        vh_mem_path("bench-threads", path, sizeof path);
        const char* members[] = {"Methane", "Ethane", "Propane", "n-Butane", "Nitrogen"};
        const double fractions[] = {0.85, 0.06, 0.04, 0.02, 0.03};
        for (int t = 0; t < 16; ++t) {
            const std::string name = "Five " + std::to_string(t);
            const std::string comp = name + " composition";
            vh_object_create("bench-threads", name.c_str());
            vh_object_create("bench-threads", comp.c_str());
            for (int i = 0; i < 5; ++i) vh_object_set_number("bench-threads", comp.c_str(), members[i], fractions[i]);
            vh_object_set_text("bench-threads", name.c_str(), "PRIMARY FLUID COMPONENT", "Methane");
            vh_object_set_text("bench-threads", name.c_str(), "composition object", comp.c_str());
            g_streams.push_back(vh_stream_open(path, name.c_str()));
        }
        // Records and lists loaded before any thread is timed.
        lib_den_for_phase("Water", 300.0, 1.0, "liquid");
        lib_den_for_phase("Natural Gas", 300.0, 10.0, "gas");
        for (CdvStream* s : g_streams) lib_den_for_stream(s, 300.0, 10.0, "gas");
    });
}

void BM_Threads_NamedPureLiquidDensity(benchmark::State& state)
{
    start_once();
    for (auto _ : state) benchmark::DoNotOptimize(lib_den_for_phase("Water", 300.0, 1.0, "liquid"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Threads_NamedPureLiquidDensity)->ThreadRange(1, 8)->UseRealTime();

void BM_Threads_NamedPureGasViscosity(benchmark::State& state)
{
    start_once();
    for (auto _ : state) benchmark::DoNotOptimize(lib_vis_for_phase("Nitrogen", 300.0, 10.0, "gas"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Threads_NamedPureGasViscosity)->ThreadRange(1, 8)->UseRealTime();

void BM_Threads_MixtureGasDensity(benchmark::State& state)
{
    start_once();
    for (auto _ : state) benchmark::DoNotOptimize(lib_den_for_phase("Natural Gas", 300.0, 10.0, "gas"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Threads_MixtureGasDensity)->ThreadRange(1, 8)->UseRealTime();

void BM_Threads_StreamGasDensity(benchmark::State& state)
{
    start_once();
    CdvStream* stream = g_streams[static_cast<std::size_t>(state.thread_index()) % g_streams.size()];
    for (auto _ : state) benchmark::DoNotOptimize(lib_den_for_stream(stream, 300.0, 10.0, "gas"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Threads_StreamGasDensity)->ThreadRange(1, 8)->UseRealTime();

}  // namespace

namespace {

// The stream call on one thread as the host's change counts allow it: the
// binding reused on unchanged counts; a host without counts (the
// composition compared slot by slot on every call); a host that edits
// another slot of the stream before every call (counts moved, composition
// compared).
void BM_StreamReuse_UnchangedCounts(benchmark::State& state)
{
    start_once();
    for (auto _ : state) benchmark::DoNotOptimize(lib_den_for_stream(g_streams[0], 300.0, 10.0, "gas"));
}
BENCHMARK(BM_StreamReuse_UnchangedCounts);

void BM_StreamReuse_HostWithoutCounts(benchmark::State& state)
{
    start_once();
    vh_set_change_counts(0);
    for (auto _ : state) benchmark::DoNotOptimize(lib_den_for_stream(g_streams[0], 300.0, 10.0, "gas"));
    vh_set_change_counts(1);
}
BENCHMARK(BM_StreamReuse_HostWithoutCounts);

void BM_StreamReuse_OtherSlotEditedEachCall(benchmark::State& state)
{
    start_once();
    double T = 300.0;
    for (auto _ : state) {
        vh_object_set_number("bench-threads", "Five 0", "TEMPERATURE", T);
        T += 1e-9;
        benchmark::DoNotOptimize(lib_den_for_stream(g_streams[0], 300.0, 10.0, "gas"));
    }
}
BENCHMARK(BM_StreamReuse_OtherSlotEditedEachCall);

// The same stream read again on every call, as before bindings were kept:
// a new handle on every call, so no binding can be reused.
void BM_StreamReuse_NewHandleEachCall(benchmark::State& state)
{
    start_once();
    char path[128];
    vh_mem_path("bench-threads", path, sizeof path);
    for (auto _ : state) {
        CdvStream* s = vh_stream_open(path, "Five 0");
        benchmark::DoNotOptimize(lib_den_for_stream(s, 300.0, 10.0, "gas"));
        vh_stream_close(s);
    }
}
BENCHMARK(BM_StreamReuse_NewHandleEachCall);

}  // namespace

namespace {

// Nine streams in turn on one thread, more than the bindings a thread keeps:
// every call binds again (what every stream call cost before bindings were
// kept, plus the reading of what change detection needs).
void BM_StreamReuse_BindEveryCall(benchmark::State& state)
{
    start_once();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lib_den_for_stream(g_streams[i], 300.0, 10.0, "gas"));
        i = (i + 1) % 9;
    }
}
BENCHMARK(BM_StreamReuse_BindEveryCall);

}  // namespace
