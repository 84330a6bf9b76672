// Bracketing and safeguarded Newton-Raphson.
#include "numeric/roots.h"

#include <cmath>

namespace vireo {
namespace {

// The parameter block: one per thread, so that solves on different threads
// do not see each other's parameters.
thread_local double g_params[5] = {};

constexpr int EXPAND_PASSES = 500;
constexpr int NEWTON_ITERATIONS = 250;
constexpr double NEWTON_STEP_TOLERANCE = 0.001;
constexpr double NEWTON_VALUE_TOLERANCE = 0.001;

double value_of(root_function f, double x)
{
    double fx = 0.0, dfx = 0.0;
    f(x, &fx, &dfx);
    return fx;
}

}  // namespace

int root_params_set(const double* p0, const double* p1, const double* p2, const double* p3, const double* p4)
{
    g_params[0] = *p0;
    g_params[1] = *p1;
    g_params[2] = *p2;
    g_params[3] = *p3;
    g_params[4] = *p4;
    return 1;
}

int root_params_get(double* p0, double* p1, double* p2, double* p3, double* p4)
{
    *p0 = g_params[0];
    *p1 = g_params[1];
    *p2 = g_params[2];
    *p3 = g_params[3];
    *p4 = g_params[4];
    return 1;
}

int root_bracket_expand(root_function f, double* lo, double* hi)
{
    if (*lo == *hi) *lo = *hi / 2.0;
    double fLo = value_of(f, *lo);
    double fHi = value_of(f, *hi);
    // The running values: once u is no longer positive the lower value is
    // halved on every later pass.
    double u = *lo;
    double w = *hi;
    for (int i = 1; i <= EXPAND_PASSES; ++i) {
        if (fLo * fHi < 0.0) return 1;
        u = u - *lo * i / 10.0;
        *lo = u > 0.0 ? u : *lo / 2.0;
        w = w + *hi * i / 10.0;
        *hi = w > 0.0 ? w : *hi / 2.0;
        const double fLoNew = value_of(f, *lo);
        const double fHiNew = value_of(f, *hi);
        if (fLoNew * fLo < 0.0 || fHiNew * fHi < 0.0) return 1;
        fLo = fLoNew;
        fHi = fHiNew;
    }
    return 0;
}

void root_bracket_split(root_function f, double x1, double x2, int n, double* lower, double* upper, int* count)
{
    const int wanted = *count;
    *count = 0;
    const double dx = (x2 - x1) / n;
    double x = x1;
    double fPrevious = value_of(f, x);
    for (int i = 1; i <= n; ++i) {
        x += dx;
        const double fx = value_of(f, x);
        // Never more than the wanted number is stored: a wanted number of 0
        // stores nothing and stops after the first step.
        if (fx * fPrevious < 0.0 && *count < wanted) {
            ++*count;
            lower[*count] = x - dx;
            upper[*count] = x;
        }
        if (*count == wanted) return;
        fPrevious = fx;
    }
}

double root_newton_safe(double x1, double x2, root_function f)
{
    return root_newton_safe_from(x1, x2, 0.5 * (x1 + x2), f);
}

double root_newton_safe_from(double x1, double x2, double x0, root_function f)
{
    const double f1 = value_of(f, x1);
    const double f2 = value_of(f, x2);
    if (f1 * f2 >= 0.0) return 0.0;
    // xl: the end where f is negative.
    double xl = f1 < 0.0 ? x1 : x2;
    double xh = f1 < 0.0 ? x2 : x1;

    const bool inside = x1 < x2 ? (x0 > x1 && x0 < x2) : (x0 > x2 && x0 < x1);
    double r = inside ? x0 : 0.5 * (x1 + x2);
    double dxOld = std::fabs(x2 - x1);
    double dx = dxOld;
    double fr = 0.0, dfr = 0.0;
    f(r, &fr, &dfr);
    for (int i = 0; i < NEWTON_ITERATIONS; ++i) {
        const bool newtonLeavesBracket = ((r - xh) * dfr - fr) * ((r - xl) * dfr - fr) >= 0.0;
        const bool newtonTooSlow = std::fabs(2.0 * fr) > std::fabs(dxOld * dfr);
        if (newtonLeavesBracket || newtonTooSlow) {
            dxOld = dx;
            dx = 0.5 * (xh - xl);
            r = xl + dx;
            if (r == xl) return r;
        } else {
            dxOld = dx;
            dx = fr / dfr;
            const double before = r;
            r -= dx;
            if (r == before) return r;
        }
        f(r, &fr, &dfr);
        if (std::fabs(dx) < NEWTON_STEP_TOLERANCE && std::fabs(fr) <= NEWTON_VALUE_TOLERANCE) return r;
        if (fr < 0.0)
            xl = r;
        else
            xh = r;
    }
    return 0.0;
}

}  // namespace vireo
