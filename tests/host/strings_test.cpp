// CdvString and CStrList.
#include <gtest/gtest.h>

#include "host_strings.h"

namespace {

TEST(CdvString, CompareWithAndWithoutCase) {
    CdvString liquid("Liquid");
    EXPECT_EQ(liquid.Compare("LIQUID", 1), 0);
    EXPECT_NE(liquid.Compare("LIQUID", 0), 0);
    EXPECT_EQ(liquid.Compare("Liquid", 0), 0);
    EXPECT_NE(liquid.Compare("Liquids", 1), 0);
    EXPECT_NE(liquid.Compare(nullptr, 1), 0);
    EXPECT_EQ(CdvString(nullptr).Compare(nullptr, 1), 0);
    EXPECT_TRUE(CdvString(nullptr).IsEmpty());

    struct Case {
        const char* text;
        bool blank;
    };
    for (const Case& c : {Case{"", true}, Case{"   ", true}, Case{" \t ", true}, Case{" x ", false}})
        EXPECT_EQ(CdvString(c.text).IsBlank(), c.blank) << '"' << c.text << '"';
    CdvString s("a");
    s = nullptr;
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CStrList, OrderIndexAndDataWords) {
    CStrList list;
    const char* names[] = {"Water", "water", "Methane", "Water", ""};
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(list.AddText(names[i], 100 + i));
    ASSERT_EQ(list.GetLength(), 5);
    for (int i = 0; i < 5; ++i) {
        std::uint64_t data = 0;
        EXPECT_STREQ(list.GetTextAt(i, &data), names[i]);
        EXPECT_EQ(data, 100u + i);
        EXPECT_EQ(list.GetNodeAt(i)->Data(), 100u + i);
    }
    int index = -1;
    ASSERT_TRUE(list.GetIndex("Water", index));
    EXPECT_EQ(index, 0);  // the first of two equal entries
    ASSERT_TRUE(list.GetIndex("water", index));
    EXPECT_EQ(index, 1);  // names compare with regard to case
    EXPECT_TRUE(list.IsMember(""));
    EXPECT_FALSE(list.IsMember("WATER"));
    EXPECT_FALSE(list.IsMember(nullptr));
    EXPECT_FALSE(list.GetIndex("Ethane", index));
    EXPECT_FALSE(list.AddText(nullptr, 0));

    std::uint64_t data = 42;
    EXPECT_EQ(list.GetTextAt(5, &data), nullptr);
    EXPECT_EQ(list.GetTextAt(-1, &data), nullptr);
    EXPECT_EQ(data, 42u);
    EXPECT_EQ(list.GetNodeAt(5), nullptr);
}

TEST(CStrList, CopiesAreIndependent) {
    CStrList list;
    list.AddText("a", 1);
    list.AddText("b", 2);
    CStrList copy(list);
    list.RemoveAll();
    EXPECT_EQ(list.GetLength(), 0);
    EXPECT_FALSE(list.IsMember("a"));
    int index = -1;
    ASSERT_TRUE(copy.GetIndex("b", index));
    EXPECT_EQ(index, 1);

    CStrList assigned;
    assigned.AddText("z", 9);
    assigned = copy;
    copy.AddText("c", 3);
    EXPECT_EQ(assigned.GetLength(), 2);
    EXPECT_FALSE(assigned.IsMember("z"));
    EXPECT_FALSE(assigned.IsMember("c"));
    assigned = assigned;
    EXPECT_TRUE(assigned.IsMember("a"));
}

}  // namespace
