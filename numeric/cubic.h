// The real root of a cubic x³ + a·x² + b·x + c = 0 in closed form (Cardano,
// with the trigonometric form of Viète for three real roots).
//
// Which root comes back is part of the contract, because the equations of
// state solve their cubic in the compressibility factor Z with it and 1 is
// the ideal-gas value of Z:
//   - one real root: that root, whatever its sign;
//   - a repeated root (discriminant exactly 0): of the two candidate roots
//     the positive one, or the smaller when both are non-negative;
//   - three real roots: the only positive one when the other two are
//     negative; of two positive ones (the third negative) the one nearer 1;
//     otherwise the root nearest 1. Ties go to the first in the order of the
//     trigonometric form.
// Square and cube roots go through prop_pow, so results carry its ten-digit
// ln 10: (0, 0, -8) gives 1.9998, not 2, because prop_pow(16, 0.5) exceeds 4
// by a few parts in 10^12 and the cube root of the small negative difference
// is about -0.0002.
//
// Coefficients too large for the closed form as written (from about 1e77 for
// a, 1e154 for b, 1e102 for c, where its intermediate powers overflow) are
// solved on the same cubic scaled by a power of two, with the same choice of
// root. An input that is not a finite number, or a cubic whose root lies
// beyond the largest double, gives 0 and the one message
// "Unknown solution to cubic equation. ERROR!" through the host's m_printf,
// which delivers it to the sink the host set with vh_set_message_sink, or
// by default to standard error.
#ifndef VIREO_NUMERIC_CUBIC_H
#define VIREO_NUMERIC_CUBIC_H

namespace vireo {

double solve_cubic(double a, double b, double c);

// The smallest positive of three distinct real roots of x³ + a·x² + b·x + c;
// NaN when the cubic has fewer than three real roots or no positive one.
// It asks about the roots solve_cubic did not choose and changes no result.
double smallest_positive_of_three_roots(double a, double b, double c);
// The largest real root of x³ + a·x² + b·x + c = 0, given one of its real
// roots (as solve_cubic returns it). The other two roots are those of the
// quadratic left after dividing out the given one; when the larger of them
// lies above the given root by more than a millionth, it is taken and
// polished with Newton steps on the cubic itself. Otherwise the given root
// comes back unchanged, to the bit.
//
// This is the vapour root of a cubic equation of state in Z. solve_cubic's
// choice gives it wherever its discriminant can be trusted; at very low
// reduced pressure the discriminant is a difference of two nearly equal
// terms (Q³ ≈ −R² ≈ −1/729) and rounds to exactly 0, where the repeated-root
// rule hands back one of the two small roots instead.
double largest_real_root(double a, double b, double c, double root);

}  // namespace vireo

#endif
