// Numeric slots of the wrong kind are left out of the record, with one
// message, and the properties that need them are not available; a constant
// written with a unit is converted to the library's unit, or left out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "correlations/compressibility.h"
#include "correlations/density.h"
#include "frame/module.h"
#include "frame/status.h"
#include "test_support.h"

namespace {

class SlotKinds : public vireo_test::OnDataSet {
protected:
    SlotKinds() : OnDataSet("slots") {}
    static CdvPropertyObject& rec(const char* name) { return *vireo::cached_record(name); }
};

int messages_naming(const vireo_test::MessageCapture& capture, const std::string& a, const std::string& b)
{
    int n = 0;
    for (const std::string& m : capture.messages())
        if (m.find(a) != std::string::npos && m.find(b) != std::string::npos) ++n;
    return n;
}

}  // namespace

TEST_F(SlotKinds, AConstantWrittenAsTextIsLeftOutWithOneMessage)
{
    vireo_test::MessageCapture capture;
    CdvPropertyObject& r = rec("Toluene Tc Text");
    EXPECT_EQ(messages_naming(capture, "\"Toluene Tc Text\"", "\"Tc\""), 1);
    EXPECT_EQ(r.Tc, 0.0);

    // Properties that need Tc are not available, and say which slot.
    EXPECT_EQ(vireo::den_liq_pure(r, 300.0, 1.0), -0.001);
    EXPECT_EQ(vireo::z_pure(r, 300.0, 1.0), -0.001);
    double ts = 0, ps = 0;
    char phase[128] = "";
    EXPECT_EQ(lib_phas("Toluene Tc Text", 300.0, 1.0, &ts, &ps, phase), 0);
    vireo_status status{};
    vireo_status_get(&status);
    ASSERT_EQ(status.count, 1);
    EXPECT_EQ(status.notes[0].reason, VIREO_REASON_MISSING_SLOT);
    EXPECT_STREQ(status.notes[0].record, "Toluene Tc Text");
    EXPECT_STREQ(status.notes[0].item, "Tc");

    // Loading it again (the record is cached) says nothing more.
    rec("Toluene Tc Text");
    lib_den_for_phase("Toluene Tc Text", 300.0, 1.0, "liquid");
    EXPECT_EQ(messages_naming(capture, "\"Toluene Tc Text\"", "\"Tc\""), 1);
}

TEST_F(SlotKinds, APressureInKilopascalsIsConvertedToAtmospheres)
{
    CdvPropertyObject& kpa = rec("Toluene Pc kPa");
    CdvPropertyObject& atm = rec("Toluene Pc atm");
    EXPECT_NEAR(kpa.Pc, 44.510239328892176, 1e-12);
    for (double T : {300.0, 450.0}) {
        const double liquid = vireo::den_liq_pure(kpa, T, 10.0);
        EXPECT_NEAR(liquid, vireo::den_liq_pure(atm, T, 10.0), 1e-9 * liquid) << T;
        const double gas = vireo::den_gas_pure(kpa, T + 200.0, 5.0);
        EXPECT_NEAR(gas, vireo::den_gas_pure(atm, T + 200.0, 5.0), 1e-9 * gas) << T;
    }
}

TEST_F(SlotKinds, AUnitThatCannotBeConvertedIsRefusedWithAMessage)
{
    struct Case {
        const char* record;
        const char* slot;
    };
    const Case cases[] = {{"Toluene Pc Furlongs", "Pc"}, {"Toluene Coefficient Unit", "DenLiqB"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        vireo_test::MessageCapture capture;
        CdvPropertyObject& r = rec(c.record);
        EXPECT_EQ(messages_naming(capture, std::string("\"") + c.record + "\"", std::string("\"") + c.slot + "\""),
                  1);
        vireo::status_reset();
        EXPECT_EQ(vireo::den_liq_pure(r, 300.0, 1.0), -0.001);
        const vireo_status status = vireo::status_snapshot();
        ASSERT_EQ(status.count, 1);
        EXPECT_EQ(status.notes[0].reason, VIREO_REASON_MISSING_SLOT);
        EXPECT_STREQ(status.notes[0].item, c.slot);
    }
}
