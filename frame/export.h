// What every exported function shares: its linkage and visibility, and the
// guard it holds for its whole run.
#ifndef VIREO_FRAME_EXPORT_H
#define VIREO_FRAME_EXPORT_H

#include <mutex>

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define VIREO_FP_GUARD_MXCSR 1
#else
#include <cfenv>
#endif

#include "frame/status.h"
#include "vireo32.h"

#define VIREO_EXPORT extern "C" __attribute__((visibility("default")))

namespace vireo {

// The module's one lock: the cache, the bindings of cached records, the
// fluid-class lists, the data set's location and the root finder's parameter
// block are shared state, so each export holds it for its whole run. Internal
// code never takes it again.
std::mutex& module_lock();

// Several correlations compute NaN or infinity on purpose (a power of a
// negative base, an overflowing exponential) and test for it afterwards. A host
// that has unmasked floating-point exceptions must not get a trap from that,
// nor find our flags in its status. The guard masks every exception for the
// export's run and gives the caller back its control and status state exactly.
class FloatingPointGuard {
public:
#if VIREO_FP_GUARD_MXCSR
    // On x86-64 the doubles are computed in SSE: MXCSR holds the masks and
    // the sticky flags. It is read once, on entry (reading it is the slow
    // part); the masks are set only when the caller had unmasked any; on exit
    // the caller's word is written back, which also drops every flag the run
    // raised.
    static constexpr unsigned kAllMasks = 0x1f80;
    FloatingPointGuard() : saved_(_mm_getcsr())
    {
        if ((saved_ & kAllMasks) != kAllMasks) _mm_setcsr(saved_ | kAllMasks);
    }
    ~FloatingPointGuard() { _mm_setcsr(saved_); }

private:
    unsigned saved_;
#else
    FloatingPointGuard() { std::feholdexcept(&saved_); }
    ~FloatingPointGuard() { std::fesetenv(&saved_); }

private:
    std::fenv_t saved_;
#endif
};

// Held by every export for its whole run.
class ExportGuard {
public:
    ExportGuard() : lock_(module_lock()) {}
    ExportGuard(const ExportGuard&) = delete;
    ExportGuard& operator=(const ExportGuard&) = delete;

private:
    FloatingPointGuard fp_;
    std::lock_guard<std::mutex> lock_;
};

// Runs body under the guard, with the calling thread's status cleared first;
// any exception inside gives fallback (and a not-available status).
// Inlined into each export (the body's closure is then never built).
template <class Result, class Body>
[[gnu::always_inline]] inline Result guarded(Result fallback, Body&& body) noexcept
{
    status_reset();
    try {
        ExportGuard guard;
        return body();
    } catch (...) {
        note_not_available(VIREO_REASON_INTERNAL, {});
        return fallback;
    }
}

template <class Body>
[[gnu::always_inline]] inline void guarded_void(Body&& body) noexcept
{
    status_reset();
    try {
        ExportGuard guard;
        body();
    } catch (...) {
        note_not_available(VIREO_REASON_INTERNAL, {});
    }
}

}  // namespace vireo

#endif
