// Link table files, and the layouts of user algorithms built from their
// link records.
#include "link_table.h"

#include "file_io.h"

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
using tevtest::LinkTableBuilder;

using tevtest::withAnalog;

ByteVec header(std::initializer_list<std::pair<int, uint8_t>> set, size_t size) {
  ByteVec b(size, 0x00);
  for (auto [pos, v] : set) b[static_cast<size_t>(pos)] = v;
  return b;
}

TEST(LinkTableFile, HeaderLayouts) {
  struct Case {
    const char* what;
    ByteVec bytes;
    long bodyAt;  // -1: refused; -2: cut short (no end mark after the records)
  } cases[] = {
      // The first record of a body at 7 is at 11, of one at 15 at 19.
      {"message first", header({{0, 0xF0}, {6, 0x53}, {11, 0xF7}}, 20), 7},
      {"message first, 0xF7 at 7",
       header({{0, 0xF0}, {6, 0x53}, {7, 0xF7}, {8, 0xF0}, {11, 0xF7}, {14, 0x53}}, 20), 7},
      {"after an 8-byte message",
       header({{0, 0xF0}, {7, 0xF7}, {8, 0xF0}, {14, 0x53}, {19, 0xF7}}, 20), 15},
      {"leading message need not start with 0xF0",
       header({{7, 0xF7}, {8, 0xF0}, {14, 0x53}, {19, 0xF7}}, 20), 15},
      {"records without the end mark", header({{0, 0xF0}, {6, 0x53}}, 20), -2},
      {"just the seven header bytes", header({{0, 0xF0}, {6, 0x53}}, 7), -2},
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
    SCOPED_TRACE(c.what);
    LinkTable table{ByteVec{1, 2, 3}, -5};  // what a failed validation must not keep
    const std::optional<ProblemKind> problem = validateLinkTable(c.bytes, table);
    if (c.bodyAt < 0) {
      EXPECT_EQ(problem, c.bodyAt == -1 ? ProblemKind::kLinkTableNotValid
                                        : ProblemKind::kLinkTableCutShort);
      EXPECT_TRUE(table.bytes.empty());
      EXPECT_EQ(table.bodyAt, 0);
    } else {
      EXPECT_EQ(problem, std::nullopt);
      EXPECT_EQ(table.bodyAt, c.bodyAt);
      EXPECT_EQ(table.bytes, c.bytes);
    }
  }
}

// A link table file is read by the edge as any input is: what cannot be
// read is never validated.
TEST(LinkTableFile, FilesThatCannotBeRead) {
  tevtest::TempDir dir;
  std::filesystem::create_directory("adir");
  DiskFileSource source(nullptr);
  ByteBuffer bytes;
  for (const char* name : {"", "missing.syx", "adir", "nodir/x.syx"})
    EXPECT_FALSE(source.readFile(name, kMaxFileBytes, FileKind::kAny, bytes)) << name;

  // Unreadable by permission (not testable as the superuser).
  if (geteuid() != 0) {
    tevtest::writeFile("locked.syx", header({{0, 0xF0}, {6, 0x53}}, 20));
    std::filesystem::permissions("locked.syx", std::filesystem::perms::none);
    EXPECT_FALSE(source.readFile("locked.syx", kMaxFileBytes, FileKind::kAny, bytes));
  }
}

TEST(LinkTableFile, ReadsAtMost64000Bytes) {
  tevtest::TempDir dir;
  tevtest::writeFile("link.syx", header({{0, 0xF0}, {6, 0x53}, {11, 0xF7}}, 70000));
  DiskFileSource source(nullptr);
  ByteBuffer read;
  ASSERT_TRUE(source.readFile("link.syx", kMaxFileBytes, FileKind::kAny, read));
  LinkTable table;
  EXPECT_EQ(validateLinkTable(std::vector<uint8_t>(read.begin(), read.end()), table), std::nullopt);
  EXPECT_EQ(table.bytes.size(), 64000u);
  EXPECT_EQ(table.bodyAt, 7);
}

tevtest::LinkRecord node(std::vector<std::pair<int, int>> links = {}) {
  return {kRoutingNodeByte, std::move(links), 2};
}
tevtest::LinkRecord mod(int number, std::vector<std::pair<int, int>> links = {{0, 1}},
                        int outputs = 1) {
  return {number, std::move(links), outputs};
}

// The layout of U1 from link table bytes, which must validate.
std::optional<AlgorithmLayout> userLayout(const ByteVec& bytes, int number = 1) {
  LinkTable table;
  EXPECT_EQ(validateLinkTable(bytes, table), std::nullopt);
  return userAlgorithmLayout(number, table);
}

TEST(UserAlgorithms, LinkRecordsGiveTheModules) {
  struct Case {
    const char* what;
    LinkTableBuilder table;
    std::vector<int> modules;  // after the analog section
    int secondChipStart;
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<AlgorithmLayout> layout = userLayout(c.table.build(), 5);
    ASSERT_TRUE(layout);
    EXPECT_TRUE(layout->isUser);
    EXPECT_EQ(layout->number, 5);
    EXPECT_FALSE(layout->zarnelEditionOnly);
    EXPECT_EQ(layout->moduleNumbers, withAnalog(c.modules));
    EXPECT_EQ(layout->secondChipStart, c.secondChipStart);
    EXPECT_EQ(layout->linkRecords.size(), c.table.records.size());
  }
}

// Every record before the end mark is kept, routing nodes included, with
// its links and where it lies in the file.
TEST(UserAlgorithms, LinkRecordsAreKept) {
  const LinkTableBuilder table{
      true, 0, {node(), node(), mod(30, {{0, 1}, {1, 2}}, 3), node({{2, 3}})}};
  const AlgorithmLayout layout = *userLayout(table.build());
  ASSERT_EQ(layout.linkRecords.size(), 4u);
  const LinkRecord& cho = layout.linkRecords[2];
  EXPECT_EQ(cho.moduleByte, 30);
  EXPECT_EQ(cho.outputs, 3);
  // After the 8-byte message, the 7 header bytes, 4 body bytes and two
  // empty routing nodes of 3 bytes each.
  EXPECT_EQ(cho.recordAt, 8 + 7 + 4 + 6);
  ASSERT_EQ(cho.inputs.size(), 2u);
  EXPECT_EQ(cho.inputs[0].sourceNode, 0);
  EXPECT_EQ(cho.inputs[0].sourceOutput, 1);
  EXPECT_EQ(cho.inputs[1].sourceNode, 1);
  EXPECT_EQ(cho.inputs[1].sourceOutput, 2);
  const LinkRecord& last = layout.linkRecords[3];
  EXPECT_EQ(last.moduleByte, kRoutingNodeByte);
  EXPECT_EQ(last.recordAt, cho.recordAt + 3 + 4);
  ASSERT_EQ(last.inputs.size(), 1u);
  EXPECT_EQ(last.inputs[0].sourceNode, 2);
  EXPECT_EQ(last.inputs[0].sourceOutput, 3);
}

TEST(UserAlgorithms, EndByteAnywhere) {
  // The module bytes of the records, 0xF7 standing at each place in turn.
  const std::vector<int> full = {0x7F, 0x7F, 28, 10, 30, 0x7F};
  for (size_t at = 0; at <= full.size(); ++at) {
    LinkTableBuilder t;
    t.terminate = false;
    std::vector<int> expected;
    for (size_t i = 0; i <= full.size(); ++i) {
      if (i == at) {
        t.records.push_back(mod(kEndOfLinkTable));
        // Records after the end byte are never read.
        t.records.push_back(mod(40));
        break;
      }
      if (i == full.size()) break;
      t.records.push_back(full[i] == 0x7F ? node() : mod(full[i]));
      if (full[i] != 0x7F) expected.push_back(full[i]);
    }
    const AlgorithmLayout layout = *userLayout(t.build());
    EXPECT_EQ(layout.moduleNumbers, withAnalog(expected)) << "0xF7 as record " << at;
    EXPECT_EQ(layout.linkRecords.size(), at) << "0xF7 as record " << at;
  }
}

// A table whose records reach the end of the data without the end mark
// would lose modules or links silently: it is refused as cut short.
TEST(UserAlgorithms, TruncatedRecordsAreCutShort) {
  const ByteVec base = LinkTableBuilder{false, 0, {node(), node(), mod(28)}, false}.build();
  const std::vector<ByteVec> tails = {
      {10},                        // the record's count byte missing
      {10, 5, 1, 2},               // claims 5 links, the data ends inside them
      {10, 0x7E, 1, 0, 1, 30},     // a link count that jumps far past the end
      {},                          // ends after a whole record
      {10, 3, 1, 2, 1},            // the last links missing
  };
  for (const ByteVec& tail : tails) {
    ByteVec b = base;
    b.insert(b.end(), tail.begin(), tail.end());
    LinkTable table;
    EXPECT_EQ(validateLinkTable(b, table), ProblemKind::kLinkTableCutShort) << tail.size();
    EXPECT_TRUE(table.bytes.empty());
    b.push_back(kEndOfLinkTable);
    if (tail.empty()) {
      EXPECT_EQ(validateLinkTable(b, table), std::nullopt);
    }
  }
  // A file that ends inside the body header.
  LinkTable table;
  EXPECT_EQ(validateLinkTable(ByteVec{0xF0, 0, 0, 0x11, 0, 0, 0x53, 0, 0}, table),
            ProblemKind::kLinkTableCutShort);
}

TEST(UserAlgorithms, AtMost29Modules) {
  for (int modules : {28, 29, 30, 40}) {
    LinkTableBuilder t;
    t.secondChipNode = 3;
    t.records = {node(), node()};
    for (int i = 0; i < modules; ++i) t.records.push_back(mod(30));
    t.records.push_back(node());
    const std::optional<AlgorithmLayout> layout = userLayout(t.build());
    if (modules <= 29) {
      ASSERT_TRUE(layout) << modules;
      EXPECT_EQ(layout->moduleNumbers.size(), 7u + static_cast<size_t>(modules));
      EXPECT_EQ(layout->secondChipStart, 8);
    } else {
      // A program has no room for them: no layout.
      EXPECT_FALSE(layout) << modules;
    }
  }
}

}  // namespace
}  // namespace tev
