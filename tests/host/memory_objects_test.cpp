// In-memory data sets through the C face, and the handles the library holds on them.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "object_store.h"
#include "vireohost.h"

namespace {

class MemoryObjects : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(vh_mem_path(kSet, path, sizeof path));
        ASSERT_TRUE(vh_object_create(kSet, "Stream 1"));
    }
    void TearDown() override {
        vh_object_destroy(kSet, "Stream 1");
        vh_object_destroy(kSet, "Base");
    }
    static constexpr const char* kSet = "memtest";
    char path[64];
};

TEST_F(MemoryObjects, SlotsReadBackInCreationOrderAndReplaceInPlace) {
    EXPECT_STREQ(path, "mem:memtest");
    const char* items[] = {"Water", "Methane"};
    ASSERT_TRUE(vh_object_set_text(kSet, "Stream 1", "PRIMARY FLUID COMPONENT", "Water"));
    ASSERT_TRUE(vh_object_set_number_units(kSet, "Stream 1", "TEMPERATURE", 300.0, "K"));
    ASSERT_TRUE(vh_object_set_number(kSet, "Stream 1", "MOLECULAR WEIGHT", 18.0));
    ASSERT_TRUE(vh_object_set_list(kSet, "Stream 1", "Members", items, 2));
    ASSERT_TRUE(vh_object_set_number(kSet, "Stream 1", "TEMPERATURE", 310.0));  // replaces, keeps its place

    char name[64];
    std::vector<std::string> slots;
    for (int i = 0; vh_object_slot_name(path, "Stream 1", i, name, sizeof name); ++i) slots.emplace_back(name);
    EXPECT_EQ(slots, (std::vector<std::string>{"PRIMARY FLUID COMPONENT", "TEMPERATURE", "MOLECULAR WEIGHT",
                                               "Members"}));
    EXPECT_EQ(vh_object_slot_kind(path, "Stream 1", "TEMPERATURE"), 1);
    EXPECT_EQ(vh_object_slot_kind(path, "Stream 1", "PRIMARY FLUID COMPONENT"), 3);
    EXPECT_EQ(vh_object_get_list_length(path, "Stream 1", "Members"), 2);
    EXPECT_TRUE(vh_object_get_list_item(path, "Stream 1", "Members", 1, name, sizeof name));
    EXPECT_STREQ(name, "Methane");
    EXPECT_FALSE(vh_object_get_list_item(path, "Stream 1", "Members", 2, name, sizeof name));

    ASSERT_TRUE(vh_object_remove_slot(kSet, "Stream 1", "TEMPERATURE"));
    EXPECT_EQ(vh_object_slot_count(path, "Stream 1"), 3);
    EXPECT_EQ(vh_object_slot_kind(path, "Stream 1", "TEMPERATURE"), 0);
    double mw = 0;
    EXPECT_TRUE(vh_object_get_number(path, "Stream 1", "MOLECULAR WEIGHT", &mw, nullptr, 0));
    EXPECT_EQ(mw, 18.0);
}

TEST_F(MemoryObjects, HandlesSeeEditsAndDestroyInvalidates) {
    CdvStream* stream = vh_stream_open(path, "Stream 1");
    ASSERT_NE(stream, nullptr);
    char text[128];
    EXPECT_FALSE(stream->GetValueWithInheritance("PRIMARY FLUID COMPONENT", text));
    vh_object_set_text(kSet, "Stream 1", "PRIMARY FLUID COMPONENT", "Methane");
    ASSERT_TRUE(stream->GetValueWithInheritance("PRIMARY FLUID COMPONENT", text));
    EXPECT_STREQ(text, "Methane");

    // A second, independent handle, as the library opens on a stream.
    auto* second = new (0) CdvGenericObject(stream->UserInstance(), stream->FnWithPath(), stream->ObjectName());
    EXPECT_TRUE(second->IsValid());

    ASSERT_TRUE(vh_object_create(kSet, "Stream 1"));  // empties the object; handles stay valid
    EXPECT_TRUE(stream->IsValid());
    EXPECT_FALSE(stream->GetValueWithInheritance("PRIMARY FLUID COMPONENT", text));

    ASSERT_TRUE(vh_object_destroy(kSet, "Stream 1"));
    EXPECT_FALSE(stream->IsValid());
    EXPECT_FALSE(second->IsValid());
    CdvSlot slot;
    EXPECT_FALSE(stream->GetValueWithInheritance("PRIMARY FLUID COMPONENT", slot));
    ASSERT_TRUE(vh_object_create(kSet, "Stream 1"));  // a new object of the same name is not the old one
    EXPECT_FALSE(stream->IsValid());
    delete second;
    vh_stream_close(stream);
    EXPECT_EQ(vh_stream_open(path, "No Such Stream"), nullptr);
}

TEST_F(MemoryObjects, ParentsSetAndClearedAndLoopsEnd) {
    ASSERT_TRUE(vh_object_create(kSet, "Base"));
    vh_object_set_text(kSet, "Base", "composition object", "Air Mix");
    ASSERT_TRUE(vh_object_set_parent(kSet, "Stream 1", "Base"));
    CdvValueObject* object = vh_value_object_open(path, "Stream 1");
    ASSERT_NE(object, nullptr);
    char text[128];
    ASSERT_TRUE(object->GetValueWithInheritance("composition object", text));
    EXPECT_STREQ(text, "Air Mix");
    EXPECT_TRUE(vh_object_get_parent(path, "Stream 1", text, sizeof text));
    EXPECT_STREQ(text, "Base");

    ASSERT_TRUE(vh_object_set_parent(kSet, "Base", "Stream 1"));  // a loop
    EXPECT_FALSE(object->GetValueWithInheritance("absent", text));
    ASSERT_TRUE(vh_object_set_parent(kSet, "Stream 1", nullptr));
    EXPECT_FALSE(object->GetValueWithInheritance("composition object", text));
    vh_value_object_close(object);
}

TEST_F(MemoryObjects, BadArgumentsFail) {
    EXPECT_FALSE(vh_object_create(nullptr, "x"));
    EXPECT_FALSE(vh_object_create(kSet, ""));
    EXPECT_FALSE(vh_object_set_number(kSet, "Nobody", "x", 1.0));
    EXPECT_FALSE(vh_object_set_number("no such set", "Stream 1", "x", 1.0));
    EXPECT_FALSE(vh_object_set_text(kSet, "Stream 1", "x", nullptr));
    EXPECT_FALSE(vh_object_set_text(kSet, "Stream 1", nullptr, "x"));
    EXPECT_FALSE(vh_object_set_list(kSet, "Stream 1", "x", nullptr, 2));
    EXPECT_FALSE(vh_object_remove_slot(kSet, "Stream 1", "absent"));
    EXPECT_FALSE(vh_object_destroy(kSet, "Nobody"));
    EXPECT_EQ(vh_object_slot_count(path, "Nobody"), -1);
    EXPECT_EQ(vh_dataset_object_count("mem:never created"), -1);
    EXPECT_EQ(vh_stream_open(nullptr, nullptr), nullptr);
    char small[4];
    EXPECT_FALSE(vh_mem_path(kSet, small, sizeof small));
    EXPECT_STREQ(small, "");
}

TEST_F(MemoryObjects, ConcurrentEditsAndReads) {
    CdvStream* stream = vh_stream_open(path, "Stream 1");
    ASSERT_NE(stream, nullptr);
    std::thread writer([] {
        for (int i = 0; i < 2000; ++i) {
            vh_object_set_number(kSet, "Stream 1", "T", i);
            vh_object_set_text(kSet, "Stream 1", std::to_string(i % 7).c_str(), "text");
            if (i % 5 == 0) vh_object_remove_slot(kSet, "Stream 1", "3");
        }
    });
    int seen = 0;
    for (int i = 0; i < 2000; ++i) {
        double t = -1;
        if (stream->GetValueWithInheritance("T", t, nullptr, nullptr)) ++seen;
        CStrList names;
        stream->GetSlots(names, 0, 0);
    }
    writer.join();
    double t = -1;
    EXPECT_TRUE(stream->GetValueWithInheritance("T", t, nullptr, nullptr));
    EXPECT_EQ(t, 1999.0);
    vh_stream_close(stream);
}

}  // namespace

namespace {

std::uint64_t count_of(const CdvValueObject* handle) {
    std::uint64_t count = 0;
    EXPECT_EQ(handle->GetChangeCount(count), 1);
    return count;
}

}  // namespace

// Every edit a read through the handle could see changes its count: its own
// slots, its parent and the parent's slots, objects created or destroyed; a
// read changes nothing.
TEST_F(MemoryObjects, ChangeCountsFollowEveryVisibleEdit) {
    CdvValueObject* h = vh_value_object_open(path, "Stream 1");
    ASSERT_NE(h, nullptr);
    std::vector<std::uint64_t> seen{count_of(h)};
    auto changed = [&] {
        const std::uint64_t now = count_of(h);
        for (std::uint64_t before : seen)
            if (before == now) return false;
        seen.push_back(now);
        return true;
    };
    double value = 0;
    h->GetValueWithInheritance("T", value, nullptr, nullptr);
    EXPECT_EQ(count_of(h), seen.back());
    vh_object_set_number(kSet, "Stream 1", "T", 300.0);
    EXPECT_TRUE(changed());
    vh_object_create(kSet, "Base");
    EXPECT_TRUE(changed());
    vh_object_set_parent(kSet, "Stream 1", "Base");
    EXPECT_TRUE(changed());
    vh_object_set_text(kSet, "Base", "composition object", "C");
    EXPECT_TRUE(changed());
    vh_object_remove_slot(kSet, "Stream 1", "T");
    EXPECT_TRUE(changed());
    vh_object_destroy(kSet, "Base");
    EXPECT_TRUE(changed());
    // A host that keeps no counts says so.
    vh_set_change_counts(0);
    std::uint64_t untouched = 7;
    EXPECT_EQ(h->GetChangeCount(untouched), 0);
    EXPECT_EQ(untouched, 7u);
    vh_set_change_counts(1);
    vh_value_object_close(h);
}
