// MIDI words, the bounded byte view and fixed-width fields.
#include "bytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace tev {
namespace {

TEST(MidiWords, DecodeOnlyTheMeaningfulBits) {
  struct Case {
    std::vector<uint8_t> bytes;
    unsigned expected;
  } cases[] = {
      {{0x01, 0x7F}, 255}, {{0x00, 0x7F}, 127}, {{0x01, 0x00}, 128}, {{0x7E, 0x80}, 0},
  };
  for (const Case& c : cases) {
    Bytes b(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(readMidiWord(b, 0), c.expected);
  }
  std::vector<uint8_t> d = {0x00, 0x01, 0x01, 0x10};
  EXPECT_EQ(readMidiDoubleWord(Bytes(d.data(), d.size()), 0), 400u);
}

TEST(MidiWords, ReadsOutsideTheDataAreZero) {
  std::vector<uint8_t> d = {0x01, 0x7F, 0x01};
  Bytes b(d.data(), 2);  // the third byte was not "read"
  EXPECT_EQ(b.at(-1), 0);
  EXPECT_EQ(b.at(2), 0);
  EXPECT_EQ(readMidiWord(b, 1), 0x80u);  // 0x7F then a zero beyond the data
  EXPECT_EQ(readMidiWord(b, 1000000), 0u);
  EXPECT_EQ(b.from(5).size(), 0u);
  EXPECT_EQ(b.from(1).at(0), 0x7F);
}

TEST(Padded, CutsOrFillsToTheWidth) {
  EXPECT_EQ(padded("Comp", 6), "Comp  ");
  EXPECT_EQ(padded("Compressor", 4), "Comp");
  EXPECT_EQ(padded("", 3), "   ");
  EXPECT_EQ(padded("abc", 0), "");
  EXPECT_EQ(padded("abc", -1), "");
}

}  // namespace
}  // namespace tev
