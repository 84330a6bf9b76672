// The library's own record of a fluid, for tests that reach the correlations
// through their internal functions.
#ifndef VIREO_TESTS_SUPPORT_RECORDS_H
#define VIREO_TESTS_SUPPORT_RECORDS_H

#include <gtest/gtest.h>

#include "frame/module.h"
#include "frame/property_record.h"

namespace vireo_test {

// The cached record of name, created and loaded on first use (it may be an
// invalid record); a test failure when the module has no cache to hold it.
inline CdvPropertyObject& record(const char* name)
{
    CdvPropertyObject* r = vireo::cached_record(name);
    EXPECT_NE(r, nullptr) << name;
    return *r;
}

}  // namespace vireo_test

#endif
