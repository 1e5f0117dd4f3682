// The bounded byte view and fixed-width fields.
#include "bytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace tev {
namespace {

TEST(Bytes, ReadsOutsideTheDataAreZero) {
  std::vector<uint8_t> d = {0x01, 0x7F, 0x01};
  Bytes b(d.data(), 2);  // the third byte was not "read"
  EXPECT_EQ(b.at(-1), 0);
  EXPECT_EQ(b.at(2), 0);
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
