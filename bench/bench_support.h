// Shared by the benchmarks: a fresh module on the bundled data set.
#ifndef VIREO_BENCH_SUPPORT_H
#define VIREO_BENCH_SUPPORT_H

#include <stdlib.h>

#include <fstream>
#include <string>

#include "vireo32.h"
#include "vireohost.h"

namespace vireo_bench {

// Terminates any module, drops settings overrides and parsed data sets, and
// starts a module located on the bundled data set (no settings: the bundled one).
inline void start_on_bundled_data_set()
{
    Vireo32_Terminate();
    vh_settings_reload();
    vh_dataset_forget_all();
    Vireo32_Initialize();
    lib_prop_init_set_pxprop_file_name("ZAK");
}

// A data set of the bundled components with two gas mixtures more: five
// members and twenty-five (the most a mixture holds), written to a temporary
// directory that the module is located on.
inline constexpr const char* FIVE_MEMBER_MIXTURE = "Bench Five";
inline constexpr const char* MANY_MEMBER_MIXTURE = "Bench Twenty-Five";
inline constexpr int FIVE_MEMBER_COUNT = 5;
inline constexpr const char* FIVE_MEMBERS[FIVE_MEMBER_COUNT] = {"Methane", "Ethane", "Propane", "n-Butane",
                                                                "Nitrogen"};
inline constexpr double FIVE_FRACTIONS[FIVE_MEMBER_COUNT] = {0.85, 0.06, 0.04, 0.02, 0.03};
inline constexpr const char* MANY_MEMBERS[] = {
    "Methane",       "Ethane",          "Propane",          "n-Butane",       "Isobutane",
    "n-Pentane",     "Isopentane",      "n-Hexane",         "Ethylene",       "Propylene",
    "1-Butene",      "1,3-Butadiene",   "Acetylene",        "Nitrogen",       "Oxygen",
    "Argon",         "Hydrogen",        "Helium",           "Carbon monoxide", "Carbon dioxide",
    "Hydrogen sulfide", "Sulfur dioxide", "Ammonia",        "Chlorine",       "Hydrogen chloride"};

inline std::string& mixtures_directory()
{
    static std::string dir;
    return dir;
}

inline void start_on_mixtures_data_set()
{
    std::string& dir = mixtures_directory();
    if (dir.empty()) {
        char bundled[512];
        char pattern[] = "/tmp/vireo-bench-XXXXXX";
        if (!vh_bundled_data_dir(bundled, sizeof bundled) || !mkdtemp(pattern)) return;
        dir = pattern;
        std::ifstream in(std::string(bundled) + "/size/pxprop.toml", std::ios::binary);
        std::ofstream out(dir + "/pxprop.toml", std::ios::binary);
        out << in.rdbuf();
        out << "\n[\"" << FIVE_MEMBER_MIXTURE << "\"]\n\"composition object\" = \"Bench Five Composition\"\n";
        out << "\n[\"Bench Five Composition\"]\n";
        for (int i = 0; i < FIVE_MEMBER_COUNT; ++i) out << '"' << FIVE_MEMBERS[i] << "\" = " << FIVE_FRACTIONS[i] << '\n';
        out << "\n[\"" << MANY_MEMBER_MIXTURE << "\"]\n\"composition object\" = \"Bench Many Composition\"\n";
        out << "\n[\"Bench Many Composition\"]\n";
        for (const char* member : MANY_MEMBERS) out << '"' << member << "\" = 0.04\n";
    }
    Vireo32_Terminate();
    vh_settings_reload();
    vh_dataset_forget_all();
    vh_settings_set("Registry", "SystemCacheDir", dir.c_str());
    Vireo32_Initialize();
    lib_prop_init_set_pxprop_file_name("ZAK");
}

// Drops the settings override (the directory stays until the program ends).
inline void leave_mixtures_data_set()
{
    vh_settings_reload();
    vh_dataset_forget_all();
}

}  // namespace vireo_bench

#endif
