// Physical constants shared by the phase test and the correlations, in the
// library's units (K, atm, cm³, cal, g).
#ifndef VIREO_FRAME_CONSTANTS_H
#define VIREO_FRAME_CONSTANTS_H

namespace vireo {

// The gas constant where volumes are formed, cm³·atm/(mol·K).
inline constexpr double R_GAS = 82.057;
// The gas constant in heat capacities, cal/(mol·K).
inline constexpr double GAS_CONSTANT_CAL = 1.98719;

}  // namespace vireo

#endif
