// Reading the layout of a dump's algorithm: factory numbers from the table,
// user numbers from the link table file, with the listing's lines for the
// file's problems.
#include "conversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_support.h"

namespace tev {
namespace {

using tevtest::LinkTableBuilder;

struct ReadLayout {
  std::optional<AlgorithmLayout> layout;
  std::string out;
};

ReadLayout readLayoutOf(int algorithmNumber, const std::string& linkFileName) {
  tevtest::DumpBuilder d;
  d.algorithm = algorithmNumber;
  const tevtest::ByteVec bytes = d.build();
  Sink out;
  ReadLayout r;
  r.layout = readAlgorithmLayout(out, Bytes(bytes.data(), bytes.size()), linkFileName);
  r.out = out.text();
  return r;
}

TEST(ReadAlgorithmLayout, NumbersBelow64AreUserAlgorithms) {
  tevtest::TempDir dir;
  tevtest::writeFile("link.syx",
                     LinkTableBuilder{false, 0, {{0x7F, {}, 1}, {0x7F, {}, 1}, {9, {{0, 1}}, 1}}}
                         .build());
  for (int number : {0, 1, 63}) {
    SCOPED_TRACE(number);
    ReadLayout r = readLayoutOf(number, "link.syx");
    ASSERT_TRUE(r.layout);
    EXPECT_TRUE(r.layout->isUser);
    EXPECT_EQ(r.layout->number, number + 1);
    EXPECT_EQ(r.layout->moduleNumbers.size(), 8u);
    EXPECT_EQ(r.layout->moduleNumbers.back(), 9);
    EXPECT_EQ(r.out, "");

    // Without a link file name there is no layout and no message.
    r = readLayoutOf(number, "");
    EXPECT_FALSE(r.layout);
    EXPECT_EQ(r.out, "");
  }
}

TEST(ReadAlgorithmLayout, FactoryNumbersNeverLookAtTheLinkFile) {
  tevtest::TempDir dir;
  struct Case {
    int number;
    int factory;  // 0: none
  } cases[] = {{64, 1}, {65, 2}, {99, 36}, {100, 0}, {127, 0}, {255, 0}};
  for (const Case& c : cases) {
    ReadLayout r = readLayoutOf(c.number, "missing.syx");
    EXPECT_EQ(r.out, "") << c.number;
    if (c.factory == 0) {
      EXPECT_FALSE(r.layout) << c.number;
    } else {
      ASSERT_TRUE(r.layout) << c.number;
      EXPECT_FALSE(r.layout->isUser);
      EXPECT_EQ(r.layout->number, c.factory);
    }
  }
}

TEST(ReadAlgorithmLayout, LinkFileProblemsAreListed) {
  tevtest::TempDir dir;
  std::filesystem::create_directory("adir");
  tevtest::ByteVec other = LinkTableBuilder{}.build();
  other[6] = 0x52;
  tevtest::writeFile("other.syx", other);
  struct Case {
    const char* name;
    const char* out;
  } cases[] = {
      {"missing.syx", "# ERROR: Cannot open algorithm link table file [missing.syx]\n"},
      {"adir", "# ERROR: Cannot open algorithm link table file [adir]\n"},
      {"other.syx", "# ERROR: Cannot validate midi buffer data in file [other.syx]\n"},
  };
  for (const Case& c : cases) {
    ReadLayout r = readLayoutOf(4, c.name);
    EXPECT_FALSE(r.layout) << c.name;
    EXPECT_EQ(r.out, c.out);
  }

  // A table with more module records than a program holds: no layout and
  // no line of its own (the listing then says the structure is unknown).
  LinkTableBuilder big;
  big.records = {{0x7F, {}, 1}, {0x7F, {}, 1}};
  big.records.insert(big.records.end(), 30, {30, {{0, 1}}, 1});
  tevtest::writeFile("big.syx", big.build());
  ReadLayout r = readLayoutOf(4, "big.syx");
  EXPECT_FALSE(r.layout);
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace tev
