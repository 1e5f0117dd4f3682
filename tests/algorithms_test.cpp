/*
 * Tests how module arrays are built for factory and user algorithms and how the algorithm link
 * table file is read. Numbers 64 to 99 come from a fixed factory table. Lower numbers, negative
 * ones included, are taken from the link records of a file named by the caller. Numbers from 100
 * on are refused. Each case passes -5 or a 99-filled array, so the test can see what a call writes
 * and what it leaves untouched. A Sink collects the "# ERROR" lines a call prints, and files are
 * written by relative name inside a tevtest::TempDir.
 */
#include "algorithms.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalog.h"
#include "dump_builder.h"
#include "test_support.h"

namespace tev {
namespace {

using tevtest::ByteVec;
using tevtest::LinkRecord;
using tevtest::LinkTableBuilder;

// The seven negative entries that every built module array starts with, for both factory and user
// algorithms; counts include them.
const std::vector<int> kAnalog = {-1, -2, -3, -4, -5, -6, -7};

// Builds an expected array from the modules after the analog section, for example {28, 10} gives
// {-1, -2, -3, -4, -5, -6, -7, 28, 10}.
std::vector<int> withAnalog(const std::vector<int>& modules) {
  std::vector<int> v = kAnalog;
  v.insert(v.end(), modules.begin(), modules.end());
  return v;
}

// The first `count` entries; fails when any entry after them is not 0.
std::vector<int> used(const ModuleArray& a, int count) {
  // A negative count, such as the -1 for no structure, is treated as 0. Every entry must then be
  // 0, which holds because a failed user algorithm clears the array.
  for (int i = count > 0 ? count : 0; i < static_cast<int>(a.size()); ++i)
    EXPECT_EQ(a[i], 0) << "entry " << i << " after the count";
  return std::vector<int>(a.begin(), a.begin() + (count > 0 ? count : 0));
}

// The value 99 marks entries the call under test has not written.
ModuleArray filledWith(int v) {
  ModuleArray a;
  a.fill(v);
  return a;
}

// The expected count includes the 7 analog entries. mtraxIIstart is 0 for a one-chip algorithm.
// "F" << number - 63 labels the algorithms F1 to F36.
TEST(FactoryAlgorithms, EveryAlgorithmHasItsModules) {
  struct Case {
    int number, count, mtraxIIstart;
  } cases[] = {
      {64, 13, 0}, {65, 14, 0}, {66, 13, 0}, {67, 13, 0}, {68, 12, 0},  {69, 13, 0},
      {70, 8, 0},  {71, 8, 0},  {72, 14, 0}, {73, 14, 0}, {74, 14, 0},  {75, 14, 0},
      {76, 13, 0}, {77, 16, 0}, {78, 13, 0}, {79, 15, 0}, {80, 15, 0},  {81, 11, 0},
      {82, 14, 0}, {83, 16, 0}, {84, 13, 0}, {85, 14, 0}, {86, 11, 0},  {87, 12, 0},
      {88, 12, 0}, {89, 14, 0}, {90, 15, 0}, {91, 12, 0}, {92, 7, 0},   {93, 8, 0},
      {94, 17, 11}, {95, 16, 13}, {96, 22, 20}, {97, 10, 0}, {98, 11, 0}, {99, 11, 0},
  };
  // One Sink is shared by all cases, so the final empty-text check proves that no factory
  // algorithm printed anything.
  Sink out;
  for (const Case& c : cases) {
    ModuleArray a = filledWith(99);
    int mtrax = -5;
    int count = getModuleArray(out, c.number, a, "", &mtrax);
    EXPECT_EQ(count, c.count) << "F" << c.number - 63;
    EXPECT_EQ(mtrax, c.mtraxIIstart) << "F" << c.number - 63;
    std::vector<int> modules = used(a, count);
    ASSERT_GE(modules.size(), 7u);
    EXPECT_EQ(std::vector<int>(modules.begin(), modules.begin() + 7), kAnalog);
    // Every module after the analog section is a catalog DSP module.
    for (size_t i = 7; i < modules.size(); ++i)
      EXPECT_GT(getModuleDataByModuleNumber(modules[i], nullptr, nullptr, nullptr, nullptr), 6)
          << "F" << c.number - 63 << " entry " << i << ": " << modules[i];
  }
  EXPECT_EQ(out.text(), "");
}

// For a two-chip algorithm, mtraxIIstart is the array index of the first module on the second
// chip. It lies after the first DSP entry (above 7) and before count, and its module name is
// checked.
TEST(FactoryAlgorithms, ModuleListsAndSecondChip) {
  struct Case {
    int number;
    std::vector<int> modules;
    const char* firstOnSecondChip;  // null for one chip
  } cases[] = {
      {64, {88, 31, 24, 104, 10, 104}, nullptr},         // F1
      {65, {40, 100, 32, 110, 20, 81, 104}, nullptr},    // F2
      {92, {}, nullptr},                                 // F29
      {93, {9}, nullptr},                                // F30
      {94, {100, 31, 71, 75, 44, 41, 106, 56, 81, 104}, "DDtn"},  // F31
      {95, {100, 36, 68, 79, 95, 104, 82, 18, 104}, "STrm"},      // F32
      {96, {101, 66, 65, 20, 81, 112, 66, 65, 20, 81, 112, 111, 82, 15, 104}, "SGig"},  // F33
      {99, {86, 100, 58, 110}, nullptr},                 // F36
  };
  Sink out;
  for (const Case& c : cases) {
    // Zeroed so that used() can check the entries past the count.
    ModuleArray a{};
    int mtrax = -5;
    int count = getModuleArray(out, c.number, a, "", &mtrax);
    EXPECT_EQ(used(a, count), withAnalog(c.modules)) << "F" << c.number - 63;
    if (c.firstOnSecondChip) {
      ASSERT_GT(mtrax, 7);
      ASSERT_LT(mtrax, count);
      EXPECT_STREQ(getModuleName(a[mtrax]), c.firstOnSecondChip);
    } else {
      EXPECT_EQ(mtrax, 0);
    }
  }
}

// Numbers from 100 on return -1 and leave both the array and mtraxIIstart untouched. No message is
// printed even though a link file name is given. getFactoryModuleArray takes a row from 0 to 35,
// one row per number from 64 on, so -1 and 36 are refused.
TEST(FactoryAlgorithms, RowsOutsideTheTable) {
  Sink out;
  for (int number : {100, 101, 127, 255, 100000}) {
    ModuleArray a = filledWith(99);
    int mtrax = -5;
    EXPECT_EQ(getModuleArray(out, number, a, "link.syx", &mtrax), -1) << number;
    EXPECT_EQ(a, filledWith(99)) << number;
    EXPECT_EQ(mtrax, -5) << number;
  }
  for (int row : {-1, 36, -64}) {
    ModuleArray a = filledWith(99);
    int mtrax = -5;
    EXPECT_EQ(getFactoryModuleArray(row, a, &mtrax), -1) << row;
    EXPECT_EQ(a, filledWith(99)) << row;
    EXPECT_EQ(mtrax, -5) << row;
  }
  EXPECT_EQ(out.text(), "");

  // mtraxIIstart may be left out.
  ModuleArray a{};
  // Row 30 is F31, with 10 modules plus 7 analog entries, 17 in all. Its last module, 104, sits at
  // index 16.
  EXPECT_EQ(getFactoryModuleArray(30, a, nullptr), 17);
  EXPECT_EQ(a[16], 104);
}

// A link table file in a fresh directory.
struct LinkFile {
  tevtest::TempDir dir;
  // The dir member keeps the temporary directory in place while link.syx is written into it and
  // read.
  void write(const ByteVec& bytes) { tevtest::writeFile("link.syx", bytes); }
};

// A zero-filled file of `size` bytes with the listed positions set.
ByteVec header(std::initializer_list<std::pair<int, uint8_t>> set, size_t size) {
  ByteVec b(size, 0x00);
  for (auto [pos, v] : set) b[pos] = v;
  return b;
}

// start is the index just past the 0x53 byte. It is 7 for F0 at 0 and 0x53 at 6, or 15 for F7 at
// 7, F0 at 8 and 0x53 at 14. When both layouts match, the first one wins. A refused file returns
// -1, empties buf, leaves start alone and prints one error line. An accepted one returns the file
// size with buf holding its bytes.
TEST(LinkTableFile, HeaderLayouts) {
  struct Case {
    const char* what;
    ByteVec bytes;
    int start;  // -1: refused
  } cases[] = {
      {"message first", header({{0, 0xF0}, {6, 0x53}}, 20), 7},
      {"message first, 0xF7 at 7",
       header({{0, 0xF0}, {6, 0x53}, {7, 0xF7}, {8, 0xF0}, {14, 0x53}}, 20), 7},
      {"after an 8-byte message", header({{0, 0xF0}, {7, 0xF7}, {8, 0xF0}, {14, 0x53}}, 20), 15},
      {"leading message need not start with 0xF0",
       header({{7, 0xF7}, {8, 0xF0}, {14, 0x53}}, 20), 15},
      {"just the seven header bytes", header({{0, 0xF0}, {6, 0x53}}, 7), 7},
      {"0x53 at neither 6 nor 14", header({{0, 0xF0}, {7, 0xF7}, {8, 0xF0}}, 20), -1},
      {"0x53 at 6 without 0xF0 at 0", header({{6, 0x53}}, 20), -1},
      {"0xF0 missing at 8", header({{7, 0xF7}, {14, 0x53}}, 20), -1},
      {"0xF7 missing at 7", header({{8, 0xF0}, {14, 0x53}}, 20), -1},
      {"0x53 at 14 not read", header({{7, 0xF7}, {8, 0xF0}}, 14), -1},
      {"0x53 at 6 not read", header({{0, 0xF0}}, 6), -1},
      {"one byte", {0xF0}, -1},
      {"empty file", {}, -1},
  };
  for (const Case& c : cases) {
    LinkFile f;
    f.write(c.bytes);
    Sink out;
    // buf starts non-empty to show that it is replaced or cleared.
    std::vector<uint8_t> buf = {1, 2, 3};
    int start = -5;
    int n = readAlgorithmLinkTable(out, "link.syx", buf, &start);
    if (c.start < 0) {
      EXPECT_EQ(n, -1) << c.what;
      EXPECT_EQ(start, -5) << c.what;
      EXPECT_TRUE(buf.empty()) << c.what;
      EXPECT_EQ(out.text(), "# ERROR: Cannot validate midi buffer data in file [link.syx]\n")
          << c.what;
    } else {
      EXPECT_EQ(n, static_cast<int>(c.bytes.size())) << c.what;
      EXPECT_EQ(start, c.start) << c.what;
      EXPECT_EQ(buf, c.bytes) << c.what;
      EXPECT_EQ(out.text(), "") << c.what;
    }
  }
}

// An empty name fails silently. A missing file, a directory or a missing parent directory each
// give the open error. A user algorithm read from such a file then gets the same message and a
// zeroed array.
TEST(LinkTableFile, FilesThatCannotBeRead) {
  tevtest::TempDir dir;
  std::filesystem::create_directory("adir");
  struct Case {
    std::string name;
    const char* message;
  } cases[] = {
      {"", ""},
      {"missing.syx", "# ERROR: Cannot open algorithm link table file [missing.syx]\n"},
      {"adir", "# ERROR: Cannot open algorithm link table file [adir]\n"},
      {"nodir/x.syx", "# ERROR: Cannot open algorithm link table file [nodir/x.syx]\n"},
  };
  for (const Case& c : cases) {
    Sink out;
    std::vector<uint8_t> buf = {1};
    int start = -5;
    EXPECT_EQ(readAlgorithmLinkTable(out, c.name, buf, &start), -1) << c.name;
    EXPECT_EQ(start, -5) << c.name;
    EXPECT_TRUE(buf.empty()) << c.name;
    EXPECT_EQ(out.text(), c.message) << c.name;

    // A user algorithm then has no structure; the array is cleared.
    Sink out2;
    ModuleArray a = filledWith(99);
    int mtrax = -5;
    EXPECT_EQ(getModuleArray(out2, 0, a, c.name, &mtrax), -1) << c.name;
    EXPECT_EQ(a, ModuleArray{}) << c.name;
    EXPECT_EQ(mtrax, -5) << c.name;
    EXPECT_EQ(out2.text(), c.message) << c.name;
  }

  // Unreadable by permission (not testable as the superuser).
  if (geteuid() != 0) {
    tevtest::writeFile("locked.syx", header({{0, 0xF0}, {6, 0x53}}, 20));
    std::filesystem::permissions("locked.syx", std::filesystem::perms::none);
    Sink out;
    std::vector<uint8_t> buf;
    int start = -5;
    EXPECT_EQ(readAlgorithmLinkTable(out, "locked.syx", buf, &start), -1);
    EXPECT_EQ(out.text(), "# ERROR: Cannot open algorithm link table file [locked.syx]\n");
  }
}

// At most 64000 bytes are read, and the header is still found at 7 within them.
TEST(LinkTableFile, ReadsAtMost64000Bytes) {
  LinkFile f;
  ByteVec big = header({{0, 0xF0}, {6, 0x53}}, 70000);
  f.write(big);
  Sink out;
  std::vector<uint8_t> buf;
  int start = 0;
  EXPECT_EQ(readAlgorithmLinkTable(out, "link.syx", buf, &start), 64000);
  EXPECT_EQ(buf.size(), 64000u);
  EXPECT_EQ(start, 7);
}

// node() is a record whose module byte is 0x7F, which never appears in the module list. mod()
// gives a module record with one link {0, 1} and one output by default.
LinkRecord node(std::vector<std::pair<int, int>> links = {}) { return {0x7F, std::move(links), 2}; }
LinkRecord mod(int number, std::vector<std::pair<int, int>> links = {{0, 1}}, int outputs = 1) {
  return {number, std::move(links), outputs};
}

// What one user-algorithm run gives back: count, the used entries after the tail check,
// mtraxIIstart (-5 if unwritten) and the printed text.
struct UserResult {
  int count;
  std::vector<int> modules;
  int mtraxIIstart;
  std::string out;
};

// Runs user algorithm 0 against the given bytes in a fresh directory, so cases do not share files.
UserResult runUser(const ByteVec& bytes) {
  tevtest::TempDir dir;
  tevtest::writeFile("link.syx", bytes);
  Sink out;
  ModuleArray a = filledWith(99);
  UserResult r;
  r.mtraxIIstart = -5;
  r.count = getModuleArray(out, 0, a, "link.syx", &r.mtraxIIstart);
  r.modules = used(a, r.count);
  r.out = out.text();
  return r;
}

// The builder's second field is the second-chip node, counted over all records; mtraxIIstart is
// that node plus 5. Node 2, the first module record after the two input nodes, gives index 7, and
// node 4 gives 9. Node 5, just past the last module, means one chip and gives 0. Node 20 is kept
// as 25, and node 0x7F as 132.
TEST(UserAlgorithms, LinkRecordsGiveTheModuleArray) {
  struct Case {
    const char* what;
    LinkTableBuilder table;
    std::vector<int> modules;  // after the analog section
    int mtraxIIstart;
  } cases[] = {
      {"input nodes, two modules, output node",
       {false, 0, {node(), node(), mod(28), mod(10, {{2, 1}}), node({{3, 1}, {3, 2}})}},
       {28, 10}, 0},
      {"after a leading 8-byte message",
       {true, 0, {node(), node(), mod(28), mod(10), node()}}, {28, 10}, 0},
      {"no modules", {false, 0, {node(), node(), node({{0, 1}, {1, 2}})}}, {}, 0},
      {"a routing node between modules is left out",
       {false, 0, {node(), node(), mod(30), node({{2, 1}}), mod(20), node()}}, {30, 20}, 0},
      {"a number no catalog row has still counts",
       {false, 0, {node(), node(), mod(5), mod(0), mod(126), node()}}, {5, 0, 126}, 0},
      {"links of many inputs are stepped over",
       {false, 0,
        {node(), node(), mod(30), mod(107, std::vector<std::pair<int, int>>(16, {2, 1}), 2),
         mod(81), node()}},
       {30, 107, 81}, 0},
      {"0xF7 as a link or output byte does not end the table",
       {false, 0, {node(), node(), mod(30, {{0xF7, 0xF7}}, 0xF7), mod(81), node()}}, {30, 81}, 0},
      {"second chip from the third module",
       {false, 4, {node(), node(), mod(28), mod(10), mod(30), node()}}, {28, 10, 30}, 9},
      {"second chip from the first module",
       {false, 2, {node(), node(), mod(28), mod(10), mod(30), node()}}, {28, 10, 30}, 7},
      {"second chip after the last module: one chip",
       {false, 5, {node(), node(), mod(28), mod(10), mod(30), node()}}, {28, 10, 30}, 0},
      // Only a node just past the last module means one chip; one further on
      // is kept as it is.
      {"second chip node past the end",
       {false, 20, {node(), node(), mod(28), mod(10), mod(30), node()}}, {28, 10, 30}, 25},
      {"second chip node 0x7F",
       {false, 0x7F, {node(), node(), mod(28), node()}}, {28}, 0x7F + 5},
      {"no end byte: the walk stops at the end of the data",
       {false, 0, {node(), node(), mod(28), mod(10)}, false}, {28, 10}, 0},
  };
  for (const Case& c : cases) {
    UserResult r = runUser(c.table.build());
    EXPECT_EQ(r.count, 7 + static_cast<int>(c.modules.size())) << c.what;
    EXPECT_EQ(r.modules, withAnalog(c.modules)) << c.what;
    EXPECT_EQ(r.mtraxIIstart, c.mtraxIIstart) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
  }
}

// Places a 0xF7 module byte as record `at` and a module 40 after it. Only the modules before the
// 0xF7 are expected; when `at` equals the record count, the 0xF7 follows every record.
TEST(UserAlgorithms, EndByteAnywhere) {
  // The module bytes of the records, 0xF7 standing at each place in turn.
  const std::vector<int> full = {0x7F, 0x7F, 28, 10, 30, 0x7F};
  for (size_t at = 0; at <= full.size(); ++at) {
    LinkTableBuilder t;
    t.terminate = false;
    std::vector<int> expected;
    for (size_t i = 0; i <= full.size(); ++i) {
      if (i == at) {
        t.records.push_back(mod(0xF7));
        // Records after the end byte are never read.
        t.records.push_back(mod(40));
        break;
      }
      if (i == full.size()) break;
      t.records.push_back(full[i] == 0x7F ? node() : mod(full[i]));
      if (full[i] != 0x7F) expected.push_back(full[i]);
    }
    UserResult r = runUser(t.build());
    EXPECT_EQ(r.modules, withAnalog(expected)) << "0xF7 as record " << at;
  }
}

// The base table has no end byte, so each tail ends the data at a different point inside or after
// a record. Bytes past the end read as zero, which stops the walk without adding modules.
TEST(UserAlgorithms, TruncatedRecordsReadAsZeros) {
  ByteVec base = LinkTableBuilder{false, 0, {node(), node(), mod(28)}, false}.build();
  struct Case {
    const char* what;
    ByteVec tail;
    std::vector<int> modules;
  } cases[] = {
      // The record's count byte is missing: read as 0 links.
      {"module byte last", {10}, {28, 10}},
      // Claims 5 links but the data ends inside them.
      {"inside the links", {10, 5, 1, 2}, {28, 10}},
      // A link count that jumps far past the end.
      {"count past the end", {10, 0x7E, 1, 0, 1, 30}, {28, 10}},
      {"ends after a whole record", {}, {28}},
  };
  for (const Case& c : cases) {
    ByteVec b = base;
    b.insert(b.end(), c.tail.begin(), c.tail.end());
    UserResult r = runUser(b);
    EXPECT_EQ(r.modules, withAnalog(c.modules)) << c.what;
  }

  // A file that ends inside the body header: no records, no second chip.
  UserResult r = runUser(ByteVec{0xF0, 0, 0, 0x11, 0, 0, 0x53, 0, 0});
  EXPECT_EQ(r.count, 7);
  EXPECT_EQ(r.mtraxIIstart, 0);
}

// With the second-chip node at 3, the second module is first on the second chip, at index 8. Up to
// 29 modules fit next to the 7 analog entries. From 30 on, the call returns -1, prints nothing and
// leaves mtraxIIstart at -5.
TEST(UserAlgorithms, AtMost29Modules) {
  for (int modules : {28, 29, 30, 40}) {
    LinkTableBuilder t;
    t.secondChipNode = 3;
    t.records = {node(), node()};
    for (int i = 0; i < modules; ++i) t.records.push_back(mod(30));
    t.records.push_back(node());
    UserResult r = runUser(t.build());
    if (modules <= 29) {
      EXPECT_EQ(r.count, 7 + modules);
      EXPECT_EQ(r.mtraxIIstart, 8);
    } else {
      // The array cannot hold them: no structure, nothing kept.
      EXPECT_EQ(r.count, -1) << modules;
      EXPECT_EQ(r.mtraxIIstart, -5) << modules;
      EXPECT_EQ(r.out, "") << modules;
    }
  }
}

// 0, 1, 63 and -1 all read the link file and give its one module at index 7. An empty file name
// gives -1 without a message. 64 is F1, whose 13 entries come from the factory table even though
// the named file is missing.
TEST(UserAlgorithms, NumbersBelow64AreUserAlgorithms) {
  LinkFile f;
  f.write(LinkTableBuilder{false, 0, {node(), node(), mod(9), node()}}.build());
  for (int number : {0, 1, 63, -1}) {
    Sink out;
    ModuleArray a{};
    int mtrax = -5;
    EXPECT_EQ(getModuleArray(out, number, a, "link.syx", &mtrax), 8) << number;
    EXPECT_EQ(a[7], 9);
    // Without a link file name there is no structure and no message.
    EXPECT_EQ(getModuleArray(out, number, a, "", &mtrax), -1) << number;
    EXPECT_EQ(out.text(), "");
  }
  // From 64 on the link file is not looked at.
  Sink out;
  ModuleArray a{};
  int mtrax = -5;
  EXPECT_EQ(getModuleArray(out, 64, a, "missing.syx", &mtrax), 13);
  EXPECT_EQ(out.text(), "");
}

}  // namespace
}  // namespace tev
