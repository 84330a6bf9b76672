// The gas mixing rules of viscosity (Reichenberg) and conductivity (Wassiljewa
// with Mason and Saxena's coefficients) form their powers per member; for
// mixtures of up to 25 members, polar ones among them, they stay within
// 1e-10 of the rules written pair by pair with a power for every pair.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <fstream>
#include <iomanip>
#include <string>

#include "correlations/conductivity.h"
#include "correlations/molecular_weight.h"
#include "correlations/units.h"
#include "correlations/viscosity.h"
#include "frame/module.h"
#include "numeric/power.h"
#include "test_support.h"

using namespace vireo;

namespace {

constexpr const char* GASES[] = {
    "Methane",  "Ethane",    "Propane",  "n-Butane",         "Isobutane",      "n-Pentane",         "Isopentane",
    "n-Hexane", "Ethylene",  "Propylene", "1-Butene",        "1,3-Butadiene",  "Acetylene",         "Nitrogen",
    "Oxygen",   "Argon",     "Hydrogen", "Helium",           "Carbon monoxide", "Carbon dioxide",   "Hydrogen sulfide",
    "Sulfur dioxide", "Ammonia", "Chlorine", "Hydrogen chloride"};
constexpr int GAS_COUNT = sizeof GASES / sizeof GASES[0];

// Uneven weights of the members.
double weight(int i) { return 1.0 + (i * 7 % 11); }

// The bundled data set with mixtures of the first 2, 5, 12 and 25 gases, in
// uneven fractions that add up to 1, on mole and on mass basis.
class ManyMembers : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char bundled[512];
        char pattern[] = "/tmp/vireo-many-members-XXXXXX";
        ASSERT_TRUE(vh_bundled_data_dir(bundled, sizeof bundled));
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory() = pattern;
        std::ifstream in(std::string(bundled) + "/size/pxprop.toml", std::ios::binary);
        std::ofstream out(directory() + "/pxprop.toml", std::ios::binary);
        out << std::setprecision(17);
        out << in.rdbuf() << '\n';
        for (int count : {2, 5, 12, 25}) {
            for (const char* basis : {"mole", "mass"}) {
                const std::string name = "Many " + std::to_string(count) + " " + basis;
                out << "[\"" << name << "\"]\n\"composition object\" = \"" << name << " Composition\"\n";
                out << "[\"" << name << " Composition\"]\n\"fraction basis\" = \"" << basis << "\"\n";
                double total = 0.0;
                for (int i = 0; i < count; ++i) total += weight(i);
                for (int i = 0; i < count; ++i) out << '"' << GASES[i] << "\" = " << weight(i) / total << '\n';
            }
        }
    }
    static void TearDownTestSuite()
    {
        std::remove((directory() + "/pxprop.toml").c_str());
        std::remove(directory().c_str());
    }
    void SetUp() override
    {
        Vireo32_Terminate();
        vh_settings_reload();
        vh_dataset_forget_all();
        vh_settings_set("Registry", "SystemCacheDir", directory().c_str());
        Vireo32_Initialize();
        lib_prop_init_set_pxprop_file_name("ZAK");
    }
    void TearDown() override
    {
        Vireo32_Terminate();
        vh_settings_reload();
        vh_dataset_forget_all();
    }
    static std::string& directory()
    {
        static std::string dir;
        return dir;
    }
    static CdvPropertyObject& mixture(int count, const char* basis)
    {
        CdvPropertyObject* m = cached_record("Many " + std::to_string(count) + " " + basis);
        EXPECT_TRUE(m && m->isMixture && m->memberCount == count);
        return *m;
    }
};

// The mole fractions of a mixture (normalised, converted from mass basis).
void mole_fractions(CdvPropertyObject& m, double* x)
{
    MoleBasisScope moles(m);
    for (int i = 0; i < m.memberCount; ++i) x[i] = m.memberFractions[i];
}

double pressure_in_bar(double atm) { return convert_units(atm, UNIT_ATM, UNIT_BAR); }

// Reichenberg's low-pressure rule with a power for every pair, in micropoise.
double reichenberg_pairwise(CdvPropertyObject& m, double T)
{
    const int n = m.memberCount;
    double x[MAX_MEMBERS], M[MAX_MEMBERS], Tc[MAX_MEMBERS], eta[MAX_MEMBERS], mu7[MAX_MEMBERS], C[MAX_MEMBERS];
    mole_fractions(m, x);
    const auto polar = [](double Tr35, double mu) { return (Tr35 + mu) / (Tr35 * (1.0 + mu)); };
    const auto theta = [](double Tr) { return prop_pow(1.0 + 0.36 * Tr * (Tr - 1.0), 1.0 / 6.0); };
    for (int i = 0; i < n; ++i) {
        CdvPropertyObject& r = *m.memberRecords[i];
        Tc[i] = r.Tc;
        M[i] = record_mw(r);
        eta[i] = vis_gas_low_pressure(r, T, 1.0);
        const double muR = 52.46 * r.DipMom * r.DipMom * pressure_in_bar(r.Pc) / (r.Tc * r.Tc);
        mu7[i] = prop_pow(10.0 * muR, 7.0);
        const double Tr = T / Tc[i];
        const double U = theta(Tr) * polar(prop_pow(Tr, 3.5), mu7[i]) / prop_pow(Tr, 0.5);
        C[i] = prop_pow(M[i], 0.25) / prop_pow(eta[i] * U, 0.5);
    }
    double H[MAX_MEMBERS][MAX_MEMBERS];
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const double Tr = T / prop_pow(Tc[i] * Tc[j], 0.5);
            const double s = M[i] + M[j];
            H[i][j] = prop_pow(M[i] * M[j] / (32.0 * s * s * s), 0.5) * (C[i] + C[j]) * (C[i] + C[j]) * theta(Tr)
                      * polar(prop_pow(Tr, 3.5), mu7[j]) / prop_pow(Tr, 0.5);
        }
    }
    double K[MAX_MEMBERS];
    for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        for (int k = 0; k < n; ++k)
            if (k != i) sum += x[k] * H[i][k] * (3.0 + 2.0 * M[k] / M[i]);
        K[i] = x[i] * eta[i] / (x[i] + eta[i] * sum);
    }
    double result = 0.0;
    for (int i = 0; i < n; ++i) {
        double below = 0.0, others = 0.0;
        for (int j = 0; j < n; ++j) {
            if (j == i) continue;
            if (j < i) below += H[i][j] * K[j];
            others += H[i][j] * K[j];
        }
        result += K[i] * (1.0 + 2.0 * below + others * others);
    }
    return result;
}

// Wassiljewa's equation with Mason and Saxena's coefficients, a power for
// every pair.
double wassiljewa_pairwise(CdvPropertyObject& m, double T)
{
    const int n = m.memberCount;
    double x[MAX_MEMBERS], M[MAX_MEMBERS], k[MAX_MEMBERS], gamma[MAX_MEMBERS], f[MAX_MEMBERS];
    mole_fractions(m, x);
    for (int i = 0; i < n; ++i) {
        CdvPropertyObject& r = *m.memberRecords[i];
        M[i] = record_mw(r);
        k[i] = cond_gas_low_pressure(r, T);
        const double Pc = pressure_in_bar(r.Pc);
        gamma[i] = 210.0 * prop_pow(r.Tc * M[i] * M[i] * M[i] / (Pc * Pc * Pc * Pc), 1.0 / 6.0);
        const double Tr = T / r.Tc;
        f[i] = std::exp(0.0464 * Tr) - std::exp(-0.2412 * Tr);
    }
    double result = 0.0;
    for (int i = 0; i < n; ++i) {
        double weights = 0.0;
        for (int j = 0; j < n; ++j) {
            const double root = 1.0 + prop_pow(gamma[j] * f[i] / (gamma[i] * f[j]), 0.5) * prop_pow(M[i] / M[j], 0.25);
            weights += x[j] * root * root / prop_pow(8.0 * (1.0 + M[i] / M[j]), 0.5);
        }
        result += x[i] * k[i] / weights;
    }
    return result;
}

}  // namespace

TEST_F(ManyMembers, GasMixingRulesStayWithinTheLastDigitsOfThePairwisePowers)
{
    for (int count : {2, 5, 12, 25}) {
        for (const char* basis : {"mole", "mass"}) {
            CdvPropertyObject& m = mixture(count, basis);
            for (double T : {200.0, 300.0, 600.0, 1500.0}) {
                const double viscosity = vis_gas_low_pressure_mixture(m, T, 1.0);
                const double reference = reichenberg_pairwise(m, T) * 1e-6;
                ASSERT_GT(reference, 0.0) << count << " at " << T;
                EXPECT_NEAR(viscosity / reference, 1.0, 1e-10) << count << " " << basis << " at " << T;

                const double conductivity = cond_gas_low_pressure_mixture(m, T, 1.0);
                const double referenceK = wassiljewa_pairwise(m, T);
                ASSERT_GT(referenceK, 0.0) << count << " at " << T;
                EXPECT_NEAR(conductivity / referenceK, 1.0, 1e-10) << count << " " << basis << " at " << T;
            }
            EXPECT_STREQ(m.fractionBasis, basis);
        }
    }
}

// The exports over the same mixtures: values for every member count, the
// dense-gas factors included.
TEST_F(ManyMembers, ExportsGiveValuesUpToTwentyFiveMembers)
{
    for (int count : {2, 5, 12, 25}) {
        const std::string name = "Many " + std::to_string(count) + " mole";
        for (double P : {1.0, 50.0}) {
            EXPECT_GT(lib_vis_for_phase(name.c_str(), 400.0, P, "gas"), 0.0) << name;
            EXPECT_GT(lib_cond_for_phase(name.c_str(), 400.0, P, "gas"), 0.0) << name;
        }
    }
}
