// Shared by the benchmarks: a fresh module on the bundled data set.
#ifndef VIREO_BENCH_SUPPORT_H
#define VIREO_BENCH_SUPPORT_H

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

}  // namespace vireo_bench

#endif
