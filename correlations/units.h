// Unit conversion of correlation results through the host's units service.
#ifndef VIREO_CORRELATIONS_UNITS_H
#define VIREO_CORRELATIONS_UNITS_H

#include "host_services.h"

namespace vireo {

// The unit texts the correlations convert between, in the host's dialect.
inline constexpr const char* UNIT_W_PER_M_K = "W/M/DEG K";
inline constexpr const char* UNIT_CAL_PER_CM_S_K = "CAL/CM/S/DEG K";
inline constexpr const char* UNIT_ATM = "ATM";
inline constexpr const char* UNIT_BAR = "BAR";
inline constexpr const char* UNIT_KJ_PER_KG_K = "KJ/KG/DEG K";
inline constexpr const char* UNIT_CAL_PER_G_K = "CAL/G/DEG K";
inline constexpr const char* UNIT_KJ_PER_KG = "KJ/KG";
inline constexpr const char* UNIT_CAL_PER_G = "CAL/G";

// value in `from`, expressed in `to`. The outcome of the service is not
// tested: what it delivers is used (NaN when it could not convert).
inline double convert_units(double value, const char* from, const char* to)
{
    char scratch[128] = "";
    double converted = value;
    units_adjust(from, to, &value, &converted, scratch, "", "b");
    return converted;
}

}  // namespace vireo

#endif
