// Every export family on bad input: null, empty and over-long texts, names the
// data set does not hold, T and P that are not finite, null streams.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/export_tables.h"
#include "test_support.h"

namespace {

constexpr double NA = -0.001;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

using vireo_test::NamedPhaseExport;
using vireo_test::StreamPhaseExport;
using vireo_test::NamedStateExport;
const auto& kNamedPhase = vireo_test::NAMED_PHASE_EXPORTS;
const auto& kStreamPhase = vireo_test::STREAM_PHASE_EXPORTS;
const auto& kNamedState = vireo_test::NAMED_STATE_EXPORTS;

class BadInput : public vireo_test::OnDataSet {
protected:
    BadInput() : OnDataSet("") {}
};

struct NameCase { const char* label; std::string name; bool null; };

std::vector<NameCase> bad_names()
{
    return {
        {"null", "", true},
        {"empty", "", false},
        {"over-long", std::string(300, 'W'), false},
        {"exactly 128 characters", std::string(128, 'W'), false},
        {"unknown", "No Such Fluid", false},
    };
}

}  // namespace

TEST_F(BadInput, NamedExportsGiveTheNotAvailableResult)
{
    for (const NameCase& c : bad_names()) {
        const char* name = c.null ? nullptr : c.name.c_str();
        for (const auto& e : kNamedPhase) EXPECT_EQ(e.f(name, 300, 1, "gas"), NA) << e.name << ": " << c.label;
        for (const auto& e : kNamedState) EXPECT_EQ(e.f(name, 300, 1), NA) << e.name << ": " << c.label;
        EXPECT_EQ(lib_mw(name), NA) << c.label;
        double tsat = 123, psat = 456;
        char phase[128] = "untouched";
        EXPECT_EQ(lib_phas(name, 300, 1, &tsat, &psat, phase), 0) << c.label;
        EXPECT_EQ(tsat, 123);
        EXPECT_STREQ(phase, "untouched");
    }
}

TEST_F(BadInput, StatesThatAreNotFiniteGiveTheNotAvailableResult)
{
    const double states[][2] = {{kNaN, 1}, {300, kNaN}, {kInf, 1}, {300, kInf}, {-kInf, 1}, {300, -kInf}};
    for (const auto& s : states) {
        for (const auto& e : kNamedPhase)
            EXPECT_EQ(e.f("Water", s[0], s[1], "liquid"), NA) << e.name << " at " << s[0] << ", " << s[1];
        for (const auto& e : kNamedState) EXPECT_EQ(e.f("Water", s[0], s[1]), NA) << e.name;
        double tsat = 0, psat = 0;
        char phase[128] = "";
        EXPECT_EQ(lib_phas("Water", s[0], s[1], &tsat, &psat, phase), 0);
    }
}

TEST_F(BadInput, NullPhaseWordGivesTheNotAvailableResultAndCreatesNoRecord)
{
    for (const auto& e : kNamedPhase) EXPECT_EQ(e.f("Water", 300, 1, nullptr), NA) << e.name;
    for (const auto& e : kNamedPhase) EXPECT_EQ(e.f("Water", 300, 1, ""), NA) << e.name;
    for (const auto& e : kNamedPhase) EXPECT_EQ(e.f("Water", 300, 1, "solid"), 0.0) << e.name;
}

TEST_F(BadInput, StreamExportsOnBadStreams)
{
    char memPath[128];
    vh_mem_path("bad-input", memPath, sizeof memPath);
    vh_object_create("bad-input", "No Primary");
    vh_object_create("bad-input", "Long Primary");
    vh_object_set_text("bad-input", "Long Primary", "PRIMARY FLUID COMPONENT", std::string(300, 'W').c_str());
    vh_object_create("bad-input", "Unknown Primary");
    vh_object_set_text("bad-input", "Unknown Primary", "PRIMARY FLUID COMPONENT", "No Such Fluid");
    CdvStream* streams[] = {nullptr, vh_stream_open(memPath, "No Primary"), vh_stream_open(memPath, "Long Primary"),
                            vh_stream_open(memPath, "Unknown Primary")};
    for (CdvStream* s : streams) {
        for (const auto& e : kStreamPhase) {
            EXPECT_EQ(e.f(s, 300, 1, "gas"), NA) << e.name;
            EXPECT_EQ(e.f(s, kNaN, 1, "gas"), NA) << e.name;
        }
        EXPECT_EQ(lib_mw_for_stream(s), NA);
        char basis[128] = "untouched";
        EXPECT_EQ(comp_get_composition_for_stream(s, basis), 0);
        EXPECT_STREQ(basis, "untouched");
    }
    for (CdvStream* s : streams) vh_stream_close(s);
}

TEST_F(BadInput, ClassificationAndUtilitiesOnBadNames)
{
    for (const NameCase& c : bad_names()) {
        const char* name = c.null ? nullptr : c.name.c_str();
        char out[128] = "untouched";
        EXPECT_EQ(lib_comp_is_zak_fluid(name), 0) << c.label;
        EXPECT_EQ(lib_comp_is_zak_map(name), 0) << c.label;
        EXPECT_EQ(lib_comp_is_zak_util(name), 0) << c.label;
        EXPECT_EQ(lib_comp_resolve_to_zak_fluid(name, out), 0) << c.label;
        char in[128], outPhase[128], corresponding[128];
        EXPECT_EQ(lib_util_get_in_out_phase(name, 300, 1, 300, 1, in, outPhase, corresponding), 0) << c.label;
        EXPECT_EQ(lib_util_get_sat_out_phase(name, 300, 1, 300, 1, "liquid", outPhase, corresponding), 0)
            << c.label;
        double tsat = 7, psat = 8;
        EXPECT_EQ(lib_util_is_sat(name, 300, 1, &tsat, &psat), 0) << c.label;
    }
    char in[128], outPhase[128], corresponding[128];
    EXPECT_EQ(lib_util_get_in_out_phase("Water", 300, 1, 300, 1, nullptr, outPhase, corresponding), 0);
    EXPECT_EQ(lib_util_get_sat_out_phase("Water", 300, 1, 300, 1, nullptr, outPhase, corresponding), 0);
    EXPECT_EQ(lib_util_get_in_out_phase("Water", kNaN, 1, 300, 1, in, outPhase, corresponding), 0);
    double tsat, psat;
    EXPECT_EQ(lib_util_is_sat("Water", kNaN, 1, &tsat, &psat), 0);
    double ts = 0, ps = 0;
    EXPECT_EQ(lib_util_is_sat("Water", 373, 1, nullptr, nullptr), lib_util_is_sat("Water", 373, 1, &ts, &ps));
}

TEST_F(BadInput, NegativeTemperatureOrPressureIsRefused)
{
    const double states[][2] = {{-1, 1}, {300, -1}, {-300, -5}};
    for (const auto& s : states) {
        for (const auto& e : kNamedPhase)
            EXPECT_EQ(e.f("Water", s[0], s[1], "liquid"), NA) << e.name << " at " << s[0] << ", " << s[1];
        for (const auto& e : kNamedState) EXPECT_EQ(e.f("Water", s[0], s[1]), NA) << e.name;
        double tsat = 5, psat = 5;
        char phase[128] = "untouched";
        EXPECT_EQ(lib_phas("Water", s[0], s[1], &tsat, &psat, phase), 0);
        EXPECT_STREQ(phase, "untouched");
        char a[128], b[128], c[128];
        EXPECT_EQ(lib_util_get_in_out_phase("Water", s[0], s[1], 300, 1, a, b, c), 0);
        EXPECT_EQ(lib_util_is_sat("Water", s[0], s[1], &tsat, &psat), 0);
    }
}

TEST_F(BadInput, ZeroTemperatureOrPressureNeverGivesANumberThatIsNotFinite)
{
    vireo_test::MessageCapture quiet;
    const double states[][2] = {{0, 1}, {300, 0}, {0, 0}};
    for (const char* fluid : {"Water", "Nitrogen", "Air", "Natural Gas"})
        for (const auto& s : states) {
            for (const auto& e : kNamedPhase)
                for (const char* phase : {"liquid", "gas"})
                    EXPECT_TRUE(std::isfinite(e.f(fluid, s[0], s[1], phase))) << e.name << " " << fluid;
            for (const auto& e : kNamedState) EXPECT_TRUE(std::isfinite(e.f(fluid, s[0], s[1]))) << e.name;
        }
}

namespace {
class BadDataSets : public ::testing::Test {
protected:
    void TearDown() override
    {
        Vireo32_Terminate();
        vh_settings_reload();
    }
};
}  // namespace

TEST_F(BadDataSets, OverfullMixtureIsNotAvailableToEveryExport)
{
    vireo_test::MessageCapture capture;
    vireo_test::use_data_set("frame");
    for (const auto& e : kNamedPhase) EXPECT_EQ(e.f("Overfull", 300, 1, "gas"), NA) << e.name;
    for (const auto& e : kNamedState) EXPECT_EQ(e.f("Overfull", 300, 1), NA) << e.name;
    EXPECT_EQ(lib_mw("Overfull"), NA);
    double ts, ps;
    char phase[128];
    EXPECT_EQ(lib_phas("Overfull", 300, 1, &ts, &ps, phase), 0);
    EXPECT_EQ(capture.messages().size(), 1u);
}

TEST_F(BadDataSets, MalformedDataSetHoldsNoFluidsAndSaysWhereOnce)
{
    vireo_test::MessageCapture capture;
    vireo_test::use_data_set("malformed");
    EXPECT_EQ(lib_mw("Water"), NA);
    for (const auto& e : kNamedPhase) EXPECT_EQ(e.f("Water", 300, 1, "liquid"), NA) << e.name;
    EXPECT_EQ(lib_comp_is_zak_fluid("Water"), 0);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_NE(capture.messages()[0].find("pxprop.toml:4"), std::string::npos) << capture.messages()[0];
}

TEST_F(BadDataSets, TypeCycleGivesNoClassToTheUtilities)
{
    vireo_test::use_data_set("classes");
    char in[128], out[128], corresponding[128] = "untouched";
    EXPECT_EQ(lib_util_get_in_out_phase("Loop A", 300, 1, 300, 1, in, out, corresponding), 0);
    EXPECT_EQ(lib_util_get_sat_out_phase("Loop A", 300, 1, 300, 1, "gas", out, corresponding), 0);
    EXPECT_STREQ(corresponding, "Loop A");  // an unresolved name is copied
}
