// Thermal conductivity: Missenard's factor, the liquid and gas equations,
// the Stiel–Thodos term, and the mixing rules.
#include <gtest/gtest.h>

#include <cmath>

#include "correlations/conductivity.h"
#include "correlations/units.h"
#include "frame/entry.h"
#include "frame/module.h"
#include "frame/text.h"
#include "numeric/power.h"
#include "support/records.h"
#include "test_support.h"

using namespace vireo;

namespace {

using vireo_test::record;

constexpr double CAL_PER_CM_S_K = 418.4;  // W/(m·K)


class Conductivity : public vireo_test::OnDataSet {
protected:
    Conductivity() : OnDataSet("transport") {}
};

}  // namespace

TEST(MissenardFactor, ColumnOfTheGridPressureBelowAndRowsThatBracketTr)
{
    struct Case {
        double Tr, Pr, Q;
    };
    const Case cases[] = {
        {0.75, 0.75, 0.0},       // no correction at or below Pr 0.75
        {0.75, 0.76, 0.027},     // column 1, rows 0.7 and 0.8
        {0.65, 20.0, 0.0245},    // column 10, rows 0.6 and 0.7
        {0.9, 300.0, 0.044},     // column 200, extrapolated from rows 0.7 and 0.8
        {0.4, 2.0, 0.009},       // column 1, extrapolated from rows 0.5 and 0.6
        {0.65, 5.0, 0.0225},     // exactly 5: column 5
        {0.65, std::nextafter(5.0, 0.0), 0.0165},  // just below 5: column 1
        {0.6, 100.0, 0.025},     // a node of the grid
        {0.1, 1.0, 0.0},         // extrapolates below zero: no correction
    };
    for (const Case& c : cases)
        EXPECT_NEAR(cond_liq_pressure_factor(c.Tr, c.Pr), c.Q, 1e-12) << "Tr " << c.Tr << " Pr " << c.Pr;
}

TEST_F(Conductivity, LiquidPressureCorrectionMultipliesByOnePlusQTimesPrToThePointSeven)
{
    CdvPropertyObject& liquid = record("Liq Inorganic");  // Tr 0.65 at 260 K, Pr 20 at 200 atm
    const double uncorrected = cond_liq_pure(liquid, 260.0, 0.0);
    const double expected = (0.2 - 2.0e-4 * 260.0) / CAL_PER_CM_S_K;
    EXPECT_NEAR(uncorrected, expected, 1e-12 * expected);
    EXPECT_NEAR(cond_liq_pure(liquid, 260.0, 200.0) / uncorrected, 1.19947, 1e-5);
    EXPECT_EQ(cond_liq_pure(liquid, 260.0, 7.5), uncorrected);  // Pr 0.75
    EXPECT_EQ(cond_liq_pure(liquid, 260.0, -1.0), NOT_AVAILABLE);
}

TEST_F(Conductivity, LiquidEquationFollowsTheFluidType)
{
    CdvPropertyObject& organic = record("Liq Organic");  // KLiqC = 500 K
    const double atC = convert_units(prop_pow(10.0, -1.0), UNIT_W_PER_M_K, UNIT_CAL_PER_CM_S_K);
    EXPECT_EQ(cond_liq_pure(organic, 500.0, 1.0), atC);
    EXPECT_EQ(cond_liq_pure(organic, 501.0, 1.0), NOT_AVAILABLE);
    const double organic400 = cond_liq_pure(organic, 400.0, 1.0);
    EXPECT_NEAR(organic400, prop_pow(10.0, -1.0 + 0.5 * std::pow(0.2, 2.0 / 7.0)) / CAL_PER_CM_S_K, 1e-12);

    copy_text(organic.fluidType, sizeof organic.fluidType, "organic");
    EXPECT_EQ(cond_liq_pure(organic, 400.0, 1.0), organic400);
    copy_text(organic.fluidType, sizeof organic.fluidType, "INORGANIC");
    const double inorganic = (-1.0 + 0.5 * 400.0 + 500.0 * 400.0 * 400.0) / CAL_PER_CM_S_K;
    EXPECT_NEAR(cond_liq_pure(organic, 400.0, 1.0), inorganic, 1e-12 * inorganic);
    for (const char* other : {"Mineral", "", "Organic "}) {
        copy_text(organic.fluidType, sizeof organic.fluidType, other);
        EXPECT_EQ(cond_liq_pure(organic, 400.0, 1.0), NOT_AVAILABLE) << '"' << other << '"';
    }
}

TEST(StielThodos, RangeBoundariesBelongToTheLowerRange)
{
    const double gamma = 1.5, Zc = 0.3;
    const double scale = gamma * Zc * Zc * Zc * Zc * Zc;
    EXPECT_DOUBLE_EQ(dense_gas_term(0.5, gamma, Zc), 1.4e-7 * (std::exp(0.535 * 0.5) - 1.0) / scale);
    EXPECT_DOUBLE_EQ(dense_gas_term(std::nextafter(0.5, 1.0), gamma, Zc),
                     1.31e-7 * (std::exp(0.67 * std::nextafter(0.5, 1.0)) - 1.069) / scale);
    EXPECT_DOUBLE_EQ(dense_gas_term(2.0, gamma, Zc), 1.31e-7 * (std::exp(0.67 * 2.0) - 1.069) / scale);
    EXPECT_DOUBLE_EQ(dense_gas_term(std::nextafter(2.0, 3.0), gamma, Zc),
                     2.976e-8 * (std::exp(1.155 * std::nextafter(2.0, 3.0)) + 2.016) / scale);
    EXPECT_EQ(dense_gas_term(0.0, gamma, Zc), 0.0);
}

TEST_F(Conductivity, GasIsTheLowPressureValuePlusTheDenseGasTerm)
{
    CdvPropertyObject& gas = record("Gas A");
    const double k0 = cond_gas_low_pressure(gas, 300.0);
    EXPECT_NEAR(k0, (0.003 + 8.0e-5 * 300.0 - 1.5e-8 * 300.0 * 300.0) / CAL_PER_CM_S_K, 1e-15);
    const double k1 = cond_gas_pure(gas, 300.0, 1.0);
    const double k50 = cond_gas_pure(gas, 300.0, 50.0);
    EXPECT_GT(k1, k0);
    EXPECT_GT(k50, k1);
    EXPECT_EQ(cond_gas_pure(gas, 300.0, 0.0), NOT_AVAILABLE);  // no gas density at P = 0
    // Outside KVapTMin..KVapTMax the equation is used as it stands.
    EXPECT_NEAR(cond_gas_low_pressure(gas, 2000.0), (0.003 + 0.16 - 0.06) / CAL_PER_CM_S_K, 1e-15);
}

TEST_F(Conductivity, OneMemberMixturesGiveTheirMember)
{
    CdvPropertyObject& liquid = record("Liq Inorganic");
    CdvPropertyObject& gas = record("Gas A");
    EXPECT_NEAR(cond_liq_mixture(record("One Liquid"), 260.0, 50.0), cond_liq_pure(liquid, 260.0, 50.0), 1e-15);
    EXPECT_NEAR(cond_gas_low_pressure_mixture(record("One Gas"), 300.0, 1.0), cond_gas_low_pressure(gas, 300.0),
                1e-9 * cond_gas_low_pressure(gas, 300.0));
}

TEST_F(Conductivity, MassBasisMixturesAreComputedOnMoleFractionsAndKeepTheirBasis)
{
    struct Pair {
        const char* mass;
        const char* mole;
        double T, P;
        double (*rule)(CdvPropertyObject&, double, double);
    };
    const Pair pairs[] = {
        {"Liq Pair Mass", "Liq Pair Mole", 300.0, 20.0, cond_liq_mixture},
        {"Gas Pair Mass", "Gas Pair Mole", 450.0, 30.0, cond_gas_mixture},
        {"Gas Pair Mass", "Gas Pair Mole", 450.0, 30.0, cond_gas_low_pressure_mixture},
    };
    for (const Pair& p : pairs) {
        CdvPropertyObject& mass = record(p.mass);
        const double onMole = p.rule(record(p.mole), p.T, p.P);
        ASSERT_GT(onMole, 0.0) << p.mole;
        EXPECT_NEAR(p.rule(mass, p.T, p.P), onMole, 1e-12 * onMole) << p.mass;
        EXPECT_STREQ(mass.fractionBasis, "mass");
        EXPECT_NEAR(mass.memberFractions[0] + mass.memberFractions[1], 1.0, 1e-15);
    }
}

TEST_F(Conductivity, LiMixtureLiesBetweenItsMembers)
{
    const double k1 = cond_liq_pure(record("Liq Inorganic"), 300.0, 20.0);
    const double k2 = cond_liq_pure(record("Liq Organic"), 300.0, 20.0);
    const double km = cond_liq_mixture(record("Liq Pair Mole"), 300.0, 20.0);
    EXPECT_GT(km, std::min(k1, k2));
    EXPECT_LT(km, std::max(k1, k2));
}

TEST_F(Conductivity, PhaseWords)
{
    struct Case {
        const char* name;
        const char* phase;
        double T, P;
        bool available;
    };
    const Case cases[] = {
        {"Liq Inorganic", "LIQUID", 260.0, 1.0, true},
        {"Gas A", "Gas", 300.0, 1.0, true},
        {"One Liquid", "liquid", 260.0, 1.0, true},
        {"Gas Pair Mole", "gas", 450.0, 1.0, true},
    };
    for (const Case& c : cases) {
        const double k = lib_cond_for_phase(c.name, c.T, c.P, c.phase);
        EXPECT_GT(k, 0.0) << c.name << ' ' << c.phase;
    }
    EXPECT_EQ(lib_cond_for_phase("Gas A", 300.0, 1.0, ""), -0.001);
    EXPECT_EQ(lib_cond_for_phase("Gas A", 300.0, 1.0, nullptr), -0.001);
    EXPECT_EQ(lib_cond_for_phase("Gas A", 300.0, 1.0, "solid"), 0.0);
    EXPECT_EQ(lib_cond_for_phase("Nothing", 300.0, 1.0, "gas"), -0.001);
    EXPECT_EQ(lib_cond_for_phase("Liq Inorganic", 260.0, 1.0, "liquid"),
              cond_liq_pure(record("Liq Inorganic"), 260.0, 1.0));
}

// With the bundled data set, the dense-gas term gives nitrogen at 300 K the
// measured rise of about 2.6 mW/(m·K) from 1 to 50 atm, and a gas mixture a
// rise of the same order.
TEST(ConductivityBundled, DenseGasTermGivesTheMeasuredPressureRise)
{
    vireo_test::use_data_set("");
    const double toMilliwatt = CAL_PER_CM_S_K * 1000.0;
    const double n1 = lib_cond_for_phase("Nitrogen", 300.0, 1.0, "gas");
    const double n50 = lib_cond_for_phase("Nitrogen", 300.0, 50.0, "gas");
    ASSERT_GT(n1, 0.0);
    EXPECT_NEAR(n1 * toMilliwatt, 26.0, 1.0);
    const double rise = (n50 - n1) * toMilliwatt;
    EXPECT_GE(rise, 2.0);
    EXPECT_LE(rise, 3.2);

    const double a1 = lib_cond_for_phase("Air", 300.0, 1.0, "gas");
    const double a50 = lib_cond_for_phase("Air", 300.0, 50.0, "gas");
    ASSERT_GT(a1, 0.0);
    EXPECT_GT((a50 - a1) * toMilliwatt, 1.0);
    Vireo32_Terminate();
}

// Li's rule over the bundled natural gas as a liquid: with every member liquid
// (110 K) the mixture lies near methane, its main member; above nitrogen's
// critical point (150 K) nitrogen has no liquid density, and the mixture has
// no liquid conductivity rather than the tenth of methane's that nitrogen's
// -0.001 in the sums made of it.
TEST(ConductivityBundled, LiquidMixtureWithAMemberWithoutValueHasNone)
{
    vireo_test::use_data_set("");
    const double mixture = lib_cond_for_phase("Natural Gas", 110.0, 40.0, "liquid");
    const double methane = lib_cond_for_phase("Methane", 110.0, 40.0, "liquid");
    ASSERT_GT(methane, 0.0);
    EXPECT_NEAR(mixture, methane, 0.05 * methane);
    EXPECT_EQ(lib_cond_for_phase("Natural Gas", 150.0, 40.0, "liquid"), -0.001);
    Vireo32_Terminate();
}
