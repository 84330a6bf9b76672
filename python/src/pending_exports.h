// Exports that may not be in libvireo32 yet: weak references, so that the
// module imports and reports a missing export when it is called.
#pragma once
#include <stdexcept>
#include <string>
#include "vireo32.h"

#pragma weak lib_cond_for_phase
#pragma weak lib_cond_for_stream
#pragma weak lib_den_for_phase
#pragma weak lib_den_for_stream
#pragma weak lib_vis_for_phase
#pragma weak lib_vis_for_stream
#pragma weak lib_phas
#pragma weak lib_util_get_in_out_phase
#pragma weak lib_util_get_sat_out_phase
#pragma weak lib_util_is_sat

template <class F>
F require_export(F f, const char* name)
{
    if (!f) throw std::runtime_error(std::string("libvireo32 does not export ") + name + " yet");
    return f;
}
