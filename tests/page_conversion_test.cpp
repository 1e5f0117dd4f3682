// The page's conversion: one load of a program gives what `tev`, `tev --json`
// and `tev --dot` print, with its problems as values; and what a picked file
// holds, as the command line would read it.
#include "page_conversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bank_reader.h"
#include "file_io.h"
#include "test_support.h"

namespace tev {
namespace {

namespace fs = std::filesystem;
using tevtest::ByteVec;
using tevtest::runTev;
using tevtest::TempDir;

// Copies a file of the source tree into the current directory.
void copyExample(const std::string& name) {
  fs::copy_file(fs::path(TEV_SOURCE_DIR) / name, fs::path(name).filename());
}

ByteVec readSource(const std::string& name) {
  const std::string s = tevtest::readText(std::string(TEV_SOURCE_DIR) + "/" + name);
  return ByteVec(s.begin(), s.end());
}

void convert(const std::vector<std::string>& args, PageConversion& conversion) {
  std::vector<const char*> argv{"tev"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  convertForPage(static_cast<int>(argv.size()), argv.data(), conversion);
}

void expectSameAs(const CommandOutput& output, const tevtest::RunResult& expected) {
  EXPECT_EQ(output.status, expected.status);
  EXPECT_EQ(output.out.text(), expected.out);
  EXPECT_EQ(output.err.text(), expected.err);
}

std::vector<std::string> withLongOption(const char* option, std::vector<std::string> args) {
  args.insert(args.begin(), option);
  return args;
}

TEST(ConvertForPage, EachOutputIsWhatItsCommandLinePrints) {
  struct Case {
    const char* name;
    std::vector<std::string> files;  // from the source tree; the first is the dump
    std::string defaults;            // tev.dat, when not empty
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"factory program with side files",
       {"examples/f2_lead.syx", "examples/f2_lead.aut", "examples/f2_lead.txt",
        "examples/f2_lead.use"},
       "", {"-v", "f2_lead.syx"}},
      {"user algorithm", {"examples/u5_chorus_echo.syx", "examples/u5_chorus_echo.lnk"}, "",
       {"u5_chorus_echo.syx", "u5_chorus_echo.lnk"}},
      {"user algorithm, -a and -c from tev.dat",
       {"examples/u5_chorus_echo.syx", "examples/u5_chorus_echo.lnk"}, "ac",
       {"-p", "u5_chorus_echo.syx", "u5_chorus_echo.lnk"}},
      {"user algorithm without its link table", {"tests/golden/inputs/user_dual.syx"}, "",
       {"user_dual.syx"}},
      {"link table of the wrong kind", {"examples/u5_chorus_echo.syx", "examples/f2_lead.syx"}, "",
       {"u5_chorus_echo.syx", "f2_lead.syx"}},
      {"dump cut short", {"tests/golden/inputs/cut_lead.syx"}, "", {"-n", "cut_lead.syx"}},
      {"data error", {"tests/golden/inputs/data_error.syx"}, "", {"data_error.syx"}},
      {"not a dump", {"tests/golden/inputs/not_a_dump.syx"}, "", {"not_a_dump.syx"}},
      {"dump missing", {}, "", {"missing.syx"}},
      {"no dump named", {}, "", {"-v"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const std::string& f : c.files) copyExample(f);
    if (!c.defaults.empty()) tevtest::writeText("tev.dat", c.defaults);
    PageConversion conversion;
    convert(c.args, conversion);
    expectSameAs(conversion.listing, runTev(c.args));
    expectSameAs(conversion.json, runTev(withLongOption("--json", c.args)));
    expectSameAs(conversion.routingGraph, runTev(withLongOption("--dot", c.args)));
  }
}

TEST(ConvertForPage, ProblemsComeAsValues) {
  TempDir dir;
  copyExample("examples/u5_chorus_echo.syx");
  copyExample("examples/u5_chorus_echo.lnk");
  copyExample("tests/golden/inputs/not_a_dump.syx");
  copyExample("tests/golden/inputs/cut_lead.syx");

  PageConversion unnamed;
  convert({"u5_chorus_echo.syx"}, unnamed);
  ASSERT_EQ(unnamed.problems.size(), 2u);
  EXPECT_EQ(unnamed.problems[0].kind, ProblemKind::kLinkTableNotNamed);
  EXPECT_EQ(unnamed.problems[0].number, 5);
  EXPECT_EQ(unnamed.problems[1].kind, ProblemKind::kStructureUnknown);
  EXPECT_FALSE(unnamed.holdsListing);
  EXPECT_EQ(unnamed.json.out.text(), "");

  PageConversion named;
  convert({"u5_chorus_echo.syx", "u5_chorus_echo.lnk"}, named);
  EXPECT_TRUE(named.problems.empty());
  EXPECT_TRUE(named.holdsListing);
  EXPECT_EQ(named.listing.status, 0);

  PageConversion cut;
  convert({"cut_lead.syx"}, cut);
  ASSERT_EQ(cut.problems.size(), 1u);
  EXPECT_EQ(cut.problems[0].kind, ProblemKind::kDumpCutShort);
  EXPECT_TRUE(cut.holdsListing);  // listed to its end, the missing values as 0

  PageConversion foreign;
  convert({"not_a_dump.syx"}, foreign);
  ASSERT_EQ(foreign.problems.size(), 1u);
  EXPECT_EQ(foreign.problems[0].kind, ProblemKind::kNotADump);
  EXPECT_FALSE(foreign.holdsListing);

  PageConversion missing;
  convert({"missing.syx"}, missing);
  EXPECT_TRUE(missing.problems.empty());
  EXPECT_FALSE(missing.holdsListing);
}

ByteVec asHexText(const ByteVec& bytes);

// The golden bank (a user program, a duplicate and a truncated one, which
// fails, among other messages), as it is and saved as hex text.
TEST(ListBankContents, IsWhatTevListPrints) {
  const ByteVec bank = readSource("tests/golden/inputs/bank.syx");
  for (const ByteVec& bytes : {bank, asHexText(bank)}) {
    TempDir dir;
    tevtest::writeFile("-bank.syx", bytes);
    Bank read;
    readBank(Bytes(bytes.data(), bytes.size()), read);
    CommandOutput output;
    listBankContents(read, "./-bank.syx", "tev", output);
    const tevtest::RunResult expected = runTev({"--list", "./-bank.syx"});
    ASSERT_NE(expected.err, "");
    expectSameAs(output, expected);
  }
}

ByteVec asHexText(const ByteVec& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  ByteVec text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 15]);
    text.push_back(i % 16 == 15 ? '\n' : ' ');
  }
  return text;
}

TEST(FindFileContent, TellsDumpsBanksAndLinkTablesByTheirBytes) {
  const ByteVec dump = readSource("examples/f2_lead.syx");
  const ByteVec linkTable = readSource("examples/u5_chorus_echo.lnk");
  // A capture whose first program comes after 64,000 bytes of other messages.
  ByteVec lateProgram;
  const ByteVec other = {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};
  while (lateProgram.size() <= kMaxFileBytes)
    lateProgram.insert(lateProgram.end(), other.begin(), other.end());
  lateProgram.insert(lateProgram.end(), dump.begin(), dump.end());
  ByteVec bankAsHex = asHexText(lateProgram);
  tevtest::LinkTableBuilder afterMessage{
      true, 0, {{0x7F, {}, 1}, {0x7F, {}, 1}, {30, {{0, 1}}, 2}}};
  tevtest::LinkTableBuilder unterminated = afterMessage;
  unterminated.terminate = false;

  struct Case {
    const char* name;
    ByteVec bytes;
    FileContent content;
  };
  const std::vector<Case> cases = {
      {"dump", dump, FileContent::kProgramDump},
      {"dump as hex text", asHexText(dump), FileContent::kProgramDump},
      {"program after 64,000 bytes", lateProgram, FileContent::kProgramDump},
      {"the same as hex text", bankAsHex, FileContent::kProgramDump},
      {"link table", linkTable, FileContent::kLinkTable},
      {"link table after a short message", afterMessage.build(), FileContent::kLinkTable},
      {"link table without its end mark", unterminated.build(), FileContent::kOther},
      {"link table as hex text", asHexText(linkTable), FileContent::kLinkTable},
      {"text", tevtest::text("A bright lead.\n"), FileContent::kOther},
      {"nothing", {}, FileContent::kOther},
      {"other messages only", other, FileContent::kOther},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(findFileContent(Bytes(c.bytes.data(), c.bytes.size())), c.content) << c.name;
  }
}

}  // namespace
}  // namespace tev
