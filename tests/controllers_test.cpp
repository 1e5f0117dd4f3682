// The controller table: reading its entries, finding a parameter's entry and
// the short text with the source name and both bounds.
#include "controllers.h"

#include <gtest/gtest.h>

#include "dump_builder.h"

namespace tev {
namespace {

// A controller table at offset 3 (behind three filler bytes), as the dump
// holds it: the count word, then 12 bytes per entry.
struct Table {
  explicit Table(const std::vector<tevtest::Controller>& entries) {
    bytes = {0x7F, 0x7F, 0x7F};
    tevtest::pushWord(bytes, static_cast<int>(entries.size()));
    for (const tevtest::Controller& c : entries)
      for (int v : {c.cc_link, c.param, c.max1, c.max2, c.min1, c.min2})
        tevtest::pushWord(bytes, v);
  }
  Bytes view() const { return Bytes(bytes.data(), bytes.size()); }
  tevtest::ByteVec bytes;
};

TEST(CCHandler, ReadsEveryEntryInDumpOrder) {
  Table t({{141, 16, 31, 0, 0, 0}, {7, 200, 0, 0, 0, 0}, {255, 0, 0, 0, 0, 0}});
  std::vector<CC> list;
  EXPECT_EQ(CC_handler(t.view(), list, 3, 5), 5 + 36);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].cc_link, 141);
  EXPECT_EQ(list[0].param, 16);
  EXPECT_EQ(list[0].max, 9);  // the bounds stay in the dump
  EXPECT_EQ(list[0].min, 13);
  EXPECT_EQ(readMidiWord(t.view(), list[0].max), 31u);
  EXPECT_EQ(list[1].cc_link, 7);
  EXPECT_EQ(list[1].param, 200);
  EXPECT_EQ(list[1].max, 21);
  EXPECT_EQ(list[2].cc_link, 255);
  EXPECT_EQ(list[2].min, 37);
  for (const CC& c : list) {
    EXPECT_EQ(c.tevmax, "");
    EXPECT_EQ(c.tevmin, "");
  }
}

TEST(CCHandler, EmptyTableAndEntriesBeyondTheData) {
  Table t({});
  std::vector<CC> list;
  EXPECT_EQ(CC_handler(t.view(), list, 0, 5), 5);
  EXPECT_TRUE(list.empty());

  // A count larger than the data: the missing entries read as zeros.
  EXPECT_EQ(CC_handler(t.view(), list, 2, 5), 29);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].cc_link, 0);
  EXPECT_EQ(list[1].param, 0);
}

TEST(FindCC, FirstEntryForTheParameter) {
  Table t({{7, 4, 0, 0, 0, 0}, {141, 9, 0, 0, 0, 0}, {142, 4, 0, 0, 0, 0}});
  std::vector<CC> list;
  CC_handler(t.view(), list, 3, 5);
  EXPECT_EQ(findCC(4, list), &list[0]);
  EXPECT_EQ(findCC(9, list), &list[1]);
  EXPECT_EQ(findCC(5, list), nullptr);
  std::vector<CC> none;
  EXPECT_EQ(findCC(0, none), nullptr);
}

TEST(CCstring, SourceNames) {
  struct Case {
    int cc_link;
    const char* text;
  } cases[] = {
      {0, "cc:0[lo,hi]"},    {7, "cc:7[lo,hi]"},     {127, "cc:127[lo,hi]"},
      {128, "cc:chP[lo,hi]"}, {129, "cc[lo,hi]"},     {139, "cc[lo,hi]"},
      {140, "cc[lo,hi]"},     {141, "cc:EXP[lo,hi]"}, {142, "cc:FS10[lo,hi]"},
      {143, "cc:FS1[lo,hi]"}, {147, "cc:FS5[lo,hi]"}, {151, "cc:FS9[lo,hi]"},
      {152, "cc[lo,hi]"},     {255, "cc[lo,hi]"},     {-1, "cc[lo,hi]"},
  };
  for (const Case& c : cases) EXPECT_EQ(CCstring(c.cc_link, "lo", "hi"), c.text) << c.cc_link;
}

TEST(CCstring, BoundsLowerFirstWithoutBlanks) {
  EXPECT_EQ(CCstring(7, "0", "100"), "cc:7[0,100]");
  EXPECT_EQ(CCstring(141, "-16dB", "+15dB"), "cc:EXP[-16dB,+15dB]");
  EXPECT_EQ(CCstring(7, "", ""), "cc:7[,]");
  EXPECT_EQ(CCstring(140, "", ""), "cc[,]");
}

}  // namespace
}  // namespace tev
