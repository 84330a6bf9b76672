// The units service: the library's own pairs, the host's unit dialect,
// temperatures with their offsets, and texts it cannot convert.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host_services.h"

namespace {

// Converts 1 unit (or x) of `from` to `to`; NaN when the service fails.
double convert(const char* from, const char* to, double x = 1.0) {
    double out = 0.0;
    char buffer[4] = "abc";
    const int rc = units_adjust(from, to, &x, &out, buffer, "", "b");
    EXPECT_STREQ(buffer, "abc");  // never written
    EXPECT_EQ(rc != 0, std::isnan(out)) << from << " -> " << to;
    return out;
}

constexpr double kCal = 4.184;              // thermochemical calorie, J
constexpr double kBtu = 1055.05585262;      // International Table Btu, J
constexpr double kLb = 0.45359237;          // kg
constexpr double kFt = 0.3048;              // m
constexpr double kAtm = 101325.0;           // Pa

TEST(Units, TheLibrarysPairsConvertExactly) {
    struct Case {
        const char* from;
        const char* to;
        double factor;
    };
    const Case cases[] = {
        {"W/M/DEG K", "CAL/CM/S/DEG K", 1.0 / 418.4},
        {"ATM", "BAR", 1.01325},
        {"KJ/KG/DEG K", "CAL/G/DEG K", 1.0 / 4.184},
        {"KJ/KG", "CAL/G", 1.0 / 4.184},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(convert(c.from, c.to), c.factor) << c.from << " -> " << c.to;
    EXPECT_DOUBLE_EQ(convert("W/M/DEG K", "CAL/CM/S/DEG K", 0.6), 0.6 / 418.4);
}

TEST(Units, DialectTokensAndCompounds) {
    // Each case: the SI value of one unit of `from`, converted to the SI unit `to`.
    struct Case {
        const char* from;
        const char* to;
        double si;
    };
    const Case cases[] = {
        {"PSIA", "PA", kLb * 9.80665 / (0.0254 * 0.0254)},
        {"PSI", "KPA", kLb * 9.80665 / (0.0254 * 0.0254) / 1000},
        {"MPA", "PA", 1e6},
        {"MMHG", "PA", 133.322387415},
        {"ATM", "PSIA", kAtm / (kLb * 9.80665 / (0.0254 * 0.0254))},
        {"LB/FT3", "KG/M3", kLb / (kFt * kFt * kFt)},
        {"G/CM3", "KG/M3", 1000},
        {"LB/FT^3", "kg/m3", kLb / (kFt * kFt * kFt)},
        {"CP", "PA*S", 1e-3},
        {"P", "PA-S", 0.1},
        {"UP", "PA S", 1e-7},
        {"mPa.s", "CP", 1.0},
        {"BTU/LB", "KJ/KG", kBtu / kLb / 1000},
        {"BTU/LB/DEG F", "KJ/KG/DEG K", kBtu / kLb * 1.8 / 1000},
        {"BTU/HR/FT/DEG F", "W/M/K", kBtu / 3600 / kFt * 1.8},
        {"BTU/HR FT DEG F", "W/M/DEG C", kBtu / 3600 / kFt * 1.8},
        {"CAL/G", "J/KG", kCal * 1000},
        {"KCAL/KG", "CAL/G", 1},
        {"DYN/CM", "MN/M", 1},
        {"MN/M", "N/M", 1e-3},
        {"KJ/MOL", "J/MOL", 1000},
        {"CAL/G MOL/DEG K", "J/MOL/K", kCal},
        {"LB/LBMOL", "G/MOL", 1},
        {"BTU/LB MOL", "J/MOL", kBtu / 453.59237},
        {"FT3", "M3", kFt * kFt * kFt},
        {"CM3", "M3", 1e-6},
        {"L", "CM3", 1000},
        {"MIN", "S", 60},
        {"HR", "MIN", 60},
        {"IN", "CM", 2.54},
        {"M2", "FT2", 1 / (kFt * kFt)},
        {"W/M2/K", "W M-2 K-1", 1},
        {"kg m-3", "G/CM3", 1e-3},       // plain UDUNITS syntax
        {"kg/(m.s)", "CP", 1000},        // left to UDUNITS as it stands
        {"w/m/deg k", "CAL/CM/S/DEG K", 1 / 418.4},  // the dialect ignores case
    };
    for (const Case& c : cases) EXPECT_NEAR(convert(c.from, c.to) / c.si, 1.0, 1e-12) << c.from << " -> " << c.to;
}

TEST(Units, TemperaturesConvertWithOffsetsAloneAndAsIntervalsInCompounds) {
    struct Case {
        const char* from;
        const char* to;
        double in, out;
    };
    const Case cases[] = {
        {"DEG C", "K", 100, 373.15},      {"DEG C", "DEG F", 100, 212},  {"DEG F", "DEG C", -40, -40},
        {"DEG F", "K", 32, 273.15},       {"DEG R", "K", 491.67, 273.15}, {"K", "DEG R", 300, 540},
        {"DEG K", "DEG C", 0, -273.15},   {"DEG R", "DEG F", 0, -459.67},
        {"J/KG/DEG C", "J/KG/K", 1, 1},   {"J/KG/DEG F", "J/KG/K", 1, 1.8},
        {"1/DEG R", "1/K", 1, 1.8},
    };
    for (const Case& c : cases) EXPECT_NEAR(convert(c.from, c.to, c.in), c.out, 1e-9) << c.from << " -> " << c.to;
}

TEST(Units, TextsItCannotConvertGiveNaNAndNonzero) {
    const char* cases[][2] = {
        {"ATM", "KG"},            // not convertible
        {"DEG C", "CAL/G"},
        {"FURLONGS/FORTNIGHT^", "M/S"},
        {"XYZ", "ATM"},           // not understood
        {"ATM", ""},
        {"", ""},
        {"W/", "W"},
        {"KJ/KG", "CAL/G/"},
    };
    for (auto& c : cases) EXPECT_TRUE(std::isnan(convert(c[0], c[1]))) << c[0] << " -> " << c[1];
    EXPECT_TRUE(std::isnan(convert("KJ/KG", "CAL/G")) == false);  // a failure is not remembered for another pair

    double in = 1.0, out = 0.0;
    EXPECT_NE(units_adjust(nullptr, "ATM", &in, &out, nullptr, "", "b"), 0);
    EXPECT_TRUE(std::isnan(out));
    EXPECT_NE(units_adjust("ATM", "BAR", nullptr, &out, nullptr, nullptr, nullptr), 0);
    EXPECT_NE(units_adjust("ATM", "BAR", &in, nullptr, nullptr, nullptr, nullptr), 0);
    const std::string long_text(1000, 'M');
    EXPECT_TRUE(std::isnan(convert(long_text.c_str(), "M")));
    EXPECT_EQ(units_adjust("ATM", "BAR", &in, &out, nullptr, nullptr, nullptr), 0);  // a cached pair
    EXPECT_DOUBLE_EQ(out, 1.01325);
}

TEST(Units, OpenStateIsReportedAndConversionsWorkEitherWay) {
    ASSERT_FALSE(units_is_open());
    EXPECT_DOUBLE_EQ(convert("ATM", "BAR"), 1.01325);
    units_open();
    EXPECT_TRUE(units_is_open());
    units_open();
    units_close();
    EXPECT_TRUE(units_is_open());  // opens and closes nest
    EXPECT_DOUBLE_EQ(convert("ATM", "BAR"), 1.01325);
    units_close();
    EXPECT_FALSE(units_is_open());
    units_close();  // an extra close does not go below closed
    units_open();
    EXPECT_TRUE(units_is_open());
    units_close();
}

}  // namespace
