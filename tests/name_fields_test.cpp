// The three name fields at the front of a program dump.
#include "name_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "dump_builder.h"

namespace tev {
namespace {

using tevtest::ByteVec;
using namespace std::string_literals;

struct Fields {
  NameFields names;
  long controllersAt;  // counted from the first name byte
};

// The name bytes `s` at their place in a dump.
Fields decode(const std::string& s) {
  ByteVec b(kNameFieldsAt, 0x00);
  b.insert(b.end(), s.begin(), s.end());
  Fields f;
  f.names.programName = "stale";
  f.controllersAt = decodeNameFields(Bytes(b.data(), b.size()), f.names) - kNameFieldsAt;
  return f;
}

TEST(DecodeNameFields, DelimitersAndCleaning) {
  struct Case {
    std::string bytes;
    std::string program, algorithm, quickKeys;
    long controllersAt;
  } cases[] = {
      {"Lead\rAlg\rA\x15" "B\x15" "C\0\0\x05"s, "Lead", "Alg", "A/B/C", 16},
      // A zero after the terminating pair is passed too.
      {"Lead\rAlg\rQK\0\0\0\x05"s, "Lead", "Alg", "QK", 14},
      // Zeros inside a field are skipped and not counted.
      {"L\0e\0a\0d\r\0\r\0Alg\rQ\0K\0\0x"s, "Lead", "Alg", "QK", 20},
      // An empty algorithm name: the whole run of 0x00 and 0x0D is passed.
      {"Lead\r\r\0\rAlg\rQK\0\0y"s, "Lead", "Alg", "QK", 16},
      // Unprintable bytes show as a backquote.
      {"a\x7F" "b\x1B" "c\xE9\rA\x80\rQ\x01\0\0z"s, "a`b`c`", "A`", "Q`", 14},
  };
  for (const Case& c : cases) {
    Fields f = decode(c.bytes);
    EXPECT_EQ(f.names.programName, c.program);
    EXPECT_EQ(f.names.algorithmName, c.algorithm);
    EXPECT_EQ(f.names.quickKeyNames, c.quickKeys);
    EXPECT_EQ(f.controllersAt, c.controllersAt) << c.program;
  }
}

TEST(DecodeNameFields, OverlongFieldRunsIntoTheNext) {
  Fields f = decode("ABCDEFGHIJKLMNOPQRSTUVWXYZ\rAlg\rQK\0\0z"s);
  EXPECT_EQ(f.names.programName, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(f.names.algorithmName, "UVWXYZ");
  EXPECT_EQ(f.names.quickKeyNames, "Alg`QK");
}

TEST(DecodeNameFields, DumpEndingInsideTheNames) {
  for (const char* s : {"", "Lea", "Lead\r\r\r", "Lead\rAlg\rQK"}) {
    Fields f = decode(s);
    EXPECT_LE(f.names.programName.size(), 20u);
    EXPECT_LE(f.controllersAt, static_cast<long>(std::string(s).size()) + 2) << s;
  }
  EXPECT_EQ(decode("Lea").names.programName, "Lea");
  EXPECT_EQ(decode("").names.programName, "");
}

TEST(ReplaceNonPrinting, OnlyTheBlankToTildeRangeStays) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  replaceNonPrinting(all);
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(all[static_cast<size_t>(c)], c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '`')
        << c;
}

}  // namespace
}  // namespace tev
