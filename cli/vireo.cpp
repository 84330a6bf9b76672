// vireo: initialises the library, locates the bundled data set and tells
// what it holds.
#include <cstdio>
#include <cstring>

#include "vireo32.h"
#include "vireohost.h"

int main(int argc, char** argv)
{
    const char* mode = argc > 1 ? argv[1] : "ZAK";
    Vireo32_Initialize();
    lib_prop_init_set_pxprop_file_name(mode);
    char path[256];
    lib_prop_init_get_pxprop_file_name(path);
    char file[1024];
    const int found = vh_dataset_resolve(path, file, sizeof file);
    std::printf("data set (%s mode): %s\n", mode, path);
    std::printf("file: %s\n", found ? file : "(none found)");
    const int n = vh_dataset_object_count(path);
    std::printf("objects: %d\n", n);
    for (int i = 0; i < n; ++i) {
        char name[256];
        if (!vh_dataset_object_name(path, i, name, sizeof name)) continue;
        const double mw = lib_mw(name);
        if (mw > 0) std::printf("  %-40s MolWt %10.4f\n", name, mw);
        else std::printf("  %s\n", name);
    }
    Vireo32_Terminate();
    return found ? 0 : 1;
}
