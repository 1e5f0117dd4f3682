#include "linkage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "catalog.h"
#include "test_support.h"

namespace tev {
namespace {

using tevtest::LinkRecord;
using tevtest::LinkTableBuilder;

constexpr int kDly = 28, kCho = 30, k8x1 = 103, k16x2 = 107, k5x2 = 110, k4x2 = 104;
constexpr int kNoiseGate = 92, kMMix = -7, kNode = 0x7F;

// One listed module: catalog number and display name.
struct Listed {
  int number;
  const char* display;
};

// A program's chain: the six analog-section modules ahead of the listed ones
// (whose last is normally the master mix).
ModuleChain chainOf(std::vector<Listed> listed) {
  ModuleChain chain;
  for (int n = -1; n >= -6; --n) {
    LLmod m;
    m.moduleNumber = n;
    m.moduleName = getModuleName(n);
    m.tevOutput = m.moduleName;
    chain.push_back(m);
  }
  for (const Listed& l : listed) {
    LLmod m;
    m.moduleNumber = l.number;
    m.moduleName = getModuleName(l.number);
    m.tevOutput = l.display;
    chain.push_back(m);
  }
  return chain;
}

// A link table with the two input nodes first.
LinkTableBuilder tableOf(std::vector<LinkRecord> records) {
  LinkTableBuilder t;
  t.records = {{kNode, {}, 1}, {kNode, {}, 1}};
  t.records.insert(t.records.end(), records.begin(), records.end());
  return t;
}

class Linkage : public ::testing::Test {
 protected:
  // Runs the section for U3 of dump `dumpName` with link file "link.syx".
  std::string section(const ModuleChain& chain, const LinkTableBuilder& table, int dump = 0,
                      const std::string& dumpName = "prog.syx") {
    tevtest::writeFile("link.syx", table.build());
    return sectionWithLinkFile(chain, "link.syx", dump, dumpName);
  }
  std::string sectionWithLinkFile(const ModuleChain& chain, const std::string& linkFile,
                                  int dump = 0, const std::string& dumpName = "prog.syx") {
    Sink out, err;
    tev::Run run(out, err);
    doTEValgorithm(run, chain, dumpName, linkFile, 3, dump);
    EXPECT_EQ(err.text(), "");
    return out.text();
  }

  tevtest::TempDir dir;
};

// Dly and Cho from the device's input, an 8x1 mixing both with the inputs,
// the master mix fed twice from Dly.
ModuleChain exampleChain() {
  return chainOf({{kDly, "Dly"}, {kCho, "Cho"}, {k8x1, "8x1"}, {kMMix, "MMix"}});
}
LinkTableBuilder exampleTable() {
  return tableOf({{kDly, {{0, 1}}},
                  {kCho, {{1, 1}}},
                  {k8x1, {{2, 1}, {3, 1}, {2, 1}, {3, 1}, {0, 1}, {0, 2}, {1, 1}, {1, 2}}},
                  {kNode, {{2, 1}, {2, 1}}, 2}});
}
const char* const kExampleSection =
    "Dly  <- (Left Input)\n"
    "Cho  <- (Left Input)\n"
    "8x1  <- (Dly Out 1, Cho Out 1, Dly Out 1, Cho Out 1, \n"
    "         Left Input, Right Input, Left Input, Right Input)\n"
    "MMix <- (Dly Out 1, Dly Out 1)\n";

TEST_F(Linkage, ListsEveryInputOfEveryModule) {
  EXPECT_EQ(section(exampleChain(), exampleTable()), kExampleSection);
}

TEST_F(Linkage, LinkTableAfterAnEightByteMessage) {
  LinkTableBuilder t = exampleTable();
  t.leadingMessage = true;
  EXPECT_EQ(section(exampleChain(), t), kExampleSection);
}

TEST_F(Linkage, InputItemsByNodeAndOutput) {
  // Missing links read "Left Input", links beyond the catalog's count are
  // not shown, output 2 of a device node is the right input and any other
  // output the left one, and a node past the last record names the last one.
  ModuleChain chain = chainOf({{kDly, "Dly"}, {k4x2, "4x2"}, {kMMix, "MMix"}});
  LinkTableBuilder t = tableOf({{kDly, {{1, 2}, {0, 2}}},
                                {k4x2, {{1, 0}, {0, 7}, {9, 3}}},
                                {kNode, {}, 2}});
  EXPECT_EQ(section(chain, t),
            "Dly  <- (Right Input)\n"
            "4x2  <- (Left Input, Left Input, MMix Out 3, Left Input)\n"
            "MMix <- (Left Input, Left Input)\n");
}

TEST_F(Linkage, SixteenInputsWrapUnderTheFirstItem) {
  std::vector<std::pair<int, int>> links;
  for (int k = 1; k <= 16; ++k) links.push_back({2, k});
  ModuleChain chain = chainOf({{kDly, "Dly"}, {k16x2, "16x2"}, {kMMix, "MMix"}});
  LinkTableBuilder t = tableOf({{kDly, {{0, 1}}}, {k16x2, links, 2}, {kNode, {{3, 1}, {3, 2}}}});
  EXPECT_EQ(section(chain, t),
            "Dly  <- (Left Input)\n"
            "16x2 <- (Dly Out 1, Dly Out 2, Dly Out 3, Dly Out 4, \n"
            "         Dly Out 5, Dly Out 6, Dly Out 7, Dly Out 8, \n"
            "         Dly Out 9, Dly Out 10, Dly Out 11, Dly Out 12, \n"
            "         Dly Out 13, Dly Out 14, Dly Out 15, Dly Out 16)\n"
            "MMix <- (16x2 Out 1, 16x2 Out 2)\n");
}

TEST_F(Linkage, WrapsWhenTheLineWouldReachSixty) {
  // A 7-character item "Q Out 1" after a line of 50 makes 59 (kept), after
  // a line of 51 makes 60 (broken).
  ModuleChain chain = chainOf({{kCho, "Q"}, {kDly, "Dly"}, {k5x2, "5x2"}, {kMMix, "MMix"}});
  struct Case {
    std::vector<std::pair<int, int>> links;
    const char* line;
  } cases[] = {
      {{{2, 1}, {3, 1}, {3, 1}, {3, 10}, {2, 1}},
       "5x2  <- (Q Out 1, Dly Out 1, Dly Out 1, Dly Out 10, Q Out 1)\n"},
      {{{3, 1}, {3, 1}, {3, 1}, {3, 1}, {2, 1}},
       "5x2  <- (Dly Out 1, Dly Out 1, Dly Out 1, Dly Out 1, \n"
       "         Q Out 1)\n"},
  };
  for (const Case& c : cases) {
    LinkTableBuilder t =
        tableOf({{kCho, {{0, 1}}}, {kDly, {{0, 1}}}, {k5x2, c.links, 2}, {kNode, {{4, 1}, {4, 2}}}});
    std::string out = section(chain, t);
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
  }
}

TEST_F(Linkage, LetteredAndDualChipNames) {
  // The padded field keeps a name's leading blanks; a source item drops them
  // (but keeps the second chip's marker).
  ModuleChain chain = chainOf(
      {{kCho, "  ChoA"}, {k4x2, "  4x2"}, {kCho, "iiChoB"}, {kMMix, "  MMix"}});
  LinkTableBuilder t = tableOf({{kCho, {{0, 1}}},
                                {k4x2, {{2, 1}, {0, 1}, {1, 2}, {0, 1}}, 2},
                                {kCho, {{3, 2}}},
                                {kNode, {{4, 1}, {3, 1}}, 2}});
  EXPECT_EQ(section(chain, t),
            "  ChoA <- (Left Input)\n"
            "  4x2  <- (ChoA Out 1, Left Input, Right Input, Left Input)\n"
            "iiChoB <- (4x2 Out 2)\n"
            "  MMix <- (iiChoB Out 1, 4x2 Out 1)\n");
}

TEST_F(Linkage, NoiseGateIsAnOrdinaryModule) {
  // The DSP "NGt" (92) shares its short name with the analog-section gate
  // (-6): first or later in the algorithm, it gets its own line and inputs.
  ModuleChain chain =
      chainOf({{kNoiseGate, "NGtA"}, {kDly, "Dly"}, {kNoiseGate, "NGtB"}, {kMMix, "MMix"}});
  LinkTableBuilder t = tableOf({{kNoiseGate, {{0, 1}}},
                                {kDly, {{2, 1}}},
                                {kNoiseGate, {{3, 1}}},
                                {kNode, {{4, 1}, {4, 1}}, 2}});
  EXPECT_EQ(section(chain, t),
            "NGtA <- (Left Input)\n"
            "Dly  <- (NGtA Out 1)\n"
            "NGtB <- (Dly Out 1)\n"
            "MMix <- (NGtB Out 1, NGtB Out 1)\n");
}

TEST_F(Linkage, MismatchStopsTheMatching) {
  ModuleChain chain = exampleChain();
  struct Case {
    LinkTableBuilder table;
    const char* out;
  } cases[] = {
      {tableOf({{kDly, {{0, 1}}}, {kDly, {{1, 1}}}}),
       " # Dly doesn't match Cho\nDly  <- (Left Input)\n"},
      // A routing node where a module is due names no module.
      {tableOf({{kDly, {{0, 1}}}, {kNode, {{2, 1}}}}),
       " # FUBAR doesn't match Cho\nDly  <- (Left Input)\n"},
      {tableOf({{kNoiseGate, {{0, 1}}}}), " # NGt doesn't match Dly\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(section(chain, c.table), c.out);
}

TEST_F(Linkage, TableThatEndsEarly) {
  ModuleChain chain = exampleChain();
  // Ended by 0xF7 after the second module: no line for the rest.
  LinkTableBuilder ended = tableOf({{kDly, {{0, 1}}}, {kCho, {{2, 1}}}});
  EXPECT_EQ(section(chain, ended), "Dly  <- (Left Input)\nCho  <- (Dly Out 1)\n");

  // Cut inside the mixer's links: the missing link bytes read as 0.
  LinkTableBuilder cut = tableOf({{kDly, {{0, 1}}}, {kCho, {{2, 1}}}, {k8x1, {{3, 1}, {2, 1}}}});
  cut.terminate = false;
  tevtest::ByteVec bytes = cut.build();
  bytes.pop_back();  // the second link's output byte
  tevtest::writeFile("cut.syx", bytes);
  EXPECT_EQ(sectionWithLinkFile(chain, "cut.syx"),
            "Dly  <- (Left Input)\n"
            "Cho  <- (Dly Out 1)\n"
            "8x1  <- (Cho Out 1, Dly Out 0, Left Input, Left Input, \n"
            "         Left Input, Left Input, Left Input, Left Input)\n");
}

TEST_F(Linkage, NoAlgorithmModuleGivesNoLines) {
  EXPECT_EQ(section(chainOf({{kMMix, "MMix"}}), tableOf({{kNode, {{0, 1}, {1, 2}}}})), "");
}

TEST_F(Linkage, UnreadableLinkTable) {
  EXPECT_EQ(sectionWithLinkFile(exampleChain(), "missing.syx"),
            "# ERROR: Cannot open algorithm link table file [missing.syx]\n"
            "# ERROR: Cannot read algorithm link table\n");
  EXPECT_EQ(sectionWithLinkFile(exampleChain(), ""), "# ERROR: Cannot read algorithm link table\n");
}

// Algorithm text files.

constexpr const char* kTrace = "# fopen() [1] in doTEValgorithm in alg\n";

TEST_F(Linkage, DumpOptionWritesTheTextFile) {
  // A saved file named after the dump is not looked at.
  tevtest::writeText("prog.atx", "saved\n");
  EXPECT_EQ(section(exampleChain(), exampleTable(), 1), std::string(kTrace) + kExampleSection);
  EXPECT_EQ(tevtest::readText("U3.atx"), kExampleSection);
}

TEST_F(Linkage, DumpOptionLeavesTheFileAloneWhenTheTableIsUnreadable) {
  tevtest::writeText("U3.atx", "kept\n");
  EXPECT_EQ(sectionWithLinkFile(exampleChain(), "missing.syx", 1),
            std::string(kTrace) +
                "# ERROR: Cannot open algorithm link table file [missing.syx]\n"
                "# ERROR: Cannot read algorithm link table\n");
  EXPECT_EQ(tevtest::readText("U3.atx"), "kept\n");

  std::filesystem::remove("U3.atx");
  sectionWithLinkFile(exampleChain(), "missing.syx", 1);
  EXPECT_FALSE(std::filesystem::exists("U3.atx"));
}

TEST_F(Linkage, DumpOptionReadsALinkFileOfTheSameName) {
  tevtest::writeFile("U3.atx", exampleTable().build());
  EXPECT_EQ(sectionWithLinkFile(exampleChain(), "U3.atx", 1),
            std::string(kTrace) + kExampleSection);
  EXPECT_EQ(tevtest::readText("U3.atx"), kExampleSection);
}

TEST_F(Linkage, TextFileThatCannotBeCreated) {
  std::filesystem::create_directory("U3.atx");
  EXPECT_EQ(section(exampleChain(), exampleTable(), 1),
            std::string(kTrace) + "# ERROR: can't open algorithm output file [U3.atx].\n" +
                kExampleSection);
}

TEST_F(Linkage, SavedTextFileIsPrintedUnchanged) {
  // Long lines, a NUL and no final line end: copied byte for byte, and the
  // link table is not read.
  std::string saved = "Mine <- (whatever the user wrote)\n" + std::string(450, 'x') + "\n";
  saved += std::string("a\0b", 3) + "\tend";
  tevtest::writeText("U3.atx", saved);
  EXPECT_EQ(sectionWithLinkFile(exampleChain(), "missing.syx"), saved);
}

TEST_F(Linkage, SavedTextFilePreference) {
  std::filesystem::create_directories("songs");
  std::filesystem::create_directories("my.dir");
  tevtest::writeText("U3.atx", "by number\n");
  tevtest::writeText("songs/prog.atx", "by dump\n");
  tevtest::writeText("my.dir/prog.atx", "no extension\n");
  struct Case {
    const char* dumpName;
    const char* out;
  } cases[] = {
      {"songs/prog.syx", "by dump\n"},
      {"my.dir/prog", "no extension\n"},
      {"other.syx", "by number\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sectionWithLinkFile(exampleChain(), "missing.syx", 0, c.dumpName), c.out)
        << c.dumpName;

  // Neither file: the section is computed.
  std::filesystem::remove("U3.atx");
  EXPECT_EQ(section(exampleChain(), exampleTable(), 0, "other.syx"), kExampleSection);
}

TEST(LinkageSkipWhite, SkipsControlCharactersAndBlanksOnly) {
  EXPECT_EQ(skipWhite("  ChoA"), "ChoA");
  EXPECT_EQ(skipWhite(std::string("\0\t\x20x y", 6)), "x y");
  EXPECT_EQ(skipWhite("\x80" "Cho"), "\x80" "Cho");
  EXPECT_EQ(skipWhite("   "), "");
}

// Whole runs: a program on U3 with Dly and Cho.

tevtest::ByteVec userAlgorithmDump() {
  tevtest::DumpBuilder d;
  d.algorithm = 2;
  d.words = tevtest::analogWords();
  d.words.resize(d.words.size() + 12, 0);  // Dly and Cho, six words each
  return d.build();
}

TEST(LinkageRun, SavedThenReused) {
  tevtest::TempDir dir;
  tevtest::writeFile("prog.syx", userAlgorithmDump());
  tevtest::writeFile("link.syx", tableOf({{kDly, {{0, 1}}},
                                          {kCho, {{2, 1}}},
                                          {kNode, {{3, 1}, {2, 1}}, 2}})
                                     .build());
  const std::string lines =
      "Dly  <- (Left Input)\n"
      "Cho  <- (Dly Out 1)\n"
      "MMix <- (Cho Out 1, Dly Out 1)\n";

  tevtest::RunResult first = tevtest::runTev({"-an", "prog.syx", "link.syx"});
  EXPECT_EQ(first.status, 0);
  const size_t trace = first.out.find(kTrace);
  ASSERT_NE(trace, std::string::npos) << first.out;
  EXPECT_EQ(first.out.substr(trace), kTrace + lines);
  EXPECT_EQ(tevtest::readText("U3.atx"), lines);

  tevtest::RunResult second = tevtest::runTev({"prog.syx", "link.syx"});
  EXPECT_NE(second.out.find("# User algorithm input linkage\n#" + std::string(60, '=') + "\n" +
                            lines + "\n#"),
            std::string::npos)
      << second.out;

  // Under -c the section is escaped like the rest of the page.
  tevtest::writeText("U3.atx", "A <- (B&C)\n");
  tevtest::RunResult cgi = tevtest::runTev({"-cn", "prog.syx", "link.syx"});
  EXPECT_NE(cgi.out.find("\nA &lt;- (B&amp;C)\n"), std::string::npos) << cgi.out;
}

}  // namespace
}  // namespace tev
