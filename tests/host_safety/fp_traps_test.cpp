// A host that unmasks floating-point exceptions survives every export on
// states that compute NaN and infinity inside, gets the same results as with
// the exceptions masked, and finds its trap mask and sticky flags as it left
// them. A host that rounds otherwise than to nearest, or flushes subnormals
// to zero, gets the same digits too and finds its mode as it left it.
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "support/export_tables.h"
#include "support/memory_stream.h"
#include "vireo32.h"
#include "vireohost.h"

namespace {

struct Call {
    std::string label;
    std::function<double()> run;
};

// The int result and two outputs of an export in one number, added in
// round-to-nearest whatever the caller's mode (the sum is the test's, not the
// library's).
double combined(int result, double a, double b)
{
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    volatile double sum = result;  // volatile: the compiler may not move the sum across fesetround
    sum = sum + a;
    sum = sum + b;
    std::fesetround(mode);
    return sum;
}

std::vector<Call> calls(CdvStream* stream)
{
    std::vector<Call> c;
    // Liquid far above Tc (powers of negative bases), gas at a reduced
    // temperature where Reichenberg's exponentials overflow, states at 0 K and
    // 0 atm (divisions by zero), surface tension above its Ts, a mixture.
    const struct { const char* fluid; double T, P; } states[] = {
        {"Water", 900, 1},  {"Toluene", 800, 50}, {"Methane", 60, 1},  {"Nitrogen", 40, 0.5},
        {"Water", 0, 0},    {"Toluene", 300, 0},  {"Air", 0, 1},       {"Natural Gas", 100, 80},
        {"Aqueous Ethanol", 700, 1}, {"Solid", 300, 1}, {"Steam", 1e-300, 1e300},
    };
    for (const auto& s : states)
        for (const char* phase : {"liquid", "gas"}) {
            const std::string at = std::string(s.fluid) + " " + phase + " " + std::to_string(s.T);
            const char* f = s.fluid;
            const double T = s.T, P = s.P;
            for (const auto& e : vireo_test::NAMED_PHASE_EXPORTS)
                c.push_back({std::string(e.label) + " " + at, [=] { return e.f(f, T, P, phase); }});
            for (const auto& e : vireo_test::STREAM_PHASE_EXPORTS)
                c.push_back({std::string(e.label) + " stream " + at, [=] { return e.f(stream, T, P, phase); }});
        }
    for (const auto& s : states) {
        const char* f = s.fluid;
        const double T = s.T, P = s.P;
        const std::string at = std::string(f) + " " + std::to_string(T);
        for (const auto& e : vireo_test::NAMED_STATE_EXPORTS)
            c.push_back({std::string(e.label) + " " + at, [=] { return e.f(f, T, P); }});
        c.push_back({"mw " + at, [=] { return lib_mw(f); }});
        c.push_back({"phas " + at, [=] {
                         double ts = 0, ps = 0;
                         char word[128];
                         const int r = lib_phas(f, T, P, &ts, &ps, word);
                         return combined(r, ts, ps);
                     }});
        c.push_back({"is_sat " + at, [=] {
                         double ts = 0, ps = 0;
                         const int r = lib_util_is_sat(f, T, P, &ts, &ps);
                         return combined(r, ts, ps);
                     }});
        c.push_back({"in_out " + at, [=] {
                         char a[128], b[128], d[128];
                         return static_cast<double>(lib_util_get_in_out_phase(f, T, P, T + 50, P, a, b, d));
                     }});
    }
    c.push_back({"mw stream", [=] { return lib_mw_for_stream(stream); }});
    c.push_back({"cubic NaN", [] { return lib_math_solve_cubic(NAN, 1, 1); }});
    c.push_back({"cubic overflow", [] { return lib_math_solve_cubic(1e308, -1e308, 1e308); }});
    c.push_back({"cubic three roots", [] { return lib_math_solve_cubic(-6, 11, -6); }});
    return c;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void quiet(const char*, void*) {}

}  // namespace

int main()
{
    vh_set_message_sink(quiet, nullptr);
    Vireo32_Initialize();
    lib_prop_init_set_pxprop_file_name("ZAK");
    std::optional<vireo_test::MemoryStream> memoryStream;
    memoryStream.emplace("fp", "stream", "Ethanol", vireo_test::MemoryStream::Members{{"Ethanol", 0.3}, {"Water", 0.7}},
                         "mass");
    CdvStream* stream = memoryStream->get();

    const std::vector<Call> all = calls(stream);
    for (const Call& c : all) c.run();  // warm-up
    std::vector<double> masked;
    for (const Call& c : all) masked.push_back(c.run());

    int passed = 0, failed = 0;
    // Runs every call in the host's floating-point environment set by enter
    // (and taken down by leave); each must give the round-to-nearest, masked
    // result and leave the environment as check finds it.
    const auto in_host_environment = [&](const char* environment, const std::function<void()>& enter,
                                         const std::function<bool()>& check, const std::function<void()>& leave) {
        enter();
        for (std::size_t i = 0; i < all.size(); ++i) {
            const double value = all[i].run();
            const bool ok = same_bits(value, masked[i]) && check();
            if (ok) {
                ++passed;
                continue;
            }
            ++failed;
            leave();
            std::printf("FAILED %s (%s): %.17g, %.17g in the default environment; mask %#x, flags %#x, "
                        "rounding %#x\n",
                        all[i].label.c_str(), environment, value, masked[i], fegetexcept(),
                        std::fetestexcept(FE_ALL_EXCEPT), fegetround());
            enter();
        }
        leave();
    };

    const int traps = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
    in_host_environment(
        "traps on",
        [&] {
            std::feclearexcept(FE_ALL_EXCEPT);
            feenableexcept(traps);
            std::feraiseexcept(FE_INEXACT);  // a flag of the host's own, which must survive
        },
        [&] { return fegetexcept() == traps && std::fetestexcept(FE_ALL_EXCEPT) == FE_INEXACT; },
        [&] { fedisableexcept(traps); });

    for (const auto& [name, mode] : {std::pair{"rounding down", FE_DOWNWARD}, std::pair{"rounding up", FE_UPWARD},
                                     std::pair{"rounding toward zero", FE_TOWARDZERO}})
        in_host_environment(
            name, [mode = mode] { std::fesetround(mode); }, [mode = mode] { return fegetround() == mode; },
            [] { std::fesetround(FE_TONEAREST); });

#if defined(__x86_64__)
    // Code built for fast maths sets flush-to-zero and denormals-are-zero.
    constexpr unsigned kFlushToZero = 0x8000, kDenormalsAreZero = 0x0040;
    in_host_environment(
        "flush to zero, denormals are zero",
        [] { _mm_setcsr(_mm_getcsr() | kFlushToZero | kDenormalsAreZero); },
        [] {
            const unsigned both = kFlushToZero | kDenormalsAreZero;
            return (_mm_getcsr() & both) == both;
        },
        [] { _mm_setcsr(_mm_getcsr() & ~(kFlushToZero | kDenormalsAreZero)); });
#endif

    memoryStream.reset();
    Vireo32_Terminate();
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
