// Vireo32_Terminate gives back everything the library allocated: a second
// initialise–work–terminate cycle ends with exactly the bytes live that the
// first one ended with (the first cycle warms the host's own caches: the
// parsed data set, the units system).
#include <cstdio>
#include <initializer_list>

#if defined(__SANITIZE_ADDRESS__)
#include <cstddef>
// From the AddressSanitizer runtime, which owns the heap in such a build.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "support/memory_stream.h"
#include "vireo32.h"
#include "vireohost.h"

namespace {

// Bytes the process has allocated and not freed.
long long live_bytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
#endif
}

}  // namespace

namespace {

void work()
{
    const vireo_test::MemoryStream memoryStream("leaks", "stream", "Ethanol", {{"Ethanol", 0.5}, {"Water", 0.5}},
                                                nullptr);
    CdvStream* stream = memoryStream.get();
    const char* fluids[] = {"Water", "Steam", "Toluene", "Air", "Natural Gas", "Aqueous Ethanol", "Nothing"};
    for (const char* f : fluids)
        for (const char* phase : {"liquid", "gas"}) {
            lib_cond_for_phase(f, 300, 1, phase);
            lib_cp_for_phase(f, 300, 1, phase);
            lib_den_for_phase(f, 300, 1, phase);
            lib_vis_for_phase(f, 300, 1, phase);
            lib_st_for_phase(f, 300, 1, phase);
            lib_z_for_phase(f, 300, 1, phase);
            lib_hvap(f, 300, 1);
            char word[128], a[128], b[128];
            double ts, ps;
            lib_phas(f, 300, 1, &ts, &ps, word);
            lib_util_get_in_out_phase(f, 300, 1, 400, 1, word, a, b);
            lib_util_is_sat(f, 300, 1, &ts, &ps);
            lib_comp_is_zak_util(f);
            lib_cond_for_stream(stream, 300, 1, phase);
            lib_vis_for_stream(stream, 300, 1, phase);
        }
}

void cycle()
{
    Vireo32_Initialize();
    lib_prop_init_set_pxprop_file_name("ZAK");
    work();
    Vireo32_Terminate();
}

}  // namespace

int main()
{
    cycle();
    std::printf("first cycle done\n");
    const long long afterFirst = live_bytes();
    cycle();
    const long long afterSecond = live_bytes();
    std::printf("live bytes after the first cycle %lld, after the second %lld\n", afterFirst, afterSecond);
    if (afterSecond != afterFirst) {
        std::printf("the second cycle left %lld bytes behind\n", afterSecond - afterFirst);
        return 1;
    }
    return 0;
}
