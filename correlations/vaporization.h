// Heat of vaporization at T, cal/g, and the latent heat derived from it.
//
// Pure components: ΔHv = A·(1 − T/Th)^n per mole over the molecular weight,
// 0 at or above Th (a Watson-type temperature dependence). Mixtures: the
// members' values weighted by mass fractions.
#ifndef VIREO_CORRELATIONS_VAPORIZATION_H
#define VIREO_CORRELATIONS_VAPORIZATION_H

#include "frame/property_record.h"

namespace vireo {

// cal/g → BTU/lb, as the latent heat has always been reported.
inline constexpr double LATENT_HEAT_FACTOR = 1.799;

// Heat of vaporization of a pure component or a mixture, cal/g; 0 at or
// above HvapTh; the not-available result for an invalid record or a negative
// value. P is not used.
double hvap_record(CdvPropertyObject& record, double T, double P);
// Σ x_i·h_i·M_i / Mm over the members (x_i mole fractions, Mm = Σ x_i·M_i);
// not available when a member is not valid or has no value. Unchecked:
// hvap_record tests it.
double hvap_mixture(CdvPropertyObject& mixture, double T, double P);
// A·τ^n with τ = 1 − T/Th: Watson's (1943) temperature dependence of the heat
// of vaporization, ΔHv2 = ΔHv1·((1 − Tr2)/(1 − Tr1))^0.38 (Poling, Prausnitz
// and O'Connell 2001, chapter 7), in the form of Yaws' tables with A and n
// fitted and Th near Tc.
double watson_hvap(double A, double tau, double n);
// LATENT_HEAT_FACTOR × hvap_record, whatever its value.
double lat_record(CdvPropertyObject& record, double T, double P);

}  // namespace vireo

#endif
