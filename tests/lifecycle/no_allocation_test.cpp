// A property call by name allocates nothing once its records are loaded: the
// correlations work in fixed storage local to the call, and the frame finds
// its records by a lookup. Counts every operator new of the process during
// repeated calls after a warm-up.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <new>

#include "vireo32.h"
#include "vireohost.h"

namespace {
std::atomic<long> g_news{0};
}

void* operator new(std::size_t n)
{
    ++g_news;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    ++g_news;
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

void calls()
{
    for (const char* fluid : {"Water", "Steam", "Toluene", "Nitrogen", "Air", "Natural Gas", "Aqueous Ethanol"})
        for (const char* phase : {"liquid", "gas"})
            for (double T : {280.0, 350.0, 500.0}) {
                lib_cond_for_phase(fluid, T, 2.0, phase);
                lib_cp_for_phase(fluid, T, 2.0, phase);
                lib_den_for_phase(fluid, T, 2.0, phase);
                lib_vis_for_phase(fluid, T, 2.0, phase);
                lib_st_for_phase(fluid, T, 2.0, phase);
                lib_z_for_phase(fluid, T, 2.0, phase);
                lib_sp_heat_ratio(fluid, T, 2.0);
                lib_hvap(fluid, T, 2.0);
                lib_lat(fluid, T, 2.0);
                lib_mw(fluid);
                double ts, ps;
                char word[128];
                lib_phas(fluid, T, 2.0, &ts, &ps, word);
            }
}

}  // namespace

int main()
{
    Vireo32_Initialize();
    lib_prop_init_set_pxprop_file_name("ZAK");
    calls();  // warm-up: records loaded, lists built, unit pairs cached
    const long before = g_news.load();
    if (before == 0) {
        std::printf("the allocation counter saw nothing: it is not in use\n");
        return 1;
    }
    for (int i = 0; i < 10; ++i) calls();
    const long news = g_news.load() - before;
    Vireo32_Terminate();
    std::printf("%ld allocations in %d calls by name after warm-up\n", news, 10 * 7 * 2 * 3 * 11);
    return news == 0 ? 0 : 1;
}
