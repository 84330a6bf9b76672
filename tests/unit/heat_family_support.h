// Shared by the heat-capacity, vaporization and surface-tension tests: the
// fixture data set "heat", its records, and an in-memory host stream.
#ifndef VIREO_TESTS_HEAT_FAMILY_SUPPORT_H
#define VIREO_TESTS_HEAT_FAMILY_SUPPORT_H

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "frame/module.h"
#include "frame/property_record.h"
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
// library; a composition object can be attached to it. Each instance has
// objects of its own.
class MemoryStream {
public:
    explicit MemoryStream(const char* primaryFluid)
        : stream_name_("Heat Stream " + std::to_string(++count())), composition_name_(stream_name_ + " Composition")
    {
        vh_mem_path(kDataSet, path_, sizeof path_);
        vh_object_create(kDataSet, stream_name_.c_str());
        vh_object_set_text(kDataSet, stream_name_.c_str(), "PRIMARY FLUID COMPONENT", primaryFluid);
        stream_ = vh_stream_open(path_, stream_name_.c_str());
    }
    ~MemoryStream()
    {
        vh_stream_close(stream_);
        vh_object_destroy(kDataSet, stream_name_.c_str());
        vh_object_destroy(kDataSet, composition_name_.c_str());
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    void set_molecular_weight(double mw)
    {
        vh_object_set_number(kDataSet, stream_name_.c_str(), "MOLECULAR WEIGHT", mw);
    }
    // Gives the stream a composition of two members.
    void set_composition(const char* a, double fa, const char* b, double fb, const char* basis)
    {
        const char* comp = composition_name_.c_str();
        vh_object_create(kDataSet, comp);
        vh_object_set_number(kDataSet, comp, a, fa);
        vh_object_set_number(kDataSet, comp, b, fb);
        vh_object_set_text(kDataSet, comp, "fraction basis", basis);
        vh_object_set_text(kDataSet, stream_name_.c_str(), "composition object", comp);
    }
    CdvStream* get() const { return stream_; }

private:
    static int& count()
    {
        static int n = 0;
        return n;
    }
    static constexpr const char* kDataSet = "heat-streams";
    std::string stream_name_;
    std::string composition_name_;
    char path_[128] = "";
    CdvStream* stream_ = nullptr;
};

}  // namespace heat_test

#endif
