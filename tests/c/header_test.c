/* The public header compiles as C, and the library runs from a C program:
 * initialise, locate the bundled data set, ask for a property, terminate. */
#include <stdio.h>
#include <string.h>

#include "vireo32.h"

int main(void)
{
    char path[256];
    Vireo32_Initialize();
    lib_prop_init_set_pxprop_file_name("ZAK");
    lib_prop_init_get_pxprop_file_name(path);
    if (strstr(path, "pxprop") == NULL) {
        fprintf(stderr, "data set not located: '%s'\n", path);
        return 1;
    }
    if (lib_mw(NULL) != -0.001 || lib_mw("") != -0.001) {
        fprintf(stderr, "null and empty names must be not available\n");
        return 1;
    }
    {
        /* The batch and array exports from C. */
        vireo_state_values v;
        const double T[2] = {300.0, 310.0}, P[2] = {1.0, 1.0};
        double out[2];
        if (vireo_state_for_phase("Water", 300.0, 1.0, "liquid", VIREO_SELECT(VIREO_DENSITY), &v) != 1 ||
            v.value[VIREO_DENSITY] != lib_den_for_phase("Water", 300.0, 1.0, "liquid") ||
            vireo_array_for_phase("Water", VIREO_DENSITY, "liquid", T, P, 2, out, NULL, 2) != 1 ||
            out[1] != lib_den_for_phase("Water", 310.0, 1.0, "liquid")) {
            fprintf(stderr, "batch and array exports must give the single values\n");
            return 1;
        }
    }
    Vireo32_Terminate();
    return 0;
}
