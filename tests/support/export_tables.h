// The property exports by form, for tests that run every export of a form
// over the same cases: a named fluid with a phase word, a stream with a phase
// word, and a named fluid at a state. `label` is the short name tests print.
#ifndef VIREO_TESTS_SUPPORT_EXPORT_TABLES_H
#define VIREO_TESTS_SUPPORT_EXPORT_TABLES_H

#include "vireo32.h"

namespace vireo_test {

using NamedPhase = double (*)(const char* name, double T, double P, const char* phase);
using StreamPhase = double (*)(const CdvStream* stream, double T, double P, const char* phase);
using NamedState = double (*)(const char* name, double T, double P);

struct NamedPhaseExport {
    const char* name;
    const char* label;
    NamedPhase f;
};
struct StreamPhaseExport {
    const char* name;
    const char* label;
    StreamPhase f;
};
struct NamedStateExport {
    const char* name;
    const char* label;
    NamedState f;
};

inline const NamedPhaseExport NAMED_PHASE_EXPORTS[] = {
    {"lib_cond_for_phase", "cond", lib_cond_for_phase}, {"lib_cp_for_phase", "cp", lib_cp_for_phase},
    {"lib_den_for_phase", "den", lib_den_for_phase},    {"lib_st_for_phase", "st", lib_st_for_phase},
    {"lib_vis_for_phase", "vis", lib_vis_for_phase},    {"lib_z_for_phase", "z", lib_z_for_phase},
};
inline const StreamPhaseExport STREAM_PHASE_EXPORTS[] = {
    {"lib_cond_for_stream", "cond", lib_cond_for_stream}, {"lib_cp_for_stream", "cp", lib_cp_for_stream},
    {"lib_den_for_stream", "den", lib_den_for_stream},    {"lib_st_for_stream", "st", lib_st_for_stream},
    {"lib_vis_for_stream", "vis", lib_vis_for_stream},
};
inline const NamedStateExport NAMED_STATE_EXPORTS[] = {
    {"lib_sp_heat_ratio", "cp/cv", lib_sp_heat_ratio},
    {"lib_hvap", "hvap", lib_hvap},
    {"lib_lat", "lat", lib_lat},
};

}  // namespace vireo_test

#endif
