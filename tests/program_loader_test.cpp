// Loading a program: the layout of its algorithm (factory numbers from the
// table, user numbers from the run's link table, read once), and every
// problem as a value with its facts.
#include "program_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalog.h"
#include "problem_messages.h"
#include "test_support.h"

namespace tev {
namespace {

using tevtest::LinkTableBuilder;

// The link table is taken by non-const reference, so a table used for one load keeps what it read
// for later loads with the same object.
LoadedProgram loadBytes(const tevtest::ByteVec& bytes, RunLinkTable& linkTable) {
  return loadProgram(Bytes(bytes.data(), bytes.size()), linkTable);
}

// Each call builds a fresh RunLinkTable, so no reads carry over between calls. An empty file name
// stands for no table named at all, which gives kLinkTableNotNamed.
LoadedProgram loadAlgorithm(int algorithmNumber, const std::string& linkFileName) {
  tevtest::DumpBuilder d;
  d.algorithm = algorithmNumber;
  RunLinkTable linkTable = tevtest::linkTableOnDisk(linkFileName);
  return loadBytes(d.build(), linkTable);
}

// The problems keep their order, so comparing these vectors checks the order as well as the set.
std::vector<ProblemKind> kindsOf(const LoadedProgram& loaded) {
  std::vector<ProblemKind> kinds;
  for (const Problem& p : loaded.problems) kinds.push_back(p.kind);
  return kinds;
}

// A link table of one chorus (catalog number 30) between the routing nodes.
LinkTableBuilder chorusTable() {
  return LinkTableBuilder{false, 0, {{0x7F, {}, 1}, {0x7F, {}, 1}, {30, {{0, 1}}, 2}}};
}

// A program on U5 with the analog section and that chorus, every word 1.
tevtest::DumpBuilder chorusProgram() {
  tevtest::DumpBuilder d;
  d.algorithm = 4;
  d.words = tevtest::analogWords();
  // One word of 1 is appended for each word of the chorus module. The declared parameter words
  // then equal exactly what the table's modules hold, which the later tests take as `held`.
  d.words.insert(d.words.end(), static_cast<size_t>(findModuleType(30)->wordCount), 1);
  return d;
}

// The raw numbers 0 to 63 become U1 to U64 by adding one; for example, 63 gives layout number 64.
// The table's chorus (30) ends the layout's eight module numbers.
TEST(LoadProgram, NumbersBelow64AreUserAlgorithms) {
  tevtest::TempDir dir;
  tevtest::writeFile("link.syx", chorusTable().build());
  for (int number : {0, 1, 63}) {
    SCOPED_TRACE(number);
    const LoadedProgram loaded = loadAlgorithm(number, "link.syx");
    EXPECT_TRUE(loaded.program.layout.isUser);
    EXPECT_EQ(loaded.program.layout.number, number + 1);
    EXPECT_EQ(loaded.program.layout.moduleNumbers.size(), 8u);
    EXPECT_EQ(loaded.program.layout.moduleNumbers.back(), 30);

    // Without a link table: its U number is the fact, then no structure.
    const LoadedProgram unnamed = loadAlgorithm(number, "");
    // Without a table the structure stays unknown. The first problem carries the U number, and its
    // rendered message names the dump file passed to the renderer.
    EXPECT_FALSE(unnamed.isDecoded());
    ASSERT_EQ(kindsOf(unnamed),
              (std::vector{ProblemKind::kLinkTableNotNamed, ProblemKind::kStructureUnknown}));
    EXPECT_EQ(unnamed.problems[0].number, number + 1);
    EXPECT_EQ(renderProblemMessage(unnamed.problems[0], "tev", {"a.syx"}),
              "tev: ERROR: a.syx is on user algorithm U" + std::to_string(number + 1) +
                  ", and no algorithm link table file is named.\n");
  }
}

// Raw numbers 64 to 99 become factory numbers 1 to 36 by subtracting 63; for example, 99 gives 36.
// Numbers from 100 up get factory number 0 and kStructureUnknown. The named file does not exist,
// so the absence of kLinkTableCannotOpen shows it was never opened.
TEST(LoadProgram, FactoryNumbersNeverLookAtTheLinkFile) {
  tevtest::TempDir dir;
  struct Case {
    int number;
    int factory;  // 0: none
  } cases[] = {{64, 1}, {65, 2}, {99, 36}, {100, 0}, {127, 0}, {255, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const LoadedProgram loaded = loadAlgorithm(c.number, "missing.syx");
    EXPECT_FALSE(loaded.hasProblem(ProblemKind::kLinkTableCannotOpen));
    EXPECT_FALSE(loaded.program.layout.isUser);
    EXPECT_EQ(loaded.program.layout.number, c.factory);
    EXPECT_EQ(loaded.hasProblem(ProblemKind::kStructureUnknown), c.factory == 0);
  }
}

TEST(LoadProgram, LinkFileProblemsAreProblemsWithTheListingsLines) {
  tevtest::TempDir dir;
  std::filesystem::create_directory("adir");
  tevtest::ByteVec other = LinkTableBuilder{}.build();
  // Overwriting byte 6 of an otherwise valid table makes it fail validation, rather than fail to
  // open or come up short.
  other[6] = 0x52;
  tevtest::writeFile("other.syx", other);
  LinkTableBuilder cut = chorusTable();
  // Without its terminator the table reads as cut short.
  cut.terminate = false;
  tevtest::writeFile("cut.syx", cut.build());
  // More module records than a program holds: no line of its own.
  LinkTableBuilder big;
  big.records = {{0x7F, {}, 1}, {0x7F, {}, 1}};
  // The table has two routing records plus thirty chorus records. That is more modules than a
  // program holds, so only the structure line is printed.
  big.records.insert(big.records.end(), 30, {30, {{0, 1}}, 1});
  tevtest::writeFile("big.syx", big.build());
  struct Case {
    const char* name;
    const char* lines;
  } cases[] = {
      {"missing.syx", "# ERROR: Cannot open algorithm link table file [missing.syx]\n"},
      {"adir", "# ERROR: Cannot open algorithm link table file [adir]\n"},
      {"other.syx", "# ERROR: Cannot validate midi buffer data in file [other.syx]\n"},
      {"cut.syx", "# ERROR: Algorithm link table file [cut.syx] is cut short\n"},
      {"big.syx", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Algorithm 4 is U5, a user algorithm, so every case here reads the named table.
    const LoadedProgram loaded = loadAlgorithm(4, c.name);
    EXPECT_FALSE(loaded.isDecoded());
    EXPECT_TRUE(loaded.hasProblem(ProblemKind::kStructureUnknown));
    std::string lines;
    for (const Problem& p : loaded.problems) lines += renderProblemLine(p);
    // Each table problem renders its own line before the structure line. The expected structure
    // line keeps a space before its newline.
    EXPECT_EQ(lines, std::string(c.lines) + "# ERROR: Cannot determine algorithm structure. \n");
    // The names are known all the same.
    EXPECT_EQ(loaded.program.names.programName, "Lead");
  }
}

TEST(LoadProgram, TheLinkTableIsReadOncePerRun) {
  tevtest::TempDir dir;
  tevtest::writeFile("link.syx", chorusTable().build());
  tevtest::DumpBuilder d = chorusProgram();
  RunLinkTable linkTable = tevtest::linkTableOnDisk("link.syx");
  EXPECT_TRUE(loadBytes(d.build(), linkTable).isDecoded());
  // After the first load the file is deleted. The second load still decodes with no problems,
  // which shows the table was read once and kept in the RunLinkTable object.
  std::filesystem::remove("link.syx");
  const LoadedProgram again = loadBytes(d.build(), linkTable);
  EXPECT_TRUE(again.isDecoded());
  EXPECT_TRUE(again.problems.empty());
}

TEST(LoadProgram, MoreWordsThanTheLinkTablesModulesHoldIsAnotherAlgorithmsTable) {
  tevtest::TempDir dir;
  tevtest::writeFile("link.syx", chorusTable().build());
  tevtest::DumpBuilder d = chorusProgram();
  const int held = static_cast<int>(d.words.size());
  struct Case {
    int declared;
    bool isAnother;
  } cases[] = {{held, false}, {held + 1, true}, {200, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declared);
    // Only the declared count changes; the words stay the same. A count equal to `held` passes,
    // and any larger count is reported while the program still decodes.
    d.numberOfParameters = c.declared;
    // A fresh table is made for each case, so every case reads the file itself.
    RunLinkTable linkTable = tevtest::linkTableOnDisk("link.syx");
    const LoadedProgram loaded = loadBytes(d.build(), linkTable);
    EXPECT_TRUE(loaded.isDecoded());
    ASSERT_EQ(loaded.hasProblem(ProblemKind::kLinkTableOfAnotherAlgorithm), c.isAnother);
    if (!c.isAnother) continue;
    // The mismatch is the first problem, and its message states both counts.
    EXPECT_EQ(renderProblemMessage(loaded.problems[0], "tev", {"p.syx"}),
              "tev: ERROR: the program declares " + std::to_string(c.declared) +
                  " parameter words, but the modules of algorithm link table file [link.syx] "
                  "hold " +
                  std::to_string(held) +
                  "; the table may belong to another user algorithm.\n");
  }
}

TEST(LoadProgram, FindsTheDumpAsTheListingDoes) {
  RunLinkTable none;
  tevtest::DumpBuilder d = tevtest::factoryDump(65, 1);
  // The leading message shifts the dump, which is found at byte offset 10.
  d.leadingMessage = true;
  const tevtest::ByteVec bytes = d.build();
  const LoadedProgram loaded = loadBytes(bytes, none);
  EXPECT_TRUE(loaded.isDecoded());
  EXPECT_EQ(loaded.dumpAt, 10u);
  EXPECT_FALSE(loaded.isTruncatedMessage());

  // Plain text holds no dump and yields exactly one problem, kNotADump.
  const LoadedProgram notADump = loadBytes(tevtest::text("hello"), none);
  EXPECT_FALSE(notADump.holdsDump);
  EXPECT_EQ(kindsOf(notADump), std::vector{ProblemKind::kNotADump});

  // Dropping the closing F7 and the last four words, while still declaring the full count, gives a
  // cut-short message. That message still decodes and reports only kDumpCutShort.
  d.closingF7 = false;
  d.leadingMessage = false;
  d.words.resize(d.words.size() - 4);
  d.numberOfParameters = static_cast<int>(d.words.size()) + 4;
  const LoadedProgram cut = loadBytes(d.build(), none);
  EXPECT_TRUE(cut.isDecoded());
  EXPECT_TRUE(cut.isTruncatedMessage());
  EXPECT_EQ(kindsOf(cut), std::vector{ProblemKind::kDumpCutShort});
}

TEST(LoadProgram, AnotherAlgorithmsTableFailsEveryModeButKeepsTheListing) {
  tevtest::TempDir dir;
  tevtest::writeFile("link.syx", chorusTable().build());
  tevtest::DumpBuilder d = chorusProgram();
  const int held = static_cast<int>(d.words.size());
  tevtest::writeFile("right.syx", d.build());
  // Six extra words make the declared count `held + 6`, which is more than the table's modules
  // hold.
  d.words.insert(d.words.end(), 6, 1);  // a delay the table does not have
  tevtest::writeFile("p.syx", d.build());
  const std::string message =
      "tev: ERROR: the program declares " + std::to_string(held + 6) +
      " parameter words, but the modules of algorithm link table file [link.syx] hold " +
      std::to_string(held) + "; the table may belong to another user algorithm.\n";

  // In listing mode the run exits with status 1 and prints the message on stderr. Its stdout
  // equals the listing of the matching program, because the layout comes from the table's modules.
  const tevtest::RunResult listing = tevtest::runTev({"-n", "p.syx", "link.syx"});
  EXPECT_EQ(listing.status, 1);
  EXPECT_EQ(listing.err, message);
  // The listing is what it would be: the modules the table names.
  const std::string right = tevtest::runTev({"-n", "right.syx", "link.syx"}).out;
  EXPECT_EQ(listing.out, right);
  // The JSON and dot modes fail the same way, but they still write output.
  for (const char* mode : {"--json", "--dot"}) {
    const tevtest::RunResult r = tevtest::runTev({mode, "p.syx", "link.syx"});
    EXPECT_EQ(r.status, 1) << mode;
    EXPECT_EQ(r.err, message) << mode;
    EXPECT_FALSE(r.out.empty()) << mode;
  }
}

}  // namespace
}  // namespace tev
