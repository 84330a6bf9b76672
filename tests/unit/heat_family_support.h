// Shared by the heat-capacity, vaporization and surface-tension tests: the
// fixture data set "heat", its records, and an in-memory host stream.
#ifndef VIREO_TESTS_HEAT_FAMILY_SUPPORT_H
#define VIREO_TESTS_HEAT_FAMILY_SUPPORT_H

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "frame/module.h"
#include "frame/property_record.h"
#include "support/memory_stream.h"
#include "test_support.h"
#include "vireohost.h"

namespace heat_test {

inline constexpr double NA = -0.001;

// Relative agreement to 1e-9: the power function's ten-digit ln 10 moves
// results in their eleventh digit.
inline ::testing::AssertionResult close(double actual, double expected)
{
    if (std::fabs(actual - expected) <= 1e-9 * std::fabs(expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " differs from " << expected;
}

class OnHeatData : public vireo_test::OnDataSet {
protected:
    OnHeatData() : OnDataSet("heat") {}
    // The cached record of name (created on first use; it may be invalid).
    static CdvPropertyObject& rec(const char* name) { return *vireo::cached_record(name); }
};

// A stream object in the in-memory data set "heat-streams", open for the
// library; a composition object of two members can be attached to it. Each
// instance has objects of its own.
class MemoryStream : public vireo_test::MemoryStream {
public:
    explicit MemoryStream(const char* primaryFluid)
        : vireo_test::MemoryStream("heat-streams", "Heat Stream " + std::to_string(++count()), primaryFluid)
    {
    }
    using vireo_test::MemoryStream::set_composition;
    void set_composition(const char* a, double fa, const char* b, double fb, const char* basis)
    {
        set_composition({{a, fa}, {b, fb}}, basis);
    }

private:
    static int& count()
    {
        static int n = 0;
        return n;
    }
};

}  // namespace heat_test

#endif
