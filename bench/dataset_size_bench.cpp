// The bundled data set's size and the cost of a call: the same named call,
// and the time from Vireo32_Initialize to the first value, on the bundled
// data set (231 components) and on a copy cut down to its first 67
// components (the classes, utilities and mixtures kept), each with every
// component's record in the cache.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "bench_support.h"
#include "vireo32.h"
#include "vireohost.h"

namespace {

constexpr int ORIGINAL_COMPONENTS = 67;

struct Table {
    std::string name;
    std::vector<std::string> lines;
};

// The data set's tables in file order (a table starts at a line "[...]").
std::vector<Table> read_tables(const std::string& path, std::vector<std::string>* header)
{
    std::ifstream in(path);
    std::vector<Table> tables;
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() > 3 && line.front() == '[' && line.back() == ']') {
            tables.push_back({line.substr(2, line.size() - 4), {line}});
        } else if (tables.empty()) {
            header->push_back(line);
        } else {
            tables.back().lines.push_back(line);
        }
    }
    return tables;
}

// The key of a line `"key" = value`.
std::string line_key(const std::string& line)
{
    const auto end = line.find("\" = ");
    return line.size() > 1 && line[0] == '"' && end != std::string::npos ? line.substr(1, end - 1) : "";
}

struct DataSet {
    std::string dir;                      // SystemCacheDir of the data set
    std::vector<std::string> components;  // its real components
};

// The bundled data set (keep = 0) or a copy of it with only its first `keep`
// components, written under /tmp.
DataSet make_data_set(int keep)
{
    const std::string bundled_dir = VIREO_BUNDLED_DATA_DIR;
    std::vector<std::string> header;
    std::vector<Table> tables = read_tables(bundled_dir + "/pxprop.toml", &header);
    std::vector<std::string> all;
    for (const Table& t : tables)
        if (t.name == "_comp_map_to_zak_")
            for (const std::string& l : t.lines)
                if (!line_key(l).empty()) all.push_back(line_key(l));
    DataSet ds;
    if (keep <= 0 || keep >= static_cast<int>(all.size())) {
        ds.dir = bundled_dir;
        ds.components = all;
        return ds;
    }
    const std::set<std::string> dropped(all.begin() + keep, all.end());
    ds.components.assign(all.begin(), all.begin() + keep);
    ds.dir = (std::filesystem::temp_directory_path() / ("vireo-bench-dataset-" + std::to_string(keep))).string();
    std::filesystem::create_directories(ds.dir);
    std::ofstream out(ds.dir + "/pxprop.toml");
    for (const std::string& l : header) out << l << '\n';
    for (const Table& t : tables) {
        if (dropped.count(t.name)) continue;
        for (const std::string& l : t.lines)
            if (t.name != "_comp_map_to_zak_" || !dropped.count(line_key(l))) out << l << '\n';
    }
    return ds;
}

const DataSet& data_set(int components)
{
    static const DataSet original = make_data_set(ORIGINAL_COMPONENTS);
    static const DataSet bundled = make_data_set(0);
    return components == ORIGINAL_COMPONENTS ? original : bundled;
}

void start_on(const DataSet& ds)
{
    Vireo32_Terminate();
    vh_settings_reload();
    vh_dataset_forget_all();
    vh_settings_set("Registry", "SystemCacheDir", ds.dir.c_str());
    Vireo32_Initialize();
    lib_prop_init_set_pxprop_file_name("ZAK");
}

// One named call (a pure liquid's density) with every component cached.
void named_call_with_all_cached(benchmark::State& state)
{
    const DataSet& ds = data_set(static_cast<int>(state.range(0)));
    start_on(ds);
    for (const std::string& name : ds.components) lib_mw(name.c_str());
    if (!(lib_den_for_phase("Toluene", 300.0, 5.0, "liquid") > 0.0)) {
        state.SkipWithError("no toluene density");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(lib_den_for_phase("Toluene", 300.0, 5.0, "liquid"));
    state.counters["components"] = static_cast<double>(ds.components.size());
    Vireo32_Terminate();
    vh_settings_reload();
}

// Vireo32_Initialize on a data set not yet read, to the first value.
void initialize_to_first_value(benchmark::State& state)
{
    const DataSet& ds = data_set(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Vireo32_Terminate();
        vh_settings_reload();
        vh_dataset_forget_all();
        vh_settings_set("Registry", "SystemCacheDir", ds.dir.c_str());
        state.ResumeTiming();
        Vireo32_Initialize();
        lib_prop_init_set_pxprop_file_name("ZAK");
        benchmark::DoNotOptimize(lib_den_for_phase("Water", 300.0, 1.0, "liquid"));
    }
    state.counters["components"] = static_cast<double>(ds.components.size());
    Vireo32_Terminate();
    vh_settings_reload();
}

}  // namespace

BENCHMARK(named_call_with_all_cached)->Arg(ORIGINAL_COMPONENTS)->Arg(231);
BENCHMARK(initialize_to_first_value)->Arg(ORIGINAL_COMPONENTS)->Arg(231)->Unit(benchmark::kMillisecond);
