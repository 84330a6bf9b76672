// Slot values of host objects in the host's units: the three forms, their
// lookup order, and the units service's open state around the conversion.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cmath>
#include <string>

#include "host_services.h"
#include "test_support.h"

namespace {

// Calls of units_open and units_close, counted on their way to the host.
std::atomic<int> g_opens{0};  // the threads test converts units too
std::atomic<int> g_closes{0};

template <class Function>
Function host_function(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int units_open(void)
{
    ++g_opens;
    static const auto real = host_function<int (*)(void)>("units_open");
    return real();
}

extern "C" int units_close(void)
{
    ++g_closes;
    static const auto real = host_function<int (*)(void)>("units_close");
    return real();
}

namespace {

constexpr double ATM_IN_BAR = 1.01325;
constexpr const char* DATA_SET = "slot-units";

char* text(const char* s) { return const_cast<char*>(s); }

class SlotUnits : public ::testing::Test {
protected:
    void SetUp() override
    {
        vh_mem_path(DATA_SET, path, sizeof path);
        vh_object_create(DATA_SET, "Parent");
        vh_object_set_number_units(DATA_SET, "Parent", "Inherited", 3.0, "ATM");
        vh_object_create(DATA_SET, "Stream");
        vh_object_set_parent(DATA_SET, "Stream", "Parent");
        vh_object_set_number_units(DATA_SET, "Stream", "Both", 2.0, "ATM");
        vh_object_set_number_units(DATA_SET, "Stream", "StreamOnly", 4.0, "ATM");
        vh_object_create(DATA_SET, "Object");
        vh_object_set_number_units(DATA_SET, "Object", "Both", 1.0, "ATM");
        vh_object_set_number_units(DATA_SET, "Object", "Mass", 1.0, "KG");
        // Slots that are not numbers with units, alike on the object and the stream.
        const char* items[] = {"1 ATM"};
        for (const char* name : {"Object", "Stream"}) {
            vh_object_set_number(DATA_SET, name, "Bare", 5.0);
            vh_object_set_text(DATA_SET, name, "Text", "5 ATM");
            vh_object_set_list(DATA_SET, name, "List", items, 1);
            vh_object_set_list(DATA_SET, name, "Empty List", items, 0);
        }
        object = vh_value_object_open(path, "Object");
        stream = vh_stream_open(path, "Stream");
        ASSERT_TRUE(object && stream);
    }
    void TearDown() override
    {
        vh_value_object_close(object);
        vh_stream_close(stream);
        for (const char* name : {"Object", "Stream", "Parent"}) vh_object_destroy(DATA_SET, name);
    }
    char path[128];
    CdvValueObject* object = nullptr;
    CdvStream* stream = nullptr;
};

}  // namespace

TEST_F(SlotUnits, ConvertsANumberWithUnits)
{
    double v = 0.0;
    EXPECT_EQ(GetSlotValueInUnits(object, text("Both"), &v, text("BAR")), 1);
    EXPECT_NEAR(v, ATM_IN_BAR, 1e-12);
    EXPECT_EQ(GetSlotValueInUnits(stream, text("Both"), &v, text("BAR")), 1);
    EXPECT_NEAR(v, 2.0 * ATM_IN_BAR, 1e-12);
}

TEST_F(SlotUnits, TextListsAndBareNumbersGiveZeroInEveryForm)
{
    for (const char* slot : {"Text", "List", "Empty List", "Bare"}) {
        for (const char* units : {"BAR", ""}) {
            double v = -7.0;
            EXPECT_EQ(GetSlotValueInUnits(object, text(slot), &v, text(units)), 0) << slot;
            EXPECT_EQ(GetSlotValueInUnits(stream, text(slot), &v, text(units)), 0) << slot;
            EXPECT_EQ(GetSlotValueInUnits(object, stream, text(slot), &v, text(units)), 0) << slot;
            EXPECT_EQ(v, -7.0);
        }
    }
}

TEST_F(SlotUnits, ObjectFirstThenTheStreamsOwnSlot)
{
    double v = 0.0;
    EXPECT_EQ(GetSlotValueInUnits(object, stream, text("Both"), &v, text("BAR")), 1);
    EXPECT_NEAR(v, ATM_IN_BAR, 1e-12);  // the object's, though the stream has it too
    EXPECT_EQ(GetSlotValueInUnits(object, stream, text("StreamOnly"), &v, text("BAR")), 1);
    EXPECT_NEAR(v, 4.0 * ATM_IN_BAR, 1e-12);
    // The second place to look is the stream without its inheritance ...
    v = -7.0;
    EXPECT_EQ(GetSlotValueInUnits(object, stream, text("Inherited"), &v, text("BAR")), 0);
    EXPECT_EQ(v, -7.0);
    EXPECT_EQ(GetSlotValueInUnits(object, stream, text("Missing"), &v, text("BAR")), 0);
    // ... while the stream form inherits; the object form reads its own slots.
    EXPECT_EQ(GetSlotValueInUnits(stream, text("Inherited"), &v, text("BAR")), 1);
    EXPECT_NEAR(v, 3.0 * ATM_IN_BAR, 1e-12);
    EXPECT_EQ(GetSlotValueInUnits(object, text("StreamOnly"), &v, text("BAR")), 0);
}

TEST_F(SlotUnits, FailedConversionGivesZeroAndLeavesTheValue)
{
    for (const char* units : {"BAR", "NOT A UNIT", ""}) {
        double v = -7.0;
        EXPECT_EQ(GetSlotValueInUnits(object, text("Mass"), &v, text(units)), 0) << units;
        EXPECT_EQ(v, -7.0);
    }
    const std::string longUnits(128, 'K');
    vh_object_set_number_units(DATA_SET, "Object", "Long Units", 1.0, longUnits.c_str());
    double v = -7.0;
    EXPECT_EQ(GetSlotValueInUnits(object, text("Long Units"), &v, text("KG")), 0);
    const std::string longTarget(300, 'G');
    EXPECT_EQ(GetSlotValueInUnits(object, text("Mass"), &v, const_cast<char*>(longTarget.c_str())), 0);
    EXPECT_EQ(v, -7.0);
}

TEST_F(SlotUnits, ValuesThatAreNotFiniteGiveZeroAndLeaveTheValue)
{
    const double values[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e308};
    for (double stored : values) {
        vh_object_set_number_units(DATA_SET, "Object", "Odd", stored, "ATM");
        double v = -7.0;
        // 1e308 atm overflows in pascals.
        EXPECT_EQ(GetSlotValueInUnits(object, text("Odd"), &v, text("PA")), 0) << stored;
        EXPECT_EQ(v, -7.0);
    }
}

TEST_F(SlotUnits, NullAndInvalidArgumentsGiveZero)
{
    double v = -7.0;
    EXPECT_EQ(GetSlotValueInUnits(static_cast<CdvValueObject*>(nullptr), text("Both"), &v, text("BAR")), 0);
    EXPECT_EQ(GetSlotValueInUnits(static_cast<CdvStream*>(nullptr), text("Both"), &v, text("BAR")), 0);
    EXPECT_EQ(GetSlotValueInUnits(object, nullptr, text("Both"), &v, text("BAR")), 0);
    EXPECT_EQ(GetSlotValueInUnits(nullptr, stream, text("Both"), &v, text("BAR")), 0);
    EXPECT_EQ(GetSlotValueInUnits(object, nullptr, &v, text("BAR")), 0);
    EXPECT_EQ(GetSlotValueInUnits(object, text("Both"), nullptr, text("BAR")), 0);
    EXPECT_EQ(GetSlotValueInUnits(object, text("Both"), &v, nullptr), 0);
    EXPECT_EQ(v, -7.0);
    vh_object_destroy(DATA_SET, "Stream");  // the handle is no longer valid
    EXPECT_EQ(GetSlotValueInUnits(stream, text("Both"), &v, text("BAR")), 0);
    EXPECT_EQ(GetSlotValueInUnits(object, stream, text("Both"), &v, text("BAR")), 0);
    EXPECT_EQ(v, -7.0);
}

TEST_F(SlotUnits, ServiceIsOpenedAroundTheConversionOnlyWhenItWasClosed)
{
    ASSERT_EQ(units_is_open(), 0);
    double v = 0.0;
    g_opens = g_closes = 0;
    EXPECT_EQ(GetSlotValueInUnits(object, text("Both"), &v, text("BAR")), 1);
    EXPECT_EQ(GetSlotValueInUnits(stream, text("Both"), &v, text("BAR")), 1);
    EXPECT_EQ(GetSlotValueInUnits(object, stream, text("Both"), &v, text("BAR")), 1);
    EXPECT_EQ(GetSlotValueInUnits(object, text("Mass"), &v, text("BAR")), 0);  // failed conversion
    EXPECT_EQ(g_opens, 4);
    EXPECT_EQ(g_closes, 4);
    EXPECT_EQ(units_is_open(), 0);
    // No conversion, no opening.
    EXPECT_EQ(GetSlotValueInUnits(object, text("Text"), &v, text("BAR")), 0);
    EXPECT_EQ(g_opens, 4);

    units_open();
    g_opens = g_closes = 0;
    EXPECT_EQ(GetSlotValueInUnits(object, text("Both"), &v, text("BAR")), 1);
    EXPECT_EQ(GetSlotValueInUnits(object, stream, text("StreamOnly"), &v, text("BAR")), 1);
    EXPECT_EQ(g_opens, 0);
    EXPECT_EQ(g_closes, 0);
    EXPECT_NE(units_is_open(), 0);
    units_close();
    EXPECT_EQ(units_is_open(), 0);
}
