// The page's conversion: one load of a program gives what `tev`, `tev --json`
// and `tev --dot` print, with its problems as values; and what a picked file
// holds, as the command line would read it.
#include "page_conversion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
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
  // Only the file name is kept, so a path such as examples/f2_lead.syx lands as f2_lead.syx, the
  // name the command lines use.
  fs::copy_file(fs::path(TEV_SOURCE_DIR) / name, fs::path(name).filename());
}

// Reads from the source tree, not the current directory, so the result is the unedited original
// even after a test has overwritten its copy.
ByteVec readSource(const std::string& name) {
  const std::string s = tevtest::readText(std::string(TEV_SOURCE_DIR) + "/" + name);
  return ByteVec(s.begin(), s.end());
}

// The args are passed after a program name of "tev", just as a command line would give them. The
// c_str pointers stay valid because args outlives the call.
void convert(const std::vector<std::string>& args, PageConversion& conversion,
             const std::vector<std::string>& assignments = {}) {
  std::vector<const char*> argv{"tev"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  // The page hands over the files the user picked: here, every file of the
  // current directory.
  MemoryFiles files;
  // Every regular file in the directory is handed over, so each case needs its own TempDir, or
  // files from one case would be seen by the next.
  for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    const std::string text = tevtest::readText(name);
    // Zero-initialised, so a failed stat hands over a time of 0 rather than garbage.
    struct stat st {};
    stat(name.c_str(), &st);
    files.add(name, ByteVec(text.begin(), text.end()), st.st_mtime);
  }
  // The assignments default to none, which gives a plain load without any edit.
  convertForPage(static_cast<int>(argv.size()), argv.data(), files, conversion, assignments);
}

// Returns the first value whose target matches, or nullptr. The pointer points into
// conversion.values, so its difference from values.data() gives the index that
// listPageValueChoices takes.
const PageValue* findValue(const PageConversion& conversion, const std::string& target) {
  for (const PageValue& v : conversion.values)
    if (v.target == target) return &v;
  return nullptr;
}

// A value's offset and length index into the listing's standard output text, not into the dump's
// bytes.
std::string listedText(const PageConversion& conversion, const PageValue& value) {
  return conversion.listing.out.text().substr(value.offset, value.length);
}

// Status, standard output and standard error must all match the real run.
void expectSameAs(const CommandOutput& output, const tevtest::RunResult& expected) {
  EXPECT_EQ(output.status, expected.status);
  EXPECT_EQ(output.out.text(), expected.out);
  EXPECT_EQ(output.err.text(), expected.err);
}

// Puts the option first, so {"-v", "f2_lead.syx"} becomes {"--json", "-v", "f2_lead.syx"}.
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
    // The defaults string is written as the whole text of tev.dat, for example "ac".
    if (!c.defaults.empty()) tevtest::writeText("tev.dat", c.defaults);
    PageConversion conversion;
    convert(c.args, conversion);
    // A single conversion must give all three outputs, each matching a separate run of tev with
    // the same arguments.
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
  // Without its link table, the user program gives two problems in this order: the link table for
  // algorithm 5 is not named, and then the structure is unknown. Neither a listing nor JSON is
  // produced.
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
  // A cut dump still gives a listing, so holdsListing does not simply mean that there are no
  // problems.
  EXPECT_TRUE(cut.holdsListing);  // listed to its end, the missing values as 0

  PageConversion foreign;
  convert({"not_a_dump.syx"}, foreign);
  ASSERT_EQ(foreign.problems.size(), 1u);
  EXPECT_EQ(foreign.problems[0].kind, ProblemKind::kNotADump);
  EXPECT_FALSE(foreign.holdsListing);

  PageConversion missing;
  convert({"missing.syx"}, missing);
  // A missing file gives no problem value and no listing.
  EXPECT_TRUE(missing.problems.empty());
  EXPECT_FALSE(missing.holdsListing);
}

TEST(ConvertForPage, ListedValuesNameTheirTargetsAndChoices) {
  TempDir dir;
  copyExample("examples/f2_lead.syx");
  PageConversion conversion;
  convert({"-v", "f2_lead.syx"}, conversion);
  ASSERT_EQ(conversion.listing.out.text(), runTev({"-v", "f2_lead.syx"}).out);
  ASSERT_FALSE(conversion.values.empty());
  // Values follow the listing's order and never overlap: each offset is at or after the previous
  // value's end, and the last one ends within the text.
  size_t end = 0;
  for (const PageValue& v : conversion.values) {
    EXPECT_GE(v.offset, end) << v.target;
    end = v.offset + v.length;
  }
  EXPECT_LE(end, conversion.listing.out.text().size());

  const PageValue* delay = findValue(conversion, "Dly2 Delay");
  ASSERT_NE(delay, nullptr);
  EXPECT_EQ(listedText(conversion, *delay), "0.425");
  // A time has thousands of texts; the page asks for a few.
  const std::vector<ValueChoice> times =
      listPageValueChoices(conversion, static_cast<size_t>(delay - conversion.values.data()), 3);
  ASSERT_EQ(times.size(), 3u);
  EXPECT_EQ(times[0].text, "0.000");

  const PageValue* volume = findValue(conversion, "MVol");
  ASSERT_NE(volume, nullptr);
  EXPECT_EQ(listedText(conversion, *volume), "0 cc:EXP[-16dB,+15dB] fk[2]");
  // An index equal to the number of values, one past the last, gives no choices at all.
  EXPECT_TRUE(listPageValueChoices(conversion, conversion.values.size(), 10).empty());
}

// Every listed value, set by its target to the text it shows, is taken and
// changes no byte: the targets name their parameters, in programs on one
// chip and on two, compact and verbose.
TEST(ConvertForPage, EveryListedValueCanBeSetByItsTarget) {
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {{"examples/f2_lead.syx"}, {"f2_lead.syx"}},
      {{"examples/f33_dual.syx"}, {"-v", "f33_dual.syx"}},
      {{"examples/u5_chorus_echo.syx", "examples/u5_chorus_echo.lnk"},
       {"u5_chorus_echo.syx", "u5_chorus_echo.lnk"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    TempDir dir;
    for (const std::string& f : c.files) copyExample(f);
    PageConversion listed;
    convert(c.args, listed);
    ASSERT_FALSE(listed.values.empty());
    std::vector<std::string> assignments;
    for (const PageValue& v : listed.values) {
      std::string text = listedText(listed, v);
      // Strips any controller or function-key suffix. find returns npos when a marker is missing,
      // so min picks the earlier marker found, or npos, which keeps the whole text. For example,
      // "0 cc:EXP[-16dB,+15dB] fk[2]" becomes "0".
      text = text.substr(0, std::min(text.find(" cc:"), text.find(" fk[")));
      assignments.push_back(v.target + "=" + text);
    }
    PageConversion edited;
    convert(c.args, edited, assignments);
    EXPECT_EQ(edited.editRefusal, "");
    // Setting every value to the text it already shows must give back exactly the original file's
    // bytes.
    EXPECT_EQ(edited.editedBytes, readSource(c.files.front()));
    EXPECT_EQ(edited.listing.out.text(), listed.listing.out.text());
  }
}

TEST(ConvertForPage, AssignmentsEditAsTevSetDoes) {
  TempDir dir;
  copyExample("examples/u5_chorus_echo.syx");
  copyExample("examples/u5_chorus_echo.lnk");
  const std::vector<std::string> args{"-n", "u5_chorus_echo.syx", "u5_chorus_echo.lnk"};
  const std::vector<std::string> assignments{"Dly Delay=0.500", "name=Night Lead"};

  PageConversion edited;
  convert(args, edited, assignments);
  EXPECT_EQ(edited.editRefusal, "");
  // The page's edited bytes must equal what tev --set writes to standard output for the same two
  // assignments.
  const tevtest::RunResult set = runTev({"--set", assignments[0], "--set", assignments[1],
                                         "u5_chorus_echo.syx", "u5_chorus_echo.lnk"});
  ASSERT_EQ(set.status, 0);
  EXPECT_EQ(std::string(edited.editedBytes.begin(), edited.editedBytes.end()), set.out);
  // The outputs are those of the edited file.
  tevtest::writeText("u5_chorus_echo.syx", set.out);
  expectSameAs(edited.listing, runTev(args));
  expectSameAs(edited.json, runTev(withLongOption("--json", args)));
  const PageValue* delay = findValue(edited, "Dly Delay");
  ASSERT_NE(delay, nullptr);
  EXPECT_EQ(listedText(edited, *delay), "0.500");

  PageConversion refused;
  convert(args, refused, {"Dly Delay=0.5001"});
  // rfind with position 0 works as a starts-with check; text after the prefix is not compared.
  EXPECT_EQ(refused.editRefusal.rfind("Dly Delay=0.5001: no value shows \"0.5001\"", 0), 0u)
      << refused.editRefusal;
  // A refused edit gives a listing status of 1, no edited bytes and no listed values.
  EXPECT_EQ(refused.listing.status, 1);
  EXPECT_TRUE(refused.editedBytes.empty());
  EXPECT_TRUE(refused.values.empty());

  // A program that does not load cleanly is not edited.
  PageConversion unlinked;
  convert({"u5_chorus_echo.syx"}, unlinked, {"Dly Delay=0.500"});
  EXPECT_NE(unlinked.editRefusal, "");
  EXPECT_TRUE(unlinked.editedBytes.empty());
}

// Declared here so the bank test can use it before its definition below.
ByteVec asHexText(const ByteVec& bytes);

// The golden bank (a user program, a duplicate and a truncated one, which
// fails, among other messages), as it is and saved as hex text.
TEST(ListBankContents, IsWhatTevListPrints) {
  const ByteVec bank = readSource("tests/golden/inputs/bank.syx");
  for (const ByteVec& bytes : {bank, asHexText(bank)}) {
    TempDir dir;
    // The ./ prefix keeps a name that starts with a dash from being taken as an option.
    tevtest::writeFile("-bank.syx", bytes);
    Bank read;
    readBank(Bytes(bytes.data(), bytes.size()), read);
    CommandOutput output;
    listBankContents(read, "./-bank.syx", "tev", output);
    const tevtest::RunResult expected = runTev({"--list", "./-bank.syx"});
    // The truncated program must produce an error, so the comparison also covers standard error.
    ASSERT_NE(expected.err, "");
    expectSameAs(output, expected);
  }
}

// Writes two uppercase hex digits per byte, each followed by a space, or by a newline after every
// 16th byte. For example, F0 7E gives "F0 7E ".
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
  // The <= comparison makes the filler reach past kMaxFileBytes, so the program starts beyond that
  // many bytes.
  while (lateProgram.size() <= kMaxFileBytes)
    lateProgram.insert(lateProgram.end(), other.begin(), other.end());
  lateProgram.insert(lateProgram.end(), dump.begin(), dump.end());
  // In hex text every byte takes three characters, so this copy is about three times as long.
  ByteVec bankAsHex = asHexText(lateProgram);
  tevtest::LinkTableBuilder afterMessage{
      true, 0, {{0x7F, {}, 1}, {0x7F, {}, 1}, {30, {{0, 1}}, 2}}};
  // The only difference from afterMessage is that terminate is off, and that alone turns the
  // expected content into kOther.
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
    // The case name is printed with a failure, to show which file was misjudged.
    EXPECT_EQ(findFileContent(Bytes(c.bytes.data(), c.bytes.size())), c.content) << c.name;
  }
}

}  // namespace
}  // namespace tev
