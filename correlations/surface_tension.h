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
// Σ x_i·σ_i over the members on mole fractions, unchecked; a member's
// not-available value enters the sum as it is.
double st_mixture(CdvPropertyObject& mixture, double T, double P);

}  // namespace vireo

#endif
