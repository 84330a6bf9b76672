// Compressibility factor from the Peng-Robinson equation of state, with a
// Redlich-Kwong solve where Peng-Robinson has no positive root.
#ifndef VIREO_CORRELATIONS_COMPRESSIBILITY_H
#define VIREO_CORRELATIONS_COMPRESSIBILITY_H

#include "frame/property_record.h"

namespace vireo {

double z_dispatch(CdvPropertyObject& record, double T, double P, const char* phase);
// Z > 0; -1 when no positive root; -0.001 for a record that is not valid.
double z_pure(CdvPropertyObject& record, double T, double P);
double z_mixture(CdvPropertyObject& record, double T, double P);

}  // namespace vireo

#endif
