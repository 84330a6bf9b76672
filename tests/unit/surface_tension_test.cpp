// Surface tension.
#include <gtest/gtest.h>

#include <string>

#include "correlations/surface_tension.h"
#include "heat_family_support.h"

using namespace vireo;
using heat_test::close;
using heat_test::MemoryStream;
using heat_test::NA;

namespace {

class SurfaceTension : public heat_test::OnHeatData {};

// σ = A·(1 − T/Ts)^n at 300 K.
constexpr double GASOL_300 = 5.68393712441399;    // 30·0.25^1.2
constexpr double GASUM_300 = 13.32085131843;      // 40·0.4^1.2
constexpr double WATER_300 = 32.127692369047;     // 70·(1 − 300/647)^1.25

}  // namespace

TEST_F(SurfaceTension, DispatchTable)
{
    struct Case {
        const char* name;
        const char* phase;
        double expected;
    };
    const Case cases[] = {
        {"Gasol", "", NA},
        {"Gasol", "solid", 0.0},
        {"Gasol", "Liquid", GASOL_300},
        {"Gasol", "GAS", GASOL_300},
        // Both phase words take the corresponding liquid.
        {"Steam", "gas", WATER_300},
        {"Steam", "liquid", WATER_300},
        {"Gas Pair", "gas", 0.25 * GASOL_300 + 0.75 * GASUM_300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.phase);
        const double value = lib_st_for_phase(c.name, 300, 1, c.phase);
        if (c.expected > 0) EXPECT_TRUE(close(value, c.expected));
        else EXPECT_EQ(value, c.expected);
    }
}

TEST_F(SurfaceTension, PressureTakesNoPart)
{
    EXPECT_EQ(lib_st_for_phase("Gasol", 300, 1, "liquid"), lib_st_for_phase("Gasol", 300, 1000, "liquid"));
}

TEST_F(SurfaceTension, NotAvailableAtAndAboveTs)
{
    for (double T : {400.0, 450.0}) EXPECT_EQ(lib_st_for_phase("Gasol", T, 1, "liquid"), NA) << T;
    EXPECT_EQ(st_pure(rec("Ghost"), 300, 1), NA);
}

TEST_F(SurfaceTension, MixtureMemberWithoutValueLeavesTheMixtureWithout)
{
    // Ghost has no surface tension: the mixture has none, rather than a sum
    // with Ghost's -0.001 in it.
    EXPECT_EQ(lib_st_for_phase("Gas With Ghost", 300, 1, "liquid"), NA);
}

TEST_F(SurfaceTension, MassBasisMixtureRoundTrip)
{
    // Mass 0.25/0.75 is mole 0.4/0.6.
    const double st = lib_st_for_phase("Gas Pair Mass", 300, 1, "liquid");
    EXPECT_TRUE(close(st, 0.4 * GASOL_300 + 0.6 * GASUM_300));
    // The cached record keeps its stored basis word; a second call gives the
    // same bits.
    EXPECT_STREQ(rec("Gas Pair Mass").fractionBasis, "Mass");
    EXPECT_EQ(lib_st_for_phase("Gas Pair Mass", 300, 1, "liquid"), st);
}

TEST_F(SurfaceTension, StreamForms)
{
    MemoryStream steam("Steam");
    EXPECT_TRUE(close(lib_st_for_stream(steam.get(), 300, 1, "gas"), WATER_300));
    EXPECT_EQ(lib_st_for_stream(steam.get(), 300, 1, ""), NA);
    EXPECT_FALSE(rec("Water").StreamBound());
    MemoryStream mixed("Gasol");
    mixed.set_composition("Gasol", 0.25, "Gasum", 0.75, "mole");
    EXPECT_TRUE(close(lib_st_for_stream(mixed.get(), 300, 1, "liquid"), 0.25 * GASOL_300 + 0.75 * GASUM_300));
}
