// The name fields and the four header lines of a program dump.
#include "dump_header.h"

#include <gtest/gtest.h>

#include "algorithms.h"
#include "catalog.h"
#include "test_support.h"

namespace tev {
namespace {

using tevtest::ByteVec;
using namespace std::string_literals;

struct Fields {
  NameFields names;
  long ccpos;
};

// Puts 11 zero bytes ahead of the name bytes and starts getStrings at offset 11, then subtracts 11
// from the position it returns. ccpos therefore counts from the first name byte. For
// "Lead\rAlg\rQK\0\0\0\x05", "Lead\r" is 5 bytes, "Alg\r" brings it to 9, "QK" to 11, the zero
// pair to 13 and the third zero to 14.
Fields parse(const std::string& s) {
  ByteVec b(11, 0x00);
  b.insert(b.end(), s.begin(), s.end());
  Fields f;
  f.ccpos = getStrings(Bytes(b.data(), b.size()), 11, f.names) - 11;
  return f;
}

// Each case gives the bytes after the 11 leading zeros, the three fields expected and the position
// getStrings stops at. In the first case, 5 + 4 bytes of names, then "A\x15B\x15C" (5 bytes) and
// the zero pair give 16, with each 0x15 shown as a slash.
TEST(NameFields, DelimitersAndCleaning) {
  struct Case {
    std::string bytes;
    std::string program, algorithm, quickKeys;
    long ccpos;  // counted from the first name byte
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
    Fields f = parse(c.bytes);
    EXPECT_EQ(f.names.ProgramName, c.program);
    EXPECT_EQ(f.names.AlgorithmName, c.algorithm);
    EXPECT_EQ(f.names.QuickKeyNames, c.quickKeys);
    // The program name is streamed so that a failing position names its case.
    EXPECT_EQ(f.ccpos, c.ccpos) << c.program;
  }
}

// The 26 letters are cut after 20, and the remaining six become the algorithm name up to the first
// CR. The real algorithm and quick-key texts then fill the quick-key field, with the CR between
// them shown as a backquote.
TEST(NameFields, OverlongFieldRunsIntoTheNext) {
  Fields f = parse("ABCDEFGHIJKLMNOPQRSTUVWXYZ\rAlg\rQK\0\0z"s);
  EXPECT_EQ(f.names.ProgramName, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(f.names.AlgorithmName, "UVWXYZ");
  EXPECT_EQ(f.names.QuickKeyNames, "Alg`QK");
}

// A dump that stops inside the names must still end cleanly: the program name stays within 20
// characters and the position runs at most two bytes past the name bytes given, including for an
// empty input.
TEST(NameFields, DumpEndingInsideTheNames) {
  for (const char* s : {"", "Lea", "Lead\r\r\r", "Lead\rAlg\rQK"}) {
    Fields f = parse(s);
    EXPECT_LE(f.names.ProgramName.size(), 20u);
    EXPECT_LE(f.ccpos, static_cast<long>(std::string(s).size()) + 2) << s;
  }
  EXPECT_EQ(parse("Lea").names.ProgramName, "Lea");
}

// Keeps the output up to and including the first blank line that closes the header. Without one it
// keeps the whole output, so a missing blank line fails the comparison.
std::string headerLines(const tevtest::RunResult& r) {
  size_t end = r.out.find("\n\n");
  return end == std::string::npos ? r.out : r.out.substr(0, end + 2);
}

// Factory algorithms are numbered from 64, so F is the number less 63: 64 gives F1, 91 gives F28
// and 99 gives F36. The version and algorithm texts are padded to 30 columns, as every header
// value is.
TEST(HeaderLines, VersionCardAndAlgorithm) {
  tevtest::TempDir dir;
  struct Case {
    int alg;
    std::string version, algorithm;
  } cases[] = {
      {64, "3.00.00                       ", "F1                            "},
      {65, "2.00.00                       ", "F2                            "},
      {91, "3.00.00                       ", "F28                           "},
      {99, "3.00.00                       ", "F36                           "},
      {94, "2.00.00  #  KTL-440           ", "F31                           "},
      {96, "2.00.00  #  KTL-440           ", "F33                           "},
  };
  for (const Case& c : cases) {
    tevtest::writeFile("p.syx", tevtest::factoryDump(c.alg, 0).build());
    auto r = tevtest::runTev({"-n", "p.syx"});
    EXPECT_EQ(r.status, 0);
    // The four lines each put their value in 30 columns before "#  ". The version line ends in a
    // blank before its newline, and a blank line follows the algorithm line.
    EXPECT_EQ(headerLines(r), "QMX-7400                      #  Device ID\n" + c.version +
                                  "#  Software Version \n"
                                  "Lead                          #  Program Name\n" +
                                  c.algorithm + "#  Algorithm\n\n");
  }
}

TEST(HeaderLines, UserAlgorithms) {
  tevtest::TempDir dir;
  tevtest::LinkTableBuilder link;
  // Link table records written to u.lnk and passed after the dump on each run.
  link.records = {{0x7F, {}, 1}, {0x7F, {}, 1}, {88, {{0, 1}}, 1}, {0x7F, {{2, 1}, {2, 1}}, 0}};
  tevtest::writeFile("u.lnk", link.build());
  for (int alg : {0, 63}) {
    tevtest::DumpBuilder d;
    d.algorithm = alg;
    d.algorithmName = tevtest::text("My Cab");
    d.words = tevtest::analogWords();
    d.words.insert(d.words.end(), {1, 3});  // Cab on, type 4
    tevtest::writeFile("p.syx", d.build());
    auto r = tevtest::runTev({"-n", "p.syx", "u.lnk"});
    EXPECT_EQ(r.status, 0) << r.out;
    // The cabinet emulator exists only on the Zarnel edition.
    EXPECT_NE(r.out.find("3.00.00                       #  Software Version \n"), std::string::npos);
    // A user algorithm shows as U and its number plus one, 0 giving U1 and 63 giving U64, followed
    // by the dump's algorithm name in parentheses.
    std::string name = alg == 0 ? "U1 (My Cab)" : "U64 (My Cab)";
    EXPECT_NE(r.out.find(padded(name, 30) + "#  Algorithm\n\n"), std::string::npos) << r.out;
  }
}

TEST(HeaderLines, StructureCannotBeDetermined) {
  tevtest::TempDir dir;
  // Numbers 100 and 255 lie past the factory range; 0 is a user algorithm whose link table is not
  // given.
  for (int alg : {100, 255, 0}) {
    tevtest::DumpBuilder d;
    d.algorithm = alg;
    d.words = tevtest::analogWords();
    tevtest::writeFile("p.syx", d.build());
    auto r = tevtest::runTev({"-c", "p.syx"});  // no link file for U1
    EXPECT_EQ(r.status, 1);
    // The 6 skips "<pre>" and its newline, so only the error line may follow it.
    EXPECT_EQ(r.out.substr(r.out.find("<pre>\n") + 6),
              "# ERROR: Cannot determine algorithm structure. \n")
        << "the prologue stands without its epilogue";
  }
}

}  // namespace
}  // namespace tev
