// A conversion whose pair is cached allocates nothing: correlations convert
// on every property call and allocate nothing themselves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "host_services.h"

namespace {
thread_local long g_allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(UnitsAllocation, CachedPairsAllocateNothing) {
    const char* pairs[][2] = {{"W/M/DEG K", "CAL/CM/S/DEG K"}, {"ATM", "BAR"}, {"KJ/KG", "CAL/G"}, {"XYZ", "ATM"}};
    double in = 2.0, out = 0.0;
    char buffer[128] = "";
    for (auto& p : pairs) units_adjust(p[0], p[1], &in, &out, buffer, "", "b");  // first use fills the cache
    const long before = g_allocations;
    for (int i = 0; i < 100; ++i)
        for (auto& p : pairs) units_adjust(p[0], p[1], &in, &out, buffer, "", "b");
    EXPECT_EQ(g_allocations, before);
    units_adjust("FT", "IN", &in, &out, buffer, "", "b");  // a new pair: the count does see the library
    EXPECT_GT(g_allocations, before);
}

}  // namespace
