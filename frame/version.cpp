// The library's version, as the build names it (the one version number of
// the project, which the SONAME and the package files carry as well).
#include "frame/export.h"

#ifndef VIREO_VERSION
#error "VIREO_VERSION: the project's version number"
#endif

VIREO_EXPORT const char* vireo_version(void)
{
    return VIREO_VERSION;
}
