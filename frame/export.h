// What every exported function shares: its linkage and visibility, and the
// guard it holds for its whole run.
#ifndef VIREO_FRAME_EXPORT_H
#define VIREO_FRAME_EXPORT_H

#include <mutex>

#include "vireo32.h"

#define VIREO_EXPORT extern "C" __attribute__((visibility("default")))

namespace vireo {

// The module's one lock: the cache, the bindings of cached records, the
// fluid-class lists, the data set's location and the root finder's parameter
// block are shared state, so each export holds it for its whole run. Internal
// code never takes it again.
std::mutex& module_lock();

// Held by every export for its whole run.
class ExportGuard {
public:
    ExportGuard() : lock_(module_lock()) {}
    ExportGuard(const ExportGuard&) = delete;
    ExportGuard& operator=(const ExportGuard&) = delete;

private:
    std::lock_guard<std::mutex> lock_;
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
