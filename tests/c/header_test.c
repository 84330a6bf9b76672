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
    Vireo32_Terminate();
    return 0;
}
