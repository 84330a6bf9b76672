// Heat capacity, the Lee–Kesler residual tables and Cp/Cv.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "correlations/heat_capacity.h"
#include "correlations/lee_kesler_tables.h"
#include "correlations/molecular_weight.h"
#include "heat_family_support.h"

using namespace vireo;
using heat_test::close;
using heat_test::MemoryStream;
using heat_test::NA;

namespace {

constexpr double R = 1.98719;

class HeatCapacity : public heat_test::OnHeatData {};

std::vector<std::vector<std::string>> read_csv(const std::string& path)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> cells;
        std::stringstream fields(line);
        for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

void expect_table_matches_csv(const char* file, const double (&table)[LK_TR_COUNT][LK_PR_COUNT])
{
    const auto rows = read_csv(std::string(VIREO_SOURCE_DIR) + "/data/lee-kesler/" + file);
    ASSERT_EQ(rows.size(), 1u + LK_TR_COUNT) << file;
    ASSERT_EQ(rows[0].size(), 1u + LK_PR_COUNT) << file;
    for (int j = 0; j < LK_PR_COUNT; ++j)
        EXPECT_EQ(std::strtod(rows[0][j + 1].c_str(), nullptr), LK_PR_GRID[j]) << file << " Pr column " << j;
    for (int i = 0; i < LK_TR_COUNT; ++i) {
        const auto& row = rows[i + 1];
        ASSERT_EQ(row.size(), 1u + LK_PR_COUNT) << file << " row " << i;
        EXPECT_EQ(std::strtod(row[0].c_str(), nullptr), LK_TR_GRID[i]) << file << " Tr row " << i;
        for (int j = 0; j < LK_PR_COUNT; ++j)
            EXPECT_EQ(std::strtod(row[j + 1].c_str(), nullptr), table[i][j])
                << file << " Tr " << row[0] << " Pr " << rows[0][j + 1];
    }
}

}  // namespace

// ---- the residual tables ----

TEST(LeeKeslerTables, AreTheCsvFilesCellByCell)
{
    expect_table_matches_csv("cp_residual_simple.csv", LK_CP_RESIDUAL_SIMPLE);
    expect_table_matches_csv("cp_residual_deviation.csv", LK_CP_RESIDUAL_DEVIATION);
}

TEST(LeeKeslerResidual, LookupCases)
{
    // Expected values over R; nullopt: not available; unchecked where the
    // case is about the other table.
    struct Case {
        const char* what;
        double Tr, Pr;
        std::optional<double> simple, deviation;
        bool checkSimple = true;
    };
    const Case cases[] = {
        {"exact corner", 0.30, 0.01, 2.805, 8.462},
        {"Tr 0.10: simple extrapolates rows 0.30/0.35, deviation clamps to 0.15", 0.10, 0.01, 2.785, 4.604},
        {"critical cell holds -1 in both tables", 1.00, 1.0, std::nullopt, std::nullopt},
        {"deviation corners include -1 cells", 0.99, 1.1, std::nullopt, std::nullopt, false},
        {"interior: the mean of four corners", 2.1, 0.3, 0.074, 0.03875},
        {"uneven grid: the cell below, extrapolated", 1.025, 0.01, 0.0165, 0.0335},
        // Beyond both grid ends the end cells extrapolate; the deviation
        // comes out non-positive there and is not available.
        {"beyond the grids", 6.0, 1e-4, 0.0017425, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double s = cp_residual_simple(c.Tr, c.Pr);
        const double d = cp_residual_deviation(c.Tr, c.Pr);
        if (c.checkSimple) {
            if (c.simple) EXPECT_TRUE(close(s, *c.simple * R));
            else EXPECT_EQ(s, NA);
        }
        if (c.deviation) EXPECT_TRUE(close(d, *c.deviation * R));
        else EXPECT_EQ(d, NA);
    }
}

// ---- pure components ----

TEST_F(HeatCapacity, PureEquationsWorkedByHand)
{
    CdvPropertyObject& gasol = rec("Gasol");
    // (40 + 0.1·300 + 1e-4·300² + 1e-7·300³) / 20 kJ/(kg·K) / 4.184, outside
    // the stored limits 250–280 K.
    EXPECT_TRUE(close(cp_liq_pure(gasol, 300), 0.976338432122371));
    // (30 + 0.01·300 + 1e-5·300² + 1e-8·300³ + 1e-11·300⁴) / 20 / 4.184.
    EXPECT_TRUE(close(cp_ideal_gas(gasol, 300), 0.409309273422562));
    // Tr 0.75, Pr 0.01: cp° + (0.044 + 0.2·0.129)·R / 20.
    EXPECT_TRUE(close(cp_gas_pure(gasol, 300, 0.4), 0.416244566522562));
    // Tr 0.30, Pr 0.01: cp°(120 K) + (2.805 + 0.2·8.462)·R / 20.
    EXPECT_TRUE(close(cp_gas_pure(gasol, 120, 0.4), 0.821660486045698));
}

TEST_F(HeatCapacity, GasWithoutResidualKeepsItsIdealGasValue)
{
    CdvPropertyObject& gasol = rec("Gasol");
    EXPECT_EQ(cp_gas_pure(gasol, 400, 40), cp_ideal_gas(gasol, 400));  // Tr 1.00, Pr 1.0
    EXPECT_EQ(cp_gas_pure(gasol, 396, 44), cp_ideal_gas(gasol, 396));  // Tr 0.99, Pr 1.1
}

TEST_F(HeatCapacity, InvalidRecordsAndNonPositiveEquationsAreNotAvailable)
{
    CdvPropertyObject& ghost = rec("Ghost");
    CdvPropertyObject& bare = rec("Negative Hvap");  // no heat-capacity coefficients
    for (CdvPropertyObject* r : {&ghost, &bare}) {
        EXPECT_EQ(cp_liq_pure(*r, 300), NA);
        EXPECT_EQ(cp_ideal_gas(*r, 300), NA);
        EXPECT_EQ(cp_gas_pure(*r, 300, 1), NA);
    }
    EXPECT_EQ(lib_cp_for_phase("Ghost", 300, 1, "gas"), NA);
}

TEST_F(HeatCapacity, DispatchTable)
{
    struct Case {
        const char* name;
        const char* phase;
        std::function<double()> expected;
    };
    const double T = 300, P = 0.4;
    const Case cases[] = {
        {"Gasol", "", [] { return NA; }},
        {"Gasol", "solid", [] { return 0.0; }},
        {"Gasol", "LIQUID", [&] { return cp_liq_pure(rec("Gasol"), T); }},
        {"Gasol", "Gas", [&] { return cp_gas_pure(rec("Gasol"), T, P); }},
        // A pure component is computed on its corresponding record.
        {"Steam", "liquid", [&] { return cp_liq_pure(rec("Water"), T); }},
        {"Steam", "gas", [&] { return cp_gas_pure(rec("Steam"), T, P); }},
        {"Gas Pair", "liquid", [&] { return cp_liq_mixture(rec("Gas Pair"), T, P); }},
        {"Gas Pair", "gas", [&] { return cp_gas_mixture(rec("Gas Pair"), T, P); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.phase);
        const double value = lib_cp_for_phase(c.name, T, P, c.phase);
        EXPECT_EQ(value, c.expected());
    }
    EXPECT_NE(cp_liq_pure(rec("Water"), T), cp_liq_pure(rec("Steam"), T));
}

TEST_F(HeatCapacity, HeatRatioDispatchTable)
{
    CdvPropertyObject& gasol = rec("Gasol");
    const double T = 300, P = 0.4;
    EXPECT_EQ(sp_heat_ratio_dispatch(gasol, T, P, ""), NA);
    EXPECT_EQ(sp_heat_ratio_dispatch(gasol, T, P, "liquid"), NA);
    EXPECT_EQ(sp_heat_ratio_dispatch(rec("Gas Pair"), T, P, "Liquid"), NA);
    EXPECT_EQ(sp_heat_ratio_dispatch(gasol, T, P, "solid"), 0.0);
    EXPECT_EQ(sp_heat_ratio_dispatch(gasol, T, P, "GAS"), sp_heat_ratio_pure(gasol, T, P));
    // The export always asks for the gas.
    EXPECT_EQ(lib_sp_heat_ratio("Gasol", T, P), sp_heat_ratio_pure(gasol, T, P));
    EXPECT_EQ(lib_sp_heat_ratio("Gas Pair", T, P), sp_heat_ratio_mixture(rec("Gas Pair"), T, P));
}

TEST_F(HeatCapacity, HeatRatioWorkedFigures)
{
    // Cp 0.5 cal/(g·K), MolWt 18: 0.5 / (0.5 − 1.98719/18).
    EXPECT_NEAR(cp_gas_pure(rec("Vapour Half"), 300, 0.01), 0.5, 1e-12);
    EXPECT_NEAR(lib_sp_heat_ratio("Vapour Half", 300, 0.01), 1.28337, 5e-6);
    // Cp 0.1 does not exceed R/M: 0.
    EXPECT_NEAR(cp_gas_pure(rec("Vapour Tenth"), 300, 0.01), 0.1, 1e-12);
    EXPECT_EQ(lib_sp_heat_ratio("Vapour Tenth", 300, 0.01), 0.0);
    EXPECT_EQ(sp_heat_ratio_pure(rec("Ghost"), 300, 0.01), NA);
    EXPECT_EQ(sp_heat_ratio_pure(rec("Negative Hvap"), 300, 0.01), 0.0);  // no Cp
}

// ---- mixtures: members' per-gram values weighted by mass ----

TEST_F(HeatCapacity, GasMixtureIsTheMassWeightedMeanOfItsMembers)
{
    const double T = 300, P = 1e-4;
    const double c1 = lib_cp_for_phase("Gasol", T, P, "gas");
    const double c2 = lib_cp_for_phase("Gasum", T, P, "gas");
    const double yM1 = 0.25 * 20, yM2 = 0.75 * 40;
    EXPECT_TRUE(close(lib_cp_for_phase("Gas Pair", T, P, "gas"), (yM1 * c1 + yM2 * c2) / (yM1 + yM2)));
    const double l1 = lib_cp_for_phase("Gasol", T, P, "liquid");
    const double l2 = lib_cp_for_phase("Gasum", T, P, "liquid");
    EXPECT_TRUE(close(lib_cp_for_phase("Gas Pair", T, P, "liquid"), (yM1 * l1 + yM2 * l2) / (yM1 + yM2)));
}

TEST_F(HeatCapacity, OneMemberMixtureEqualsItsMember)
{
    for (const char* phase : {"liquid", "gas"})
        EXPECT_DOUBLE_EQ(lib_cp_for_phase("Gasol Alone", 300, 0.4, phase), lib_cp_for_phase("Gasol", 300, 0.4, phase))
            << phase;
    EXPECT_DOUBLE_EQ(lib_sp_heat_ratio("Gasol Alone", 300, 0.4), lib_sp_heat_ratio("Gasol", 300, 0.4));
}

TEST_F(HeatCapacity, MixtureHeatRatioUsesTheMassWeightedCp)
{
    const double T = 300, P = 1e-4;
    const double yM1 = 0.25 * 20, yM2 = 0.75 * 40;
    const double cp = (yM1 * lib_cp_for_phase("Gasol", T, P, "gas") + yM2 * lib_cp_for_phase("Gasum", T, P, "gas")) /
                      (yM1 + yM2);
    EXPECT_TRUE(close(lib_sp_heat_ratio("Gas Pair", T, P), cp / (cp - R / (yM1 + yM2))));
}

TEST_F(HeatCapacity, MixtureWithAMemberTheDataSetLacksHasNone)
{
    for (const char* phase : {"liquid", "gas"})
        EXPECT_EQ(lib_cp_for_phase("Gas With Ghost", 300, 0.4, phase), -0.001) << phase;
}

TEST_F(HeatCapacity, MassBasisRoundTrip)
{
    // Mass fractions 1 : 3 weight the per-gram values directly.
    const double l1 = lib_cp_for_phase("Gasol", 300, 0.4, "liquid");
    const double l2 = lib_cp_for_phase("Gasum", 300, 0.4, "liquid");
    for (const char* name : {"Gas Pair Mass"}) {
        SCOPED_TRACE(name);
        const double cp = lib_cp_for_phase(name, 300, 0.4, "liquid");
        EXPECT_TRUE(close(cp, 0.25 * l1 + 0.75 * l2));
        // The conversion runs on the call's own copy: the cached record keeps
        // its stored fractions, and the next call gives the same bits.
        const CdvPropertyObject& m = rec(name);
        EXPECT_EQ(m.memberFractions[1], 3.0 * m.memberFractions[0]);
        EXPECT_EQ(lib_cp_for_phase(name, 300, 0.4, "liquid"), cp);
    }
}

TEST(HeatCapacityBundled, NaturalGasAtLowPressureIsMassWeighted)
{
    vireo_test::use_data_set("");
    const double T = 300, P = 1e-4;
    const double cp = lib_cp_for_phase("Natural Gas", T, P, "gas");
    CdvPropertyObject* ng = cached_record("Natural Gas");
    ASSERT_TRUE(ng && ng->isMixture && ng->memberCount >= 5);
    double weighted = 0, mass = 0;
    for (int i = 0; i < ng->memberCount; ++i) {
        const double yM = ng->memberFractions[i] * ng->memberRecords[i]->MolWt;
        weighted += yM * lib_cp_for_phase(ng->memberNames[i].Text(), T, P, "gas");
        mass += yM;
    }
    EXPECT_TRUE(close(cp, weighted / mass));
    Vireo32_Terminate();
}

TEST(HeatCapacityBundled, MemberWithoutAHeatCapacityLeavesTheMixtureWithout)
{
    vireo_test::use_data_set("");
    {
        // Liquid isopropanol at 680 K, above its critical temperature, has
        // no heat capacity: the mixture sum used to take its -0.001 in and
        // gave 0.401 cal/(g·K).
        MemoryStream s("Isopropanol");
        s.set_composition("Isopropanol", 0.5, "Water", 0.5, "mole");
        ASSERT_EQ(lib_cp_for_phase("Isopropanol", 680, 1, "liquid"), NA);
        EXPECT_EQ(lib_cp_for_stream(s.get(), 680, 1, "liquid"), NA);
        // Members with values: the mass-weighted mean.
        const double yM1 = 0.5 * lib_mw("Isopropanol"), yM2 = 0.5 * lib_mw("Water");
        const double mean = (yM1 * lib_cp_for_phase("Isopropanol", 300, 1, "liquid") +
                             yM2 * lib_cp_for_phase("Water", 300, 1, "liquid")) /
                            (yM1 + yM2);
        EXPECT_TRUE(close(lib_cp_for_stream(s.get(), 300, 1, "liquid"), mean));
    }
    Vireo32_Terminate();
}

// ---- stream forms ----

TEST_F(HeatCapacity, StreamForms)
{
    MemoryStream plain("Gasol");
    for (const char* phase : {"liquid", "gas", "", "solid"})
        EXPECT_EQ(lib_cp_for_stream(plain.get(), 300, 0.4, phase), lib_cp_for_phase("Gasol", 300, 0.4, phase))
            << phase;
    EXPECT_EQ(lib_cp_for_stream(nullptr, 300, 0.4, "gas"), NA);
}

TEST_F(HeatCapacity, StreamMolecularWeightReachesTheCorrespondingRecord)
{
    MemoryStream steam("Steam");
    steam.set_molecular_weight(36.0);  // twice Water's
    EXPECT_TRUE(close(lib_cp_for_stream(steam.get(), 300, 1, "liquid"), cp_liq_pure(rec("Water"), 300) / 2));
    EXPECT_FALSE(rec("Water").StreamBound());
    EXPECT_FALSE(rec("Steam").StreamBound());
}

TEST_F(HeatCapacity, StreamCompositionGivesItsMixtureValue)
{
    MemoryStream s("Gasol");
    s.set_composition("Gasol", 1.0, "Gasum", 3.0, "mass");
    for (const char* phase : {"liquid", "gas"})
        EXPECT_TRUE(close(lib_cp_for_stream(s.get(), 300, 0.4, phase), lib_cp_for_phase("Gas Pair Mass", 300, 0.4, phase)))
            << phase;
}
