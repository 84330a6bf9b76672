// Root finding for f(x) = 0 where f also yields its derivative: widening a
// pair of values until f changes sign, splitting an interval into brackets,
// and a Newton-Raphson iteration kept inside a bracket (bisecting where a
// Newton step would leave it or shrink it too slowly; after Press et al.,
// Numerical Recipes, "rtsafe").
//
// The function takes no context: the values it needs are the five doubles of
// the calling thread's parameter block, set before a solve and read at each
// evaluation. One solve at a time on each thread.
#ifndef VIREO_NUMERIC_ROOTS_H
#define VIREO_NUMERIC_ROOTS_H

namespace vireo {

// x -> f(x) and df/dx.
using root_function = void (*)(double x, double* f, double* df);

// Copy five values into / out of the parameter block. Always 1.
int root_params_set(const double* p0, const double* p1, const double* p2, const double* p3, const double* p4);
int root_params_get(double* p0, double* p1, double* p2, double* p3, double* p4);

// Widens [*lo, *hi] (the lower value shrinking by 0.9, 0.8, ... 0.1 and then
// halving, the upper value growing by 1.1, 1.2, ...) until f changes sign
// between them or against its previous value at either end; at most 500
// passes. 1 when a sign change was found, else 0 (the values are then left
// at their last widened state).
int root_bracket_expand(root_function f, double* lo, double* hi);

// Brackets of sign changes of f on n equal steps from x1 to x2. *count is
// the wanted number on entry and the number stored on return; brackets go to
// lower[1..count] and upper[1..count], so both arrays need room for the
// wanted number plus one. The search stops once the wanted number is reached
// (a wanted number of 0 stores nothing and stops after the first step).
void root_bracket_split(root_function f, double x1, double x2, int n, double* lower, double* upper, int* count);

// The root of f inside [x1, x2], to 0.001 in x and in f (both absolute); 0
// when f does not change sign strictly between the ends (a root exactly at an
// end included) or after 250 iterations without convergence.
double root_newton_safe(double x1, double x2, root_function f);
// The same iteration started from x0 instead of the middle of [x1, x2] (x0
// outside the bracket, or not a number, starts from the middle): with a good
// first estimate it takes a step or two where the middle takes many.
double root_newton_safe_from(double x1, double x2, double x0, root_function f);

}  // namespace vireo

#endif
