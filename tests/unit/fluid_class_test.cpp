// Fluid classes, mapped components, utility fluids, "Type" resolution and
// the corresponding gas and liquid of a fluid.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "classify/fluid_class.h"
#include "frame/module.h"
#include "test_support.h"

using namespace vireo;

namespace {

class Classes : public vireo_test::OnDataSet {
protected:
    Classes() : OnDataSet("classes") {}
};

std::string gas_of(const char* name)
{
    char out[128] = "";
    lib_comp_get_corsp_gas(name, out);
    return out;
}

std::string liquid_of(const char* name)
{
    char out[128] = "";
    lib_comp_get_corsp_liq(name, out);
    return out;
}

}  // namespace

TEST_F(Classes, MembershipOfTheThreeLists)
{
    struct Case { const char* name; int fluid, map, util; } cases[] = {
        {"Water", 1, 0, 0},         {"Steam", 1, 0, 0},         {"water", 0, 0, 0},
        {"Toluene", 0, 1, 0},       {"Aromatic Liquid", 1, 1, 0},
        {"Cooling Water", 0, 0, 1}, {"cooling water", 0, 0, 0},  // utility texts compare with case
        {"Chilled Water", 0, 0, 1}, {"Low Pressure Steam", 0, 0, 1}, {"Count", 0, 0, 0},
        {nullptr, 0, 0, 0},         {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const char* label = c.name ? c.name : "(null)";
        EXPECT_EQ(lib_comp_is_zak_fluid(c.name), c.fluid) << label;
        EXPECT_EQ(lib_comp_is_zak_map(c.name), c.map) << label;
        EXPECT_EQ(lib_comp_is_zak_util(c.name), c.util) << label;
    }
}

TEST_F(Classes, TypeChainResolution)
{
    struct Case { const char* name; int result; const char* fluidClass; } cases[] = {
        {"Toluene", 1, "Aromatic Liquid"},
        {"Deep", 1, "Aromatic Liquid"},
        {"Blend", 1, "Alcohol"},  // direct classes are tried before any recursion
        {"Blend Indirect", 1, "Aromatic Liquid"},
        {"Water", 1, "Water"},
        {"Loop A", 0, ""},  // a chain that leads back to itself stops
        {"Self", 0, ""},
        {"Loop List", 0, ""},
        {"Inherited Type", 0, ""},  // "Type" is read without inheritance
        {"Number Type", 0, ""},
        {"Nothing Here", 0, ""},
        {nullptr, 0, ""},
    };
    for (const Case& c : cases) {
        char out[128] = "";
        EXPECT_EQ(lib_comp_resolve_to_zak_fluid(c.name, out), c.result) << (c.name ? c.name : "(null)");
        EXPECT_STREQ(out, c.fluidClass) << (c.name ? c.name : "(null)");
    }
    EXPECT_EQ(lib_comp_resolve_to_zak_fluid("Toluene", nullptr), 0);
}

TEST_F(Classes, ResultsLongerThanTheBufferAreCutAt127Characters)
{
    char out[256];
    std::memset(out, '#', sizeof out);
    ASSERT_EQ(lib_comp_resolve_to_zak_fluid("Long Class Member", out), 1);
    EXPECT_EQ(std::strlen(out), 127u);
    for (std::size_t i = 128; i < sizeof out; ++i) ASSERT_EQ(out[i], '#') << i;
}

TEST_F(Classes, CorrespondingGas)
{
    struct Case { const char* name; const char* gas; } cases[] = {
        {"Steam", "Steam"},
        {"Hydrocarbon Gas", "Hydrocarbon Gas"},
        {"hydrocarbon gas", "hydrocarbon gas"},  // the name, in its own case
        {"water", "Steam"},
        {"Water, cooling", "Steam"},
        {"steam, 150 psig", "Inorganic Gas"},
        {"Alcohol", "Miscellaneous Organic Gas"},
        {"Very Heavy Hydrocarbon Liquid", "Hydrocarbon Gas"},
        {"Solid", "Solid"},
        {"solid", "solid"},
        {"Aromatic Liquid", "Miscellaneous Organic Gas"},  // the class rule comes before the map list
        {"Toluene", "Toluene"},
        {"Cooling Water", "Cooling Water"},  // by the utility list
        {"Low Pressure Steam", "Low Pressure Steam"},
        {"Miscellaneous Inorganic Liquid", "Inorganic Gas"},
        {"Unknown Stuff", "Inorganic Gas"},
        {nullptr, "Inorganic Gas"},
    };
    for (const Case& c : cases) EXPECT_EQ(gas_of(c.name), c.gas) << (c.name ? c.name : "(null)");
}

TEST_F(Classes, CorrespondingLiquid)
{
    struct Case { const char* name; const char* liquid; } cases[] = {
        {"STEAM 150", "Water"},
        {"Steam", "Water"},
        {"Water", "Water"},
        {"Water, cooling", "Miscellaneous Inorganic Liquid"},
        {"Alcohol", "Alcohol"},
        {"Light Hydrocarbon Liquid", "Light Hydrocarbon Liquid"},
        {"Miscellaneous Organic Gas", "Aromatic Liquid"},
        {"Hydrocarbon Gas", "Light Hydrocarbon Liquid"},
        {"Inorganic Gas", "Miscellaneous Inorganic Liquid"},
        {"Solid", "Solid"},
        {"Toluene", "Toluene"},
        {"Cooling Water", "Cooling Water"},
        {"Miscellaneous Inorganic Liquid", "Miscellaneous Inorganic Liquid"},
        {"Unknown Stuff", "Miscellaneous Inorganic Liquid"},
    };
    for (const Case& c : cases) EXPECT_EQ(liquid_of(c.name), c.liquid) << c.name;
    lib_comp_get_corsp_liq("Water", nullptr);  // no buffer: nothing written, no crash
}

TEST_F(Classes, CorrespondingRecordsComeFromTheCache)
{
    CdvPropertyObject* steam = cached_record("Steam");
    ASSERT_NE(steam, nullptr);
    EXPECT_EQ(prop_cache_find(prop_cache(), "Water"), nullptr);
    CdvPropertyObject* water = corsp_liq_record(*steam);
    ASSERT_NE(water, nullptr);
    EXPECT_STREQ(water->ObjectName(), "Water");
    EXPECT_EQ(water, prop_cache_find(prop_cache(), "Water"));
    EXPECT_EQ(corsp_gas_record(*steam), steam);
    EXPECT_EQ(corsp_liq_record(*steam), water);  // remembered, the same answer
}

TEST(ClassLists, AreRebuiltAfterTerminateFromTheNewDataSet)
{
    vireo_test::use_data_set("classes");
    EXPECT_EQ(lib_comp_is_zak_fluid("Steam"), 1);
    vireo_test::use_data_set("frame");  // a data set without classes
    EXPECT_EQ(lib_comp_is_zak_fluid("Steam"), 0);
    vireo_test::use_data_set("classes");
    EXPECT_EQ(lib_comp_is_zak_fluid("Steam"), 1);
    Vireo32_Terminate();
}
