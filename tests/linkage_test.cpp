// The user-algorithm linkage section: link records matched to the listed
// modules, the input items and their wrapping, mismatches, and the saved
// algorithm text files.
#include "link_table.h"
#include "linkage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "decode.h"
#include "file_io.h"
#include "input_files.h"
#include "test_support.h"

namespace tev {
namespace {

using tevtest::LinkRecord;
using tevtest::LinkTableBuilder;

constexpr int kDly = 28, kCho = 30, k8x1 = 103, k16x2 = 107, k5x2 = 110, k4x2 = 104;
constexpr int kNoiseGate = 92, kNode = 0x7F;

// A link table with the two input nodes first.
LinkTableBuilder tableOf(std::vector<LinkRecord> records) {
  LinkTableBuilder t;
  t.records = {{kNode, {}, 1}, {kNode, {}, 1}};
  t.records.insert(t.records.end(), records.begin(), records.end());
  return t;
}

AlgorithmLayout layoutOf(const tevtest::ByteVec& linkTable) {
  LinkTable table;
  EXPECT_EQ(validateLinkTable(linkTable, table), std::nullopt);
  return *userAlgorithmLayout(3, table);
}

// A program on U3 (every value 0) and its display texts.
struct UserProgram {
  explicit UserProgram(AlgorithmLayout layout) {
    tevtest::DumpBuilder d;
    d.algorithm = layout.number - 1;
    d.numberOfParameters = 255;  // room for every module
    const tevtest::ByteVec bytes = d.build();
    program = decodeProgram(Bytes(bytes.data(), bytes.size()), std::move(layout));
    texts = renderProgramTexts(program);
  }
  explicit UserProgram(const LinkTableBuilder& table) : UserProgram(layoutOf(table.build())) {}

  // The section as the listing writes it for dump `dumpName`.
  std::string section(const std::string& dumpName = "prog.syx", bool saveTextFile = false) const {
    Sink out;
    DiskFileSource source(nullptr);
    DiskFileTarget files({dumpName, "links.lnk"});
    const SavedAlgorithmTexts saved =
        readSavedAlgorithmTexts(source, dumpName, {program.layout.number});
    writeLinkageSection(out, program, texts, saved.find(program.layout.number), saveTextFile, files);
    return out.text();
  }

  Program program;
  ProgramTexts texts;
};

class LinkageSection : public ::testing::Test {
 protected:
  tevtest::TempDir dir;  // no saved text file unless a test writes one
};

// Dly and Cho from the device's input, an 8x1 mixing both with the inputs,
// the master mix fed twice from Dly.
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

TEST_F(LinkageSection, ListsEveryInputOfEveryModule) {
  const UserProgram u(exampleTable());
  EXPECT_EQ(u.section(), kExampleSection);

  // The rows as data: the modules after the analog section, then the master mix.
  const tev::Linkage linkage = decodeLinkage(u.program);
  EXPECT_FALSE(linkage.stoppedAtMismatch);
  ASSERT_EQ(linkage.rows.size(), 4u);
  for (size_t r = 0; r < 4; ++r) EXPECT_EQ(linkage.rows[r].module, 6 + r);
  EXPECT_EQ(u.program.modules[linkage.rows[3].module].type->number, kMasterMixNumber);
  const std::vector<LinkageInput>& mixer = linkage.rows[2].inputs;
  ASSERT_EQ(mixer.size(), 8u);
  EXPECT_EQ(mixer[1].source, LinkageInput::Source::kModuleOutput);
  EXPECT_EQ(mixer[1].sourceModule, 7u);
  EXPECT_EQ(mixer[1].sourceOutput, 1);
  EXPECT_EQ(mixer[4].source, LinkageInput::Source::kLeftInput);
  EXPECT_EQ(mixer[5].source, LinkageInput::Source::kRightInput);
  EXPECT_EQ(renderLinkageLines(u.program, u.texts, linkage), kExampleSection);
}

TEST_F(LinkageSection, LinkTableAfterAnEightByteMessage) {
  LinkTableBuilder t = exampleTable();
  t.leadingMessage = true;
  EXPECT_EQ(UserProgram(t).section(), kExampleSection);
}

TEST_F(LinkageSection, InputItemsByNodeAndOutput) {
  // Missing links read "Left Input", links beyond the catalog's count are
  // not shown, output 2 of a device node is the right input and any other
  // output the left one, and a node past the last record names the last one.
  const UserProgram u(tableOf(
      {{kDly, {{1, 2}, {0, 2}}}, {k4x2, {{1, 0}, {0, 7}, {9, 3}}}, {kNode, {}, 2}}));
  EXPECT_EQ(u.section(),
            "Dly  <- (Right Input)\n"
            "4x2  <- (Left Input, Left Input, MMix Out 3, Left Input)\n"
            "MMix <- (Left Input, Left Input)\n");
}

TEST_F(LinkageSection, SixteenInputsWrapUnderTheFirstItem) {
  std::vector<std::pair<int, int>> links;
  for (int k = 1; k <= 16; ++k) links.push_back({2, k});
  const UserProgram u(tableOf({{kDly, {{0, 1}}}, {k16x2, links, 2}, {kNode, {{3, 1}, {3, 2}}}}));
  EXPECT_EQ(u.section(),
            "Dly  <- (Left Input)\n"
            "16x2 <- (Dly Out 1, Dly Out 2, Dly Out 3, Dly Out 4, \n"
            "         Dly Out 5, Dly Out 6, Dly Out 7, Dly Out 8, \n"
            "         Dly Out 9, Dly Out 10, Dly Out 11, Dly Out 12, \n"
            "         Dly Out 13, Dly Out 14, Dly Out 15, Dly Out 16)\n"
            "MMix <- (16x2 Out 1, 16x2 Out 2)\n");
}

TEST_F(LinkageSection, WrapsWhenTheLineWouldReachSixty) {
  // A 7-character item "Q Out 1" after a line of 50 makes 59 (kept), after
  // a line of 51 makes 60 (broken).  The chorus is given the name "Q".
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
    UserProgram u(tableOf(
        {{kCho, {{0, 1}}}, {kDly, {{0, 1}}}, {k5x2, c.links, 2}, {kNode, {{4, 1}, {4, 2}}}}));
    ASSERT_EQ(u.texts.moduleNames[6], "Cho");
    u.texts.moduleNames[6] = "Q";
    const std::string lines = renderLinkageLines(u.program, u.texts, decodeLinkage(u.program));
    EXPECT_NE(lines.find(c.line), std::string::npos) << lines;
  }
}

TEST_F(LinkageSection, LetteredAndDualChipNames) {
  // The padded field keeps a name's leading blanks; a source item drops them
  // (but keeps the second chip's marker).
  LinkTableBuilder t = tableOf({{kCho, {{0, 1}}},
                                {k4x2, {{2, 1}, {0, 1}, {1, 2}, {0, 1}}, 2},
                                {kCho, {{3, 2}}},
                                {kNode, {{4, 1}, {3, 1}}, 2}});
  t.secondChipNode = 4;  // from the second chorus
  EXPECT_EQ(UserProgram(t).section(),
            "  ChoA <- (Left Input)\n"
            "  4x2  <- (ChoA Out 1, Left Input, Right Input, Left Input)\n"
            "iiChoB <- (4x2 Out 2)\n"
            "  MMix <- (iiChoB Out 1, 4x2 Out 1)\n");
}

TEST_F(LinkageSection, NoiseGateIsAnOrdinaryModule) {
  // The DSP "NGt" (92) shares its short name with the analog-section gate
  // (-6), which takes the letter A: first or later in the algorithm, it gets
  // its own line and inputs.
  const UserProgram u(tableOf({{kNoiseGate, {{0, 1}}},
                               {kDly, {{2, 1}}},
                               {kNoiseGate, {{3, 1}}},
                               {kNode, {{4, 1}, {4, 1}}, 2}}));
  EXPECT_EQ(u.section(),
            "NGtB <- (Left Input)\n"
            "Dly  <- (NGtB Out 1)\n"
            "NGtC <- (Dly Out 1)\n"
            "MMix <- (NGtC Out 1, NGtC Out 1)\n");
}

// A program whose layout lists these modules while its link records are
// those of another table.
UserProgram mismatched(const std::vector<int>& dspModules, const LinkTableBuilder& table) {
  AlgorithmLayout layout = layoutOf(table.build());
  layout.moduleNumbers = {-1, -2, -3, -4, -5, -6, -7};
  layout.moduleNumbers.insert(layout.moduleNumbers.end(), dspModules.begin(), dspModules.end());
  return UserProgram(std::move(layout));
}

TEST_F(LinkageSection, MismatchStopsTheMatching) {
  struct Case {
    const char* what;
    UserProgram program;
    int mismatchedModuleByte;
    const char* out;
  } cases[] = {
      // A routing node where a module is due names no module.
      {"a routing node between modules",
       UserProgram(tableOf({{kDly, {{0, 1}}}, {kNode, {{2, 1}}}, {kCho, {{3, 1}}}, {kNode, {}}})),
       kNode, " # FUBAR doesn't match Cho\nDly  <- (Left Input)\n"},
      // A module number the catalog lacks gets no module, but its record stays.
      {"a record of no catalog module",
       UserProgram(tableOf({{kDly, {{0, 1}}}, {5, {{2, 1}}}, {kCho, {{3, 1}}}, {kNode, {}}})), 5,
       " # FUBAR doesn't match Cho\nDly  <- (Left Input)\n"},
      {"records of other modules",
       mismatched({kDly, kCho, k8x1}, tableOf({{kDly, {{0, 1}}}, {kDly, {{1, 1}}}})), kDly,
       " # Dly doesn't match Cho\nDly  <- (Left Input)\n"},
      {"the DSP gate is not the analog one",
       mismatched({kDly, kCho}, tableOf({{kNoiseGate, {{0, 1}}}})), kNoiseGate,
       " # NGt doesn't match Dly\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.program.section(), c.out);
    const tev::Linkage linkage = decodeLinkage(c.program.program);
    EXPECT_TRUE(linkage.stoppedAtMismatch);
    EXPECT_EQ(linkage.mismatchedModuleByte, c.mismatchedModuleByte);
    EXPECT_EQ(linkage.expectedModule, linkage.rows.size() + 6);
  }
}

TEST_F(LinkageSection, TableThatEndsEarly) {
  // Ended by 0xF7 before the master mix's node: no line for it.
  EXPECT_EQ(UserProgram(tableOf({{kDly, {{0, 1}}}, {kCho, {{2, 1}}}})).section(),
            "Dly  <- (Left Input)\nCho  <- (Dly Out 1)\n");

  // Cut inside the mixer's links: refused, so that no link goes missing.
  LinkTableBuilder cut = tableOf({{kDly, {{0, 1}}}, {kCho, {{2, 1}}}, {k8x1, {{3, 1}, {2, 1}}}});
  cut.terminate = false;
  tevtest::ByteVec bytes = cut.build();
  bytes.pop_back();  // the second link's output byte
  LinkTable table;
  EXPECT_EQ(validateLinkTable(bytes, table), ProblemKind::kLinkTableCutShort);
}

TEST_F(LinkageSection, NoAlgorithmModuleGivesNoLines) {
  const UserProgram u(tableOf({{kNode, {{0, 1}, {1, 2}}}}));
  EXPECT_EQ(u.section(), "");
  EXPECT_TRUE(decodeLinkage(u.program).rows.empty());
}

// Algorithm text files.

constexpr const char* kTrace = "# fopen() [1] in doTEValgorithm in alg\n";

TEST_F(LinkageSection, SavingWritesTheTextFile) {
  // A saved file named after the dump is not looked at.
  tevtest::writeText("prog.atx", "saved\n");
  EXPECT_EQ(UserProgram(exampleTable()).section("prog.syx", true),
            std::string(kTrace) + kExampleSection);
  EXPECT_EQ(tevtest::readText("U3.atx"), kExampleSection);
}

TEST_F(LinkageSection, SavingNeverReplacesASystemExclusiveFile) {
  // A link table saved under the text file's name: a file that starts with
  // 0xF0 is no text file, and stays.
  const tevtest::ByteVec links = exampleTable().build();
  tevtest::writeFile("U3.atx", links);
  LinkTable table;
  ASSERT_EQ(validateLinkTable(links, table), std::nullopt);
  const UserProgram u(*userAlgorithmLayout(3, table));
  EXPECT_EQ(u.section("prog.syx", true),
            std::string(kTrace) + "# ERROR: can't open algorithm output file [U3.atx].\n" +
                kExampleSection);
  EXPECT_EQ(tevtest::readText("U3.atx"), std::string(links.begin(), links.end()));
}

TEST_F(LinkageSection, TextFileThatCannotBeCreated) {
  std::filesystem::create_directory("U3.atx");
  EXPECT_EQ(UserProgram(exampleTable()).section("prog.syx", true),
            std::string(kTrace) + "# ERROR: can't open algorithm output file [U3.atx].\n" +
                kExampleSection);
}

TEST_F(LinkageSection, SavedTextFileIsPrintedUnchanged) {
  // Long lines, a NUL and no final line end: copied byte for byte in place
  // of the computed section.
  std::string saved = "Mine <- (whatever the user wrote)\n" + std::string(450, 'x') + "\n";
  saved += std::string("a\0b", 3) + "\tend";
  tevtest::writeText("U3.atx", saved);
  EXPECT_EQ(UserProgram(exampleTable()).section(), saved);
  // Only its first 64,000 bytes.
  const std::string big(100000, 'x');
  tevtest::writeText("U3.atx", big);
  EXPECT_EQ(UserProgram(exampleTable()).section(), big.substr(0, 64000));
}

TEST_F(LinkageSection, SavedTextFilePreference) {
  std::filesystem::create_directories("songs");
  std::filesystem::create_directories("my.dir");
  tevtest::writeText("U3.atx", "by number\n");
  tevtest::writeText("songs/prog.atx", "by dump\n");
  tevtest::writeText("my.dir/prog.atx", "no extension\n");
  const UserProgram u(exampleTable());
  struct Case {
    const char* dumpName;
    const char* out;
  } cases[] = {
      {"songs/prog.syx", "by dump\n"},
      {"my.dir/prog", "no extension\n"},
      {"other.syx", "by number\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(u.section(c.dumpName), c.out) << c.dumpName;

  // A directory of the name is no saved file.
  std::filesystem::create_directory("other.atx");
  EXPECT_EQ(u.section("other.syx"), "by number\n");
  // Neither file: the section is computed.
  std::filesystem::remove("U3.atx");
  EXPECT_EQ(u.section("other.syx"), kExampleSection);
}

// A source item drops the control characters and blanks that lead its
// display name, and only those.
TEST(LinkageInputItem, SourceNameWithoutLeadingBlanks) {
  struct Case {
    std::string displayName;
    std::string item;
  } cases[] = {
      {"  ChoA", "ChoA Out 2"},
      {"iiChoB", "iiChoB Out 2"},
      {" i4x2A", "i4x2A Out 2"},
      {std::string("\0\t\x20x y", 6), "x y Out 2"},
      {"\x80" "Cho", "\x80" "Cho Out 2"},
      {"   ", " Out 2"},
      {"", " Out 2"},
  };
  LinkageInput input;
  input.source = LinkageInput::Source::kModuleOutput;
  input.sourceModule = 1;
  input.sourceOutput = 2;
  for (const Case& c : cases) {
    ProgramTexts texts;
    texts.moduleNames = {"Dly", c.displayName};
    EXPECT_EQ(renderLinkageInput(input, texts), c.item) << "[" << c.displayName << "]";
  }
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

// Without a readable link table the run stops before the section: a saved
// text file is neither replaced nor made.
TEST(LinkageRun, SavingNeedsAReadableLinkTable) {
  tevtest::TempDir dir;
  tevtest::writeFile("prog.syx", userAlgorithmDump());
  tevtest::writeText("U3.atx", "kept\n");
  tevtest::RunResult r = tevtest::runTev({"-an", "prog.syx", "missing.syx"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "# ERROR: Cannot open algorithm link table file [missing.syx]\n"
            "# ERROR: Cannot determine algorithm structure. \n");
  EXPECT_EQ(tevtest::readText("U3.atx"), "kept\n");

  std::filesystem::remove("U3.atx");
  EXPECT_EQ(tevtest::runTev({"-an", "prog.syx", "missing.syx"}).status, 1);
  EXPECT_FALSE(std::filesystem::exists("U3.atx"));
}

}  // namespace
}  // namespace tev
