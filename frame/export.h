// What every exported function shares: its linkage and visibility, and the
// guard it holds for its whole run.
#ifndef VIREO_FRAME_EXPORT_H
#define VIREO_FRAME_EXPORT_H

#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#define VIREO_FP_GUARD_MXCSR 1
#else
#include <cfenv>
#endif

#include "frame/call_scope.h"
#include "vireo32.h"

#define VIREO_EXPORT extern "C" __attribute__((visibility("default")))

namespace vireo {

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

// Held by every export for its whole run: the floating-point guard and the
// mark that the thread is inside an export (no lock: calls from different
// threads run side by side, see frame/call_scope.h).
class ExportGuard {
public:
    ExportGuard() = default;
    ExportGuard(const ExportGuard&) = delete;
    ExportGuard& operator=(const ExportGuard&) = delete;

private:
    FloatingPointGuard fp_;
    CallScope call_;
};

// Runs body under the guard; any exception inside gives fallback.
template <class Result, class Body>
Result guarded(Result fallback, Body&& body) noexcept
{
    try {
        ExportGuard guard;
        return body();
    } catch (...) {
        return fallback;
    }
}

template <class Body>
void guarded_void(Body&& body) noexcept
{
    try {
        ExportGuard guard;
        body();
    } catch (...) {
    }
}

}  // namespace vireo

#endif
