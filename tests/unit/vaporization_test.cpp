// Heat of vaporization and latent heat.
#include <gtest/gtest.h>

#include "correlations/vaporization.h"
#include "heat_family_support.h"

using namespace vireo;
using heat_test::close;
using heat_test::NA;

namespace {

class Vaporization : public heat_test::OnHeatData {};

constexpr double LAT_NA = -0.001799;

}  // namespace

TEST_F(Vaporization, PureEquationWorkedByHand)
{
    // 20·(1 − 300/400)^0.38 / 20 × 1000 kJ/kg / 4.184, outside the stored
    // limits 250–280 K.
    EXPECT_TRUE(close(lib_hvap("Gasol", 300, 1), 141.132010209074));
    EXPECT_TRUE(close(lib_lat("Gasol", 300, 1), 141.132010209074 * 1.799));
    // P is not used; 0 K is no state.
    EXPECT_TRUE(close(lib_hvap("Gasol", 300, 1e6), 141.132010209074));
    EXPECT_EQ(lib_hvap("Gasol", 0, 1), NA);
}

TEST_F(Vaporization, ZeroAtAndAboveTheVanishingTemperature)
{
    for (double T : {400.0, 450.0}) {
        EXPECT_EQ(lib_hvap("Gasol", T, 1), 0.0) << T;
        EXPECT_EQ(lib_lat("Gasol", T, 1), 0.0) << T;
    }
}

TEST_F(Vaporization, NotAvailableValues)
{
    EXPECT_EQ(lib_hvap("Negative Hvap", 300, 1), NA);
    EXPECT_EQ(lib_lat("Negative Hvap", 300, 1), LAT_NA);
    // An invalid record: the latent heat of the not-available value; the
    // export's frame refuses the record itself.
    EXPECT_EQ(hvap_record(rec("Ghost"), 300, 1), NA);
    EXPECT_EQ(lat_record(rec("Ghost"), 300, 1), LAT_NA);
    EXPECT_EQ(lib_lat("Ghost", 300, 1), NA);
}

TEST_F(Vaporization, MixtureIsMassWeighted)
{
    const double h1 = lib_hvap("Gasol", 300, 1), h2 = lib_hvap("Gasum", 300, 1);
    // (0.25·20·h1 + 0.75·40·h2) / 35.
    EXPECT_TRUE(close(lib_hvap("Gas Pair", 300, 1), (0.25 * 20 * h1 + 0.75 * 40 * h2) / 35));
    EXPECT_TRUE(close(lib_hvap("Gas Pair", 300, 1), 164.787035187323));
    // At 450 K Gasol is above its 400 K and adds 0: 0.75·40·h2(450) / 35.
    EXPECT_TRUE(close(lib_hvap("Gas Pair", 450, 1), 85.4007204596426));
    EXPECT_TRUE(close(lib_lat("Gas Pair", 450, 1), 85.4007204596426 * 1.799));
}

TEST_F(Vaporization, MixtureWithAMemberWithoutValueHasNone)
{
    EXPECT_EQ(lib_hvap("Gas With Negative", 300, 1), NA);
    EXPECT_EQ(lib_lat("Gas With Negative", 300, 1), LAT_NA);
    // A member the data set does not hold leaves no mixture at all.
    EXPECT_EQ(lib_hvap("Gas With Ghost", 300, 1), NA);
    EXPECT_EQ(lib_lat("Gas With Ghost", 300, 1), NA);
}

TEST_F(Vaporization, MassBasisMixtureRoundTrip)
{
    // Mass fractions 0.25 and 0.75 weight the per-gram values directly.
    const double h1 = lib_hvap("Gasol", 300, 1), h2 = lib_hvap("Gasum", 300, 1);
    const double h = lib_hvap("Gas Pair Mass", 300, 1);
    EXPECT_TRUE(close(h, 0.25 * h1 + 0.75 * h2));
    // The cached record keeps its stored composition; a second call gives the
    // same bits.
    EXPECT_STREQ(rec("Gas Pair Mass").fractionBasis, "Mass");
    EXPECT_EQ(lib_hvap("Gas Pair Mass", 300, 1), h);
}
