// Compressibility factor: Peng-Robinson for pure components and mixtures,
// the phase words, the composition basis.
#include <gtest/gtest.h>

#include <cmath>

#include "correlations/compressibility.h"
#include "frame/module.h"
#include "test_support.h"

using namespace vireo;

namespace {

class Compressibility : public vireo_test::OnDataSet {
protected:
    Compressibility() : OnDataSet("phase") {}
    CdvPropertyObject& record(const char* name)
    {
        CdvPropertyObject* r = cached_record(name);
        EXPECT_NE(r, nullptr) << name;
        return *r;
    }
};

}  // namespace

TEST_F(Compressibility, NearTheIdealGasAtLowPressure)
{
    CdvPropertyObject& lite = record("Lite");  // Tc 500 K, Pc 40 atm
    // At Tc, α = 1; at low reduced pressure Z → 1 whatever Tr.
    EXPECT_NEAR(z_pure(lite, 500.0, 0.01), 1.0, 1e-3);
    for (double T : {150.0, 250.0, 400.0, 500.0, 1000.0}) {
        const double Z = z_pure(lite, T, 4e-5);
        EXPECT_NEAR(Z, 1.0, 1e-4) << T;
    }
    // Compressed below Tc: well under 1; a gas far above Tc: near 1.
    EXPECT_LT(z_pure(lite, 450.0, 20.0), 0.9);
    EXPECT_NEAR(z_pure(lite, 2000.0, 1.0), 1.0, 0.01);
}

TEST_F(Compressibility, NoPositiveRootGivesMinusOne)
{
    // A temperature below zero leaves neither cubic a root (nor a number).
    vireo_test::MessageCapture quiet;
    EXPECT_EQ(z_pure(record("Lite"), -100.0, 1.0), -1.0);
}

TEST_F(Compressibility, BothPhaseWordsSolveTheSameCubic)
{
    const double gas = lib_z_for_phase("Lite", 350.0, 5.0, "gas");
    EXPECT_GT(gas, 0.0);
    EXPECT_EQ(lib_z_for_phase("Lite", 350.0, 5.0, "LIQUID"), gas);
    EXPECT_EQ(lib_z_for_phase("Lite", 350.0, 5.0, "vapour"), 0.0);
    EXPECT_EQ(lib_z_for_phase("Lite", 350.0, 5.0, ""), -0.001);
    EXPECT_EQ(lib_z_for_phase("Lite", 350.0, 5.0, nullptr), -0.001);
    EXPECT_EQ(lib_z_for_phase("Nothing", 350.0, 5.0, "gas"), -0.001);
    // Water is taken as its corresponding gas, Steam, for either word.
    const double water = lib_z_for_phase("Water", 450.0, 2.0, "liquid");
    EXPECT_EQ(water, z_pure(record("Steam"), 450.0, 2.0));
}

TEST_F(Compressibility, MassAndMoleBasisGiveTheSameMixture)
{
    // Lite 3 : Heavy 4 by mass is 0.6 : 0.4 by moles.
    const double mole = lib_z_for_phase("Mix Mole", 420.0, 3.0, "gas");
    const double mass = lib_z_for_phase("Mix Mass", 420.0, 3.0, "gas");
    EXPECT_GT(mole, 0.0);
    EXPECT_NEAR(mass, mole, 1e-12);
    // The conversion runs on the call's own copy: the cached record keeps its
    // stored fractions, and the next call gives the same bits.
    const CdvPropertyObject& m = record("Mix Mass");
    EXPECT_EQ(m.memberFractions[0], 3.0);
    EXPECT_EQ(m.memberFractions[1], 4.0);
    EXPECT_EQ(lib_z_for_phase("Mix Mass", 420.0, 3.0, "gas"), mass);
}

TEST_F(Compressibility, OneMemberMixtureIsItsMember)
{
    CdvPropertyObject& alone = record("Lite Alone");
    CdvPropertyObject& lite = record("Lite");
    // Up to the rounding of prop_pow against the product forms of the squares.
    for (double P : {0.5, 5.0, 30.0}) EXPECT_NEAR(z_mixture(alone, 420.0, P), z_pure(lite, 420.0, P), 1e-10) << P;
}
