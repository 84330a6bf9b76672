// The physical constants live with the frame's shared types (frame/constants.h)
// so that the phase test below the correlations can use them too.
#ifndef VIREO_CORRELATIONS_CONSTANTS_H
#define VIREO_CORRELATIONS_CONSTANTS_H

#include "frame/constants.h"

#endif
