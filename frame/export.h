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

#include "frame/status.h"
#include "frame/call_scope.h"
#include "host_services.h"
#include "vireo32.h"

#define VIREO_EXPORT extern "C" __attribute__((visibility("default")))

namespace vireo {

// Several correlations compute NaN or infinity on purpose (a power of a
// negative base, an overflowing exponential) and test for it afterwards. A host
// that has unmasked floating-point exceptions must not get a trap from that,
// nor find our flags in its status; and a host that rounds otherwise than to
// nearest (or flushes subnormals to zero, as code built for fast maths does)
// must get the same digits as every other. The guard runs the export with
// every exception masked, rounding to nearest and subnormals kept, and gives
// the caller back its control and status state exactly.
class FloatingPointGuard {
public:
#if VIREO_FP_GUARD_MXCSR
    // On x86-64 the doubles are computed in SSE: MXCSR holds the masks, the
    // rounding control, flush-to-zero, denormals-are-zero and the sticky
    // flags. It is read once, on entry (reading it is the slow part); it is
    // written only when the caller's control bits differ from the export's;
    // on exit the caller's word is written back, which also drops every flag
    // the run raised.
    static constexpr unsigned kAllMasks = 0x1f80;
    static constexpr unsigned kRoundingControl = 0x6000;
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    static constexpr unsigned kControl = kAllMasks | kRoundingControl | kFlushToZero | kDenormalsAreZero;
    FloatingPointGuard() : saved_(_mm_getcsr())
    {
        // Masks all set, rounding control 00 (to nearest), FTZ and DAZ clear.
        if ((saved_ & kControl) != kAllMasks) _mm_setcsr((saved_ & ~kControl) | kAllMasks);
    }
    ~FloatingPointGuard() { _mm_setcsr(saved_); }

private:
    unsigned saved_;
#else
    FloatingPointGuard()
    {
        std::feholdexcept(&saved_);
        std::fesetround(FE_TONEAREST);
    }
    ~FloatingPointGuard() { std::fesetenv(&saved_); }

private:
    std::fenv_t saved_;
#endif
};

// Held by every export for its whole run: the floating-point guard and the
// mark that the thread is inside an export (no lock: calls from different
// threads run side by side, see frame/call_scope.h), which also holds the
// messages the export prints. The floating-point state is given back first:
// the held messages go to the host's sink after it, as from the caller.
class ExportGuard {
public:
    explicit ExportGuard(ThreadContext& context) : call_(context) {}
    ExportGuard(const ExportGuard&) = delete;
    ExportGuard& operator=(const ExportGuard&) = delete;

private:
    CallScope call_;
    FloatingPointGuard fp_;
};

// Runs body(context) under the guard, context being the calling thread's
// (frame/thread_context.h), with its status cleared first; any exception
// inside gives fallback (and a not-available status). Inlined into each
// export (the body's closure is then never built).
template <class Result, class Body>
[[gnu::always_inline]] inline Result guarded_in_context(Result fallback, Body&& body) noexcept
{
    ThreadContext& context = this_thread_context();
    context.status = StatusHead{0, 0, 0};
    try {
        ExportGuard guard(context);
        return body(context);
    } catch (...) {
        note_not_available(VIREO_REASON_INTERNAL, {});
        return fallback;
    }
}

// The same for a body that does not need the context.
template <class Result, class Body>
[[gnu::always_inline]] inline Result guarded(Result fallback, Body&& body) noexcept
{
    return guarded_in_context(fallback, [&](ThreadContext&) { return body(); });
}

template <class Body>
[[gnu::always_inline]] inline void guarded_void(Body&& body) noexcept
{
    ThreadContext& context = this_thread_context();
    context.status = StatusHead{0, 0, 0};
    try {
        ExportGuard guard(context);
        body();
    } catch (...) {
        note_not_available(VIREO_REASON_INTERNAL, {});
    }
}

}  // namespace vireo

#endif
