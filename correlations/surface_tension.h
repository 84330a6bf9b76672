// Surface tension of the liquid, in the data set's unit of SfTnA:
// σ = A·(1 − T/Ts)^n. "liquid" and "gas" both ask for the liquid surface.
#ifndef VIREO_CORRELATIONS_SURFACE_TENSION_H
#define VIREO_CORRELATIONS_SURFACE_TENSION_H

#include "frame/property_record.h"

namespace vireo {

// Phase dispatch: both phase words take the corresponding liquid (or the
// mixture's members); empty word not available, any other word 0.
double st_dispatch(CdvPropertyObject& record, double T, double P, const char* phase);
// Pure component; the not-available result when not valid or not positive.
// P is not used.
double st_pure(CdvPropertyObject& record, double T, double P);
// σ = A·(1 − T/Ts)^n: the form of van der Waals (1894) and Guggenheim (1945),
// with n = 11/9 in Brock and Bird's (1955) corresponding-states method, where
// A = Pc^(2/3)·Tc^(1/3)·Q and Ts = Tc (Poling, Prausnitz and O'Connell 2001,
// chapter 12); the data set holds A, Ts and n fitted per component.
double reduced_power_form(double A, double T, double Ts, double n);
// Σ x_i·σ_i over the members on mole fractions, unchecked; a member's
// not-available value enters the sum as it is.
double st_mixture(CdvPropertyObject& mixture, double T, double P);

}  // namespace vireo

#endif
