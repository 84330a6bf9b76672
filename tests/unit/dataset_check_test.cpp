// The bundled data set, read by the library itself: every component loads as
// a valid record, and the library's own evaluation of each stored correlation
// at the ends and the middle of its range agrees with the published reference
// correlation (data/check_points.csv, written by the data set's builder from
// the original sources) within the property's tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "classify/phase.h"
#include "correlations/conductivity.h"
#include "correlations/density.h"
#include "correlations/heat_capacity.h"
#include "correlations/surface_tension.h"
#include "correlations/vaporization.h"
#include "correlations/viscosity.h"
#include "frame/module.h"
#include "test_support.h"

using namespace vireo;

namespace {

constexpr double CAL_PER_CM_S_K_IN_W_PER_M_K = 418.4;

struct CheckPoint {
    std::string component, property, unit;
    double T = 0, reference = 0, tolerance = 0;
};

// One CSV line; fields may be quoted (names such as "1,3-Butadiene").
std::vector<std::string> split_csv(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        else if (c == ',' && !quoted) fields.push_back(field), field.clear();
        else field.push_back(c);
    }
    fields.push_back(field);
    return fields;
}

std::vector<CheckPoint> load_check_points()
{
    std::ifstream in(std::string(VIREO_SOURCE_DIR) + "/data/check_points.csv");
    std::vector<CheckPoint> points;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        const auto f = split_csv(line);
        if (f.size() < 6) continue;
        points.push_back({f[0], f[1], f[4], std::stod(f[2]), std::stod(f[3]), std::stod(f[5])});
    }
    return points;
}

// The library's value of a stored correlation, in the check point's unit.
bool library_value(CdvPropertyObject& r, const CheckPoint& p, double* value)
{
    const double T = p.T;
    const double molar = 4.184 * r.MolWt;  // cal/g → J/mol
    if (p.property == "vapor_pressure" && p.unit == "mmHg") {
        double psat = 0;
        sat_point(r, T, 1.0, nullptr, &psat);
        *value = psat * 760.0;
    } else if (p.property == "cp_ideal_gas" && p.unit == "J/(mol*K)") {
        *value = cp_ideal_gas(r, T) * molar;
    } else if (p.property == "cp_liquid" && p.unit == "J/(mol*K)") {
        *value = cp_liq_pure(r, T) * molar;
    } else if (p.property == "hvap" && p.unit == "kJ/mol") {
        *value = hvap_record(r, T, 1.0) * molar / 1000.0;
    } else if (p.property == "liquid_density" && p.unit == "g/cm3") {
        *value = den_liq_saturated(r, T, 0.0);
    } else if (p.property == "liquid_viscosity" && p.unit == "cP") {
        *value = vis_liq_saturated(r, T, 0.0);
    } else if (p.property == "gas_viscosity" && p.unit == "uP") {
        *value = vis_gas_low_pressure(r, T, 0.0);
    } else if (p.property == "gas_conductivity" && p.unit == "W/(m*K)") {
        *value = cond_gas_low_pressure(r, T) * CAL_PER_CM_S_K_IN_W_PER_M_K;
    } else if (p.property == "liquid_conductivity" && p.unit == "W/(m*K)") {
        *value = cond_liq_pure(r, T, 0.0) * CAL_PER_CM_S_K_IN_W_PER_M_K;  // P = 0: no pressure factor
    } else if (p.property == "surface_tension" && p.unit == "dyn/cm") {
        *value = st_pure(r, T, 0.0);
    } else {
        return false;
    }
    return true;
}

class BundledDataSet : public vireo_test::OnDataSet {
protected:
    BundledDataSet() : OnDataSet("") {}
};

}  // namespace

TEST_F(BundledDataSet, LibraryEvaluatesEveryStoredCorrelationWithinItsTolerance)
{
    const std::vector<CheckPoint> points = load_check_points();
    ASSERT_FALSE(points.empty());
    int failures = 0;
    for (const CheckPoint& p : points) {
        CdvPropertyObject* r = cached_record(p.component);
        ASSERT_NE(r, nullptr) << p.component;
        ASSERT_TRUE(r->IsValid()) << p.component;
        double value = 0;
        ASSERT_TRUE(library_value(*r, p, &value)) << p.property << " in " << p.unit;
        const double deviation = std::fabs(value / p.reference - 1.0);
        if (!(deviation <= p.tolerance) && failures++ < 20)
            ADD_FAILURE() << p.component << " " << p.property << " at " << p.T << " K: library " << value
                          << ", reference " << p.reference << " " << p.unit << " (" << 100 * deviation
                          << " %, tolerance " << 100 * p.tolerance << " %)";
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(BundledDataSet, EveryComponentLoadsWithPositiveConstants)
{
    const std::vector<CheckPoint> points = load_check_points();
    std::string last;
    for (const CheckPoint& p : points) {
        if (p.component == last) continue;
        last = p.component;
        CdvPropertyObject* r = cached_record(p.component);
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->IsValid()) << p.component;
        EXPECT_GT(r->MolWt, 0.0) << p.component;
        EXPECT_GT(r->Tc, 0.0) << p.component;
        EXPECT_GT(r->Pc, 0.0) << p.component;
        // Known by name, with a fluid class, and keeping its own identity.
        char cls[128] = {};
        EXPECT_EQ(lib_comp_resolve_to_zak_fluid(p.component.c_str(), cls), 1) << p.component;
        EXPECT_EQ(lib_comp_is_zak_fluid(cls), 1) << p.component << ": " << cls;
        EXPECT_EQ(lib_comp_is_zak_map(p.component.c_str()), 1) << p.component;
        EXPECT_GT(lib_mw(p.component.c_str()), 0.0) << p.component;
    }
}
