// Compressibility factor: Peng & Robinson (1976), with a Redlich & Kwong
// (1949) solve where the Peng-Robinson cubic has no positive root. Mixtures
// take one-fluid van der Waals mixing with every binary interaction factor 1.
#include "correlations/compressibility.h"
#include "correlations/constants.h"

#include <cmath>

#include "correlations/dispatch.h"
#include "correlations/molecular_weight.h"
#include "frame/entry.h"
#include "numeric/cubic.h"
#include "numeric/power.h"

namespace vireo {
namespace {

constexpr double R_GAS_SQUARED = 6733.351249;

// Peng-Robinson: Ωa, Ωb and the κ(ω) polynomial.
constexpr double PR_OMEGA_A = 0.45724;
constexpr double PR_OMEGA_B = 0.0778;
constexpr double PR_KAPPA_0 = 0.37464;
constexpr double PR_KAPPA_1 = 1.54226;
constexpr double PR_KAPPA_2 = 0.26992;
// Ωa·R² and Ωb·R, for the dimensional a and b of the mixing rule.
constexpr double PR_OMEGA_A_R2 = 3078.7575250927603;
constexpr double PR_OMEGA_B_R = 6.3840346;

// The pair factor (1 − k_ij) of the mixing rule, with every k_ij = 0.
constexpr double PAIR_FACTOR = 1.0;

// Redlich-Kwong: Ωa and Ωb.
constexpr double RK_OMEGA_A = 0.42748;
constexpr double RK_OMEGA_B = 0.08664;

// The compressibility factor of a cubic in Z: its largest real root. The
// closed-form solver's choice is that root wherever its discriminant can be
// trusted; at very low pressure, where the discriminant rounds to 0, the
// solver's repeated-root rule would give the near-zero root instead.
double z_root(double a, double b, double c) { return largest_real_root(a, b, c, solve_cubic(a, b, c)); }

// Z of the Peng-Robinson cubic Z³ − (1 − B)Z² + (A − 3B² − 2B)Z − (AB − B² − B³) = 0.
double peng_robinson_root(double A, double B)
{
    return z_root(B - 1.0, A - 2.0 * B - 3.0 * B * B, B * (B * B + B - A));
}

// Z of the Redlich-Kwong cubic Z³ − Z² + (A − B − B²)Z − AB = 0.
double redlich_kwong_root(double A, double B) { return z_root(-1.0, A - B * (1.0 + B), -A * B); }

double kappa(double omega) { return PR_KAPPA_0 + PR_KAPPA_1 * omega - PR_KAPPA_2 * omega * omega; }

constexpr double NO_POSITIVE_ROOT = -1.0;

}  // namespace

double z_pure(CdvPropertyObject& r, double T, double P)
{
    if (!r.IsValid()) return NOT_AVAILABLE;
    const double Tr = T / r.Tc;
    const double Pr = P / r.Pc;
    const double s = 1.0 + kappa(r.Omega) * (1.0 - prop_pow(Tr, 0.5));
    const double alpha = s * s;
    double Z = peng_robinson_root(PR_OMEGA_A * Pr * alpha / (Tr * Tr), PR_OMEGA_B * Pr / Tr);
    if (Z <= 0.0) Z = redlich_kwong_root(RK_OMEGA_A * Pr / prop_pow(Tr, 2.5), RK_OMEGA_B * Pr / Tr);
    return Z <= 0.0 ? NO_POSITIVE_ROOT : Z;
}

double z_mixture(CdvPropertyObject& m, double T, double P)
{
    if (!m.IsValid()) return NOT_AVAILABLE;
    MoleBasisScope moles(m);
    double a[MAX_MEMBERS];
    double b[MAX_MEMBERS];
    for (int i = 0; i < m.memberCount; ++i) {
        const CdvPropertyObject* member = m.memberRecords[i];
        if (!valid_member(member)) continue;
        const double Tr = T / member->Tc;
        // α = s², formed through prop_pow as the mixing rule always has; on
        // the magnitude of s, because s turns negative for a light gas far
        // above its critical temperature (nitrogen above about 1440 K), and
        // the square of a negative number is positive.
        const double s = 1.0 + kappa(member->Omega) * (1.0 - prop_pow(Tr, 0.5));
        const double alpha = prop_pow(std::fabs(s), 2);
        a[i] = PR_OMEGA_A_R2 * member->Tc * member->Tc * alpha / member->Pc;
        b[i] = PR_OMEGA_B_R * member->Tc / member->Pc;
    }
    double aMix = 0.0, bMix = 0.0;
    for (int i = 0; i < m.memberCount; ++i) {
        if (!valid_member(m.memberRecords[i])) continue;
        const double xi = m.memberFractions[i];
        for (int j = 0; j < m.memberCount; ++j) {
            if (!valid_member(m.memberRecords[j])) continue;
            aMix += xi * m.memberFractions[j] * prop_pow(a[i] * a[j], 0.5) * PAIR_FACTOR;
        }
        bMix += xi * b[i];
    }
    const double A = aMix * P / (R_GAS_SQUARED * T * T);
    const double B = bMix * P / (R_GAS * T);
    double Z = peng_robinson_root(A, B);
    // The Redlich-Kwong form of the cubic with the Peng-Robinson A and B.
    if (Z <= 0.0) Z = redlich_kwong_root(A, B);
    return Z <= 0.0 ? NO_POSITIVE_ROOT : Z;
}

double z_dispatch(CdvPropertyObject& r, double T, double P, const char* phase)
{
    // Both phase words solve the same cubic on the corresponding gas: the
    // root nearest the ideal-gas value serves either.
    return phase_dispatch(r, T, P, phase,
                          {{z_mixture, z_pure, Corresponding::gas}, {z_mixture, z_pure, Corresponding::gas}});
}

}  // namespace vireo

using namespace vireo;

VIREO_EXPORT double lib_z_for_phase(const char* name, double T, double P, const char* phase)
{
    return named_phase_property(name, T, P, phase, z_dispatch);
}
