// Every export over a fuzzed data set: arbitrary compositions, cycles,
// over-full mixtures, long texts, slots of the wrong kind, constants and
// fractions that are not finite. The oracle: no export hands the host a
// number that is not finite (fuzz_support.h).
#include <vector>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vireo_fuzz;
    static const bool init = [] {
        vh_set_message_sink(quiet_sink, nullptr);
        vh_settings_set("Registry", "SystemCacheDir", scratch_dir().c_str());
        return true;
    }();
    (void)init;
    write_file(scratch_dir() + "/pxprop.toml", data, size);
    vh_dataset_forget_all();
    Vireo32_Initialize();
    lib_prop_init_set_pxprop_file_name("ZAK");
    char path[256];
    lib_prop_init_get_pxprop_file_name(path);
    const int n = vh_dataset_object_count(path);
    static const double states[][2] = {{300, 1}, {550, 40}, {90, 0.01}};
    for (int i = 0; i < n && i < 12; ++i) {
        char name[256];
        if (!vh_dataset_object_name(path, i, name, sizeof name)) continue;
        for (const auto& s : states) {
            call_every_export(name, s[0], s[1], "liquid");
            call_every_export(name, s[0], s[1], "gas");
        }
    }
    Vireo32_Terminate();
    return 0;
}
