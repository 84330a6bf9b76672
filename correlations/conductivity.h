// Thermal conductivity of liquids and gases, cal/(cm·s·K).
//
// Liquid, pure: an equation in T chosen by the fluid type, times Missenard's
// pressure factor. Gas, pure: a low-pressure equation in T plus the Stiel and
// Thodos (1964) dense-gas term. Liquid mixture: Li's rule. Gas mixture: the
// Wassiljewa equation with Mason and Saxena's coefficients, plus the dense-gas
// term at the mixture's pseudo-critical constants.
#ifndef VIREO_CORRELATIONS_CONDUCTIVITY_H
#define VIREO_CORRELATIONS_CONDUCTIVITY_H

#include "frame/property_record.h"

namespace vireo {

double cond_dispatch(CdvPropertyObject& record, double T, double P, const char* phase);

// "Inorganic": A + B·T + C·T²; "Organic": 10^(A + B·(1 − T/C)^(2/7)), both in
// W/(m·K) and converted; times (1 + Q·Pr^0.7). Not available for any other
// fluid type and for a value that is not positive.
double cond_liq_pure(CdvPropertyObject& record, double T, double P);
// Missenard's Q from his table of reduced temperature and pressure; 0 when
// Pr ≤ 0.75 or the value is not positive.
double cond_liq_pressure_factor(double Tr, double Pr);
// A + B·T + C·T² in W/(m·K), converted; not available unless positive.
double cond_gas_low_pressure(CdvPropertyObject& record, double T);
// Stiel and Thodos: the excess conductivity of a dense gas at reduced
// density rhoR, cal/(cm·s·K), with gamma = (Tc·M³/Pc⁴)^(1/6) (Tc in K, Pc in
// atm for a pure gas, bar for a mixture's pseudo-critical pressure).
double dense_gas_term(double rhoR, double gamma, double Zc);
double cond_gas_pure(CdvPropertyObject& record, double T, double P);
// Li (1976): Σ_i Σ_j φ_i·φ_j·2/(1/k_i + 1/k_j) over volume fractions φ.
double cond_liq_mixture(CdvPropertyObject& mixture, double T, double P);
// Wassiljewa with Mason and Saxena's A_ij: Σ_i x_i·k_i / Σ_j x_j·A_ij.
double cond_gas_low_pressure_mixture(CdvPropertyObject& mixture, double T, double P);
double cond_gas_mixture(CdvPropertyObject& mixture, double T, double P);

}  // namespace vireo

#endif
