/* A host program built against an installed Vireo: it locates the bundled
 * data set, asks for a few properties of water, converts a unit through the
 * host's units service (when built with the host headers) and checks the
 * version it runs on. Exit status 0 when every answer is sound. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "vireo32.h"
#ifdef WITH_HOST
#include "host_services.h"
#endif

int main(int argc, char** argv)
{
    const char* expected = argc > 1 ? argv[1] : "";
    if (strcmp(vireo_version(), expected) != 0) {
        fprintf(stderr, "vireo_version() is '%s', the package says '%s'\n", vireo_version(), expected);
        return 1;
    }
    Vireo32_Initialize();
    lib_prop_init_set_pxprop_file_name("ZAK");
    const double density = lib_den_for_phase("Water", 300.0, 1.0, "liquid");
    const double viscosity = lib_vis_for_phase("Water", 300.0, 1.0, "liquid");
    Vireo32_Terminate();
    if (!(fabs(density - 0.9965) < 0.01) || !(viscosity > 0.0)) {
        fprintf(stderr, "water at 300 K, 1 atm: density %g g/cm3, viscosity %g P\n", density, viscosity);
        return 1;
    }
#ifdef WITH_HOST
    const double celsius = 25.0;
    double kelvin = 0.0;
    if (units_adjust("DEG C", "K", &celsius, &kelvin, NULL, NULL, NULL) != 0 || fabs(kelvin - 298.15) > 1e-9) {
        fprintf(stderr, "25 DEG C in K: %g\n", kelvin);
        return 1;
    }
#endif
    printf("vireo %s: water at 300 K, 1 atm: %.6g g/cm3\n", vireo_version(), density);
    return 0;
}
