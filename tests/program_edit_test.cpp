// Editing programs by their display texts (--set, --set-file): the edited
// dump differs from the old one exactly in what was assigned, untouched
// bytes stay, and every refusal writes nothing.
#include "program_edit.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "catalog.h"
#include "json_document.h"
#include "problem_messages.h"
#include "program_loader.h"
#include "test_support.h"
#include "value_entry.h"

namespace tev {
namespace {

using tevtest::ByteVec;
using tevtest::runTev;
using tevtest::TempDir;
using tevtest::writeFile;

// Copies the characters of a string into bytes, so text read from files or from tev's standard
// output can be handled as a dump.
ByteVec asBytes(const std::string& s) { return ByteVec(s.begin(), s.end()); }

// Splits text at each '\n' and drops the newlines. A last line without a newline still counts, and
// empty text gives no lines.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Reads a file from the source tree's examples directory, whose root TEV_SOURCE_DIR gives.
std::string example(const std::string& name) {
  return tevtest::readText(std::string(TEV_SOURCE_DIR) + "/examples/" + name);
}

// One assignment per module: the last titled parameter that has another
// text than its own, set to that text, as "MODULE TITLE=TEXT".
std::vector<std::string> onePerModule(const ByteVec& bytes, const std::string& linkFile) {
  // An empty linkFile stands for a factory algorithm and is passed on as it is.
  RunLinkTable linkTable = tevtest::linkTableOnDisk(linkFile);
  const LoadedProgram loaded = loadProgram(Bytes(bytes.data(), bytes.size()), linkTable);
  // EXPECT is used rather than ASSERT, because gtest's ASSERT macros need a void function. The
  // empty result that follows makes the caller's ASSERT_FALSE fail.
  EXPECT_TRUE(loaded.isDecoded());
  if (!loaded.isDecoded()) return {};
  const Program& program = loaded.program;
  std::vector<std::string> assignments;
  for (size_t m = 0; m < program.modules.size(); ++m) {
    const ParameterSpan params = program.parametersOf(program.modules[m]);
    // Walks the parameters from last to first and never reaches index 0. The test `i-- > 1` runs
    // before the decrement, so for a size of 4 the loop sees indices 3, 2 and 1, and for a size of
    // 0 or 1 it sees none.
    for (size_t i = params.size(); i-- > 1;) {
      const Parameter& p = params[i];
      // The texts are indexed by a parameter's position in program.parameters, which pointer
      // subtraction gives because params views that vector.
      if (p.isPlaceholder()) continue;
      const ParameterTexts& t =
          loaded.texts->parameters[static_cast<size_t>(&p - program.parameters.data())];
      // A value that shows no text is skipped.
      if (t.value.empty()) continue;
      std::string other;
      // Takes up to three choices of the parameter's own value and keeps the last one whose text
      // differs from the shown text. If every choice shows the current text, other stays empty and
      // the parameter is skipped.
      for (const ValueChoice& c : listValueChoices(program.dump(), p, ValueRole::kOwnValue, 3))
        if (c.text != t.value) other = c.text;
      if (other.empty()) continue;
      const size_t index = static_cast<size_t>(&p - program.parameters.data());
      // The target is rendered as the edit parser reads it, so the assignment names exactly this
      // parameter. break keeps one assignment per module, and a module with no suitable parameter
      // adds none.
      assignments.push_back(renderAssignmentTarget(program, *loaded.texts, index) + "=" + other);
      break;
    }
  }
  return assignments;
}

// One program to edit: a label for SCOPED_TRACE, the dump bytes and, for a user algorithm only,
// the link table bytes.
struct EditCase {
  std::string what;
  ByteVec dump;
  ByteVec links;  // empty for a factory algorithm
};

// The cases are the three examples, a user algorithm on two chips from the golden inputs, and one
// built dump per factory algorithm.
std::vector<EditCase> editCases() {
  std::vector<EditCase> cases = {
      {"F2 example", asBytes(example("f2_lead.syx")), {}},
      {"F33 example", asBytes(example("f33_dual.syx")), {}},
      {"U5 example", asBytes(example("u5_chorus_echo.syx")), asBytes(example("u5_chorus_echo.lnk"))},
  };
  const std::string golden = std::string(TEV_SOURCE_DIR) + "/tests/golden/inputs/";
  cases.push_back({"U12 on two chips", asBytes(tevtest::readText(golden + "user_dual.syx")),
                   asBytes(tevtest::readText(golden + "user_dual.lnk"))});
  // Adds one dump for each of F1 through kFactoryAlgorithmCount, passing 63 + f as the algorithm,
  // so F8 is built with 71, as the SGig test below also does.
  for (int f = 1; f <= kFactoryAlgorithmCount; ++f)
    cases.push_back({"F" + std::to_string(f), tevtest::factoryDump(63 + f, 1).build(), {}});
  return cases;
}

// Sets one parameter per module in a single run, then checks through the JSON listings and --diff
// that exactly that many values changed and that the controllers and slots did not.
TEST(SetValues, OneValuePerModuleChangesExactlyThoseValues) {
  for (const EditCase& c : editCases()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile("old.syx", c.dump);
    std::vector<std::string> files = {"old.syx"};
    // The link table is named after the dump, in this run and in every later one.
    if (!c.links.empty()) {
      writeFile("p.lnk", c.links);
      files.push_back("p.lnk");
    }
    const std::vector<std::string> assignments = onePerModule(c.dump, c.links.empty() ? "" : "p.lnk");
    ASSERT_FALSE(assignments.empty());
    std::vector<std::string> args;
    for (const std::string& a : assignments) args.insert(args.end(), {"--set", a});
    args.insert(args.end(), files.begin(), files.end());
    const tevtest::RunResult edited = runTev(args);
    ASSERT_EQ(edited.status, 0) << edited.err;
    // The edited dump arrives on standard output and is saved so that the listing and --diff can
    // read it.
    writeFile("new.syx", asBytes(edited.out));

    // The values as the listing shows them, old and new: exactly the
    // assigned ones differ (a longer text may move the listing's columns,
    // so the values are compared, not the lines).
    std::vector<std::string> newFiles = files;
    // The same argument list with the edited dump in place of the old one, so both listings use
    // the same link table.
    newFiles[0] = "new.syx";
    std::vector<std::string> before = {"--json"}, after = {"--json"};
    before.insert(before.end(), files.begin(), files.end());
    after.insert(after.end(), newFiles.begin(), newFiles.end());
    const rapidjson::Document oldDocument = tevtest::parseJson(runTev(before).out);
    const rapidjson::Document newDocument = tevtest::parseJson(runTev(after).out);
    const rapidjson::Value& oldProgram = tevtest::jsonAt(oldDocument, "/programs/0");
    const rapidjson::Value& newProgram = tevtest::jsonAt(newDocument, "/programs/0");
    const auto oldModules = tevtest::jsonItems(oldProgram, "/modules");
    const auto newModules = tevtest::jsonItems(newProgram, "/modules");
    // The edit must keep the module count, and each module's parameter count, so the two documents
    // can be compared position by position.
    ASSERT_EQ(oldModules.Size(), newModules.Size());
    size_t changed = 0;
    for (rapidjson::SizeType m = 0; m < oldModules.Size(); ++m) {
      const auto oldParameters = tevtest::jsonItems(oldModules[m], "/parameters");
      const auto newParameters = tevtest::jsonItems(newModules[m], "/parameters");
      ASSERT_EQ(oldParameters.Size(), newParameters.Size());
      // Counts, at each position, the parameters whose valueText differs between the two listings.
      for (rapidjson::SizeType i = 0; i < oldParameters.Size(); ++i)
        changed += tevtest::jsonText(oldParameters[i], "/valueText") !=
                   tevtest::jsonText(newParameters[i], "/valueText");
    }
    // An equal count means no assignment was lost or had no effect, and no other shown value moved
    // with one.
    EXPECT_EQ(changed, assignments.size());
    EXPECT_EQ(tevtest::jsonText(oldProgram, "/controllers"),
              tevtest::jsonText(newProgram, "/controllers"));
    EXPECT_EQ(tevtest::jsonText(oldProgram, "/slots"), tevtest::jsonText(newProgram, "/slots"));

    // --diff exits with 1 when the programs differ and prints one line per changed value, so its
    // line count must also equal the number of assignments.
    std::vector<std::string> diff = {"--diff", "old.syx", "new.syx"};
    if (!c.links.empty()) diff.push_back("p.lnk");
    const tevtest::RunResult differences = runTev(diff);
    EXPECT_EQ(differences.status, 1);
    EXPECT_EQ(linesOf(differences.out).size(), assignments.size()) << differences.out;
  }
}

// Sets every non-placeholder parameter to its own shown text in one in-process editProgram call
// and expects the very same bytes back. This proves that reading a shown text selects the raw
// value it came from.
TEST(SetValues, TheTextAValueShowsChangesNoByte) {
  // Every listed value of the examples, set to the text it shows: the file
  // comes back byte for byte (a two-word time keeps its own raw form).
  for (const EditCase& c : editCases()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile("p.syx", c.dump);
    if (!c.links.empty()) writeFile("p.lnk", c.links);
    RunLinkTable linkTable = tevtest::linkTableOnDisk(c.links.empty() ? "" : "p.lnk");
    const LoadedProgram loaded = loadProgram(Bytes(c.dump.data(), c.dump.size()), linkTable);
    ASSERT_TRUE(loaded.isDecoded());
    std::vector<Assignment> assignments;
    for (size_t index = 0; index < loaded.program.parameters.size(); ++index) {
      if (loaded.program.parameters[index].isPlaceholder()) continue;
      // loaded.texts->parameters is indexed like program.parameters, so one index serves both.
      const std::string text(loaded.texts->parameters[index].value);
      assignments.push_back(
          {renderAssignmentTarget(loaded.program, *loaded.texts, index) + "=" + text, "--set"});
    }
    // editProgram takes the original bytes together with their loaded form. On a refusal,
    // outcome.refusal holds the reason, which the failure message renders.
    const EditOutcome outcome =
        editProgram(Bytes(c.dump.data(), c.dump.size()), loaded, assignments, linkTable);
    // On failure, the rendered refusal is printed.
    ASSERT_TRUE(outcome.isEdited()) << renderEditRefusal(*outcome.refusal);
    EXPECT_EQ(outcome.bytes, c.dump);
  }
}

TEST(SetName, ANameOfAnotherLengthMovesEveryLaterByte) {
  TempDir dir;
  ByteVec dump = tevtest::exampleF2Lead().build();
  // A leading message and bytes after the dump stay as they are.
  tevtest::DumpBuilder withLead = tevtest::exampleF2Lead();
  withLead.leadingMessage = true;
  const ByteVec leading = withLead.build();
  // Runs once on the bare dump and once on the dump with a leading message before it.
  for (const ByteVec& file : {dump, leading}) {
    writeFile("p.syx", file);
    // The listing before any rename, which each renamed file's listing must match apart from the
    // name.
    const std::string old = runTev({"-v", "-n", "p.syx"}).out;
    for (const std::string name : {"X", "Night Lead", "A twenty-char name!!", ""}) {
      SCOPED_TRACE(name);
      const tevtest::RunResult r = runTev({"--set", "name=" + name, "p.syx"});
      ASSERT_EQ(r.status, 0) << r.err;
      // The stored name takes 12 bytes here, the length of "Shimmer Lead". A 20-character name
      // therefore grows the file by 8 bytes, and the empty name shrinks it by 12.
      EXPECT_EQ(r.out.size(), file.size() - 12 + name.size());
      // The bytes before the dump must come through unchanged. There are file.size() - dump.size()
      // of them, which is zero for the bare dump.
      EXPECT_EQ(r.out.substr(0, file.size() - dump.size()),
                std::string(file.begin(), file.begin() + static_cast<long>(file.size() - dump.size())));
      writeFile("n.syx", asBytes(r.out));
      std::string expected = old;
      const std::string line = "Shimmer Lead                  #  Program Name";
      std::string renamed = name;
      // The listing pads the name to 30 columns before "#  Program Name", so the new name is
      // padded the same way. A 20-character name is followed by 10 spaces.
      renamed.resize(30, ' ');
      expected.replace(expected.find(line), line.size(), renamed + "#  Program Name");
      EXPECT_EQ(runTev({"-v", "-n", "n.syx"}).out, expected);
    }
  }
}

// cc= adds, changes or, with "none", removes a controller, and fk1 to fk3 assign a slot to a
// parameter or clear it. The diff shows each effect.
TEST(SetControllers, AddChangeAndRemoveEntriesAndSlots) {
  TempDir dir;
  writeFile("p.syx", tevtest::exampleF2Lead().build());
  const tevtest::RunResult r =
      runTev({"--set", "Pch Level cc=cc:EXP[0,50]", "--set", "Dly2 Level cc=FS1[0,100]", "--set",
              "MVol cc=none", "--set", "fk1=Dly2 Delay", "--set", "fk3=none", "p.syx"});
  ASSERT_EQ(r.status, 0) << r.err;
  writeFile("n.syx", asBytes(r.out));
  // Comp loses fk[3] because fk3 is cleared. Pch loses fk[1] because fk1 now names Dly2 Delay, so
  // a slot holds only one parameter.
  EXPECT_EQ(runTev({"--diff", "p.syx", "n.syx"}).out,
            "  Comp  Compr  On fk[3]                    -> On\n"
            "  MVol         0 cc:EXP[-16dB,+15dB] fk[2] -> 0 fk[2]\n"
            "  Pch   Level  100 cc:7[0,100] fk[1]       -> 100 cc:EXP[0,50]\n"
            "  Dly2  Delay  0.425                       -> 0.425 fk[1]\n"
            "  Dly2  Level  60                          -> 60 cc:FS1[0,100]\n");
}

TEST(SetTargets, RepeatedNamesAndTitles) {
  TempDir dir;
  const std::string golden = std::string(TEV_SOURCE_DIR) + "/tests/golden/inputs/";
  writeFile("u.syx", asBytes(tevtest::readText(golden + "user_dual.syx")));
  writeFile("u.lnk", asBytes(tevtest::readText(golden + "user_dual.lnk")));
  // Three delays: DlyA to DlyC as listed, Dly#1 to Dly#3, or @7 to @9.
  for (const std::string target : {"DlyB Level", "dly#2 LEVEL", "@8 Level"}) {
    // Each target names the second of three delays: by its listed letter, by #2 with a different
    // case, or by its listing position @8.
    const tevtest::RunResult r = runTev({"--set", target + "=31", "u.syx", "u.lnk"});
    ASSERT_EQ(r.status, 0) << target << r.err;
    writeFile("n.syx", asBytes(r.out));
    // Whichever form is used, only DlyB's Level changes, from 40 to 31.
    EXPECT_EQ(runTev({"--diff", "u.syx", "n.syx", "u.lnk"}).out, "    DlyB  Level  40 -> 31\n")
        << target;
  }
  // A reverb with two parameters titled Level.
  writeFile("g.syx", tevtest::factoryDump(63 + 8, 1).build());  // F8: SGig
  // Level#1 and Level#2 must change different bytes. A plain Level is refused with a hint that
  // names both numbered forms.
  const tevtest::RunResult first = runTev({"--set", "SGig Level#1=2", "g.syx"});
  const tevtest::RunResult second = runTev({"--set", "SGig Level#2=2", "g.syx"});
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_NE(first.out, second.out);
  EXPECT_NE(runTev({"--set", "SGig Level=2", "g.syx"}).err.find("write Level#1 to #2"),
            std::string::npos);
}

TEST(SetTargets, EveryCatalogTitleCanBeNamed) {
  // A target is "MODULE TITLE" up to the first "="; " cc" at its end names
  // the controller, "#k" the k-th of a title; "name" and "fk1".."fk3" are
  // keywords.  No short name or title may stand in the way of that.
  for (const ModuleType& t : kModuleTypes) {
    // Lowercased because targets match regardless of case, as "dly#2 LEVEL" shows, so the checks
    // must hold in any case.
    SCOPED_TRACE(t.shortName);
    std::string shortName = t.shortName;
    for (char& c : shortName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Space, tab, "=", "#" and "@" separate or mark the parts of a target, so no short name may
    // contain them.
    EXPECT_EQ(shortName.find_first_of(" \t=#@"), std::string::npos);
    EXPECT_TRUE(shortName != "name" && shortName != "fk1" && shortName != "fk2" && shortName != "fk3");
    for (const ParameterDefinition& d : parameterDefinitionsOf(t)) {
      std::string title(d.title);
      for (char& c : title) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_EQ(title.find_first_of("=#"), std::string::npos) << title;
      // A title "cc", or one ending in " cc", would be read as the controller of another title.
      EXPECT_FALSE(title == "cc" || (title.size() > 3 && title.substr(title.size() - 3) == " cc")) << title;
    }
  }
}

TEST(SetErrors, EachIsClearAndWritesNothing) {
  TempDir dir;
  writeFile("p.syx", tevtest::exampleF2Lead().build());
  const std::string golden = std::string(TEV_SOURCE_DIR) + "/tests/golden/inputs/";
  writeFile("u.syx", asBytes(tevtest::readText(golden + "user_dual.syx")));
  writeFile("u.lnk", asBytes(tevtest::readText(golden + "user_dual.lnk")));
  writeFile("cut.syx", asBytes(tevtest::readText(golden + "cut_lead.syx")));
  tevtest::writeText("edits.txt", "# my edits\n\nDly2 Delay=0.300\n  Dly2 Fdback=loud\n");
  // 64,000 '#' characters, a newline and one assignment exceed the 64,000-byte limit on an
  // assignment file, even though every line on its own is acceptable.
  tevtest::writeText("long.txt", std::string(64000, '#') + "\nname=Night Lead\n");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--set", "Chorus Level=1", "p.syx"}, "--set: Chorus Level=1: no module Chorus in this program"},
      {{"--set", "Dly2 Volume=1", "p.syx"}, "module Dly2 has no parameter Volume; its titles: Dly2.0, Delay"},
      {{"--set", "Dly Level=1", "u.syx", "u.lnk"}, "module name Dly is ambiguous: write DlyA, DlyB, DlyC (or Dly#1 to #3)"},
      {{"--set", "Dly2 Delay=0.5001", "p.syx"}, "no value shows \"0.5001\"; valid: 0.000 to 25.755 in steps of 0.001"},
      {{"--set", "Comp Ratio=raw:99", "p.syx"}, "raw value 99 is out of range"},
      {{"--set", "@99 Level=1", "p.syx"}, "no module at @99; the listing has @1 to @14"},
      {{"--set", "Dly2 Delay", "p.syx"}, "an assignment is TARGET=VALUE"},
      {{"--set", "name=A name of twenty-one!", "p.syx"}, "a program name has at most 20 characters"},
      {{"--set", "Pch Level cc=PEDAL[0,1]", "p.syx"}, "no controller source PEDAL"},
      {{"--set", "fk4=none", "p.syx"}, "--set: fk4=none: no slot fk4; the slots are fk1, fk2 and fk3"},
      {{"--set", "=5", "p.syx"}, "--set: =5: the module name is empty"},
      {{"--set", "Dly2 Level=60%", "p.syx"}, "no value shows \"60%\"; the device shows this value without a unit"},
      {{"--set", "NGt Attn=20%", "p.syx"}, "the device shows this value in dB; valid:"},
      {{"--set", "Pan Speed=12.01Hz", "p.syx"}, "no value shows \"12.01Hz\"; valid:"},
      {{"--set", "Comp=On", "p.syx"}, "module Comp lists more than one value: name one by its title"},
      {{"--set", "Pch Level cc=PEDAL[0,1]", "p.syx"},
       "sources are 0 to 127, chP, EXP, FS1, FS2, FS3, FS4, FS5, FS6, FS7, FS8, FS9, FS10, "
       "cc[LOWER,UPPER] for one without a name, or raw:N"},
      {{"--set-file", "edits.txt", "p.syx"}, "edits.txt:4:   Dly2 Fdback=loud: no value shows \"loud\""},
      {{"--set-file", "missing.txt", "p.syx"}, "cannot read assignment file missing.txt"},
      {{"--set-file", "long.txt", "p.syx"}, "assignment file long.txt is larger than 64,000 bytes"},
      {{"--set", "name=x", "cut.syx"}, "cut.syx is not edited"},
      {{"--set", "name=x", "u.syx"}, "u.syx is on user algorithm U12, and no algorithm link table file is named"},
  };
  // Every refusal exits with 1 and writes nothing to standard output. The expected message only
  // has to appear somewhere in standard error.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const tevtest::RunResult r = runTev(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // p.syx still holds its original bytes after all these runs, so no refusal wrote to the input
  // file.
  const ByteVec original = tevtest::exampleF2Lead().build();
  EXPECT_EQ(tevtest::readText("p.syx"), std::string(original.begin(), original.end()));
}

TEST(SetErrors, InputIsShownEscapedAndCutShort) {
  TempDir dir;
  writeFile("p.syx", tevtest::exampleF2Lead().build());
  tevtest::writeText("color.txt", "name=AB\033[31mRED\n");
  // The length 19 keeps the NUL and the "x" after it. The string literal alone would stop at the
  // NUL.
  tevtest::writeText("nul.txt", std::string("Dly2 Delay=0.500\0x\n", 19));
  // A 5,000-character module name is cut to 60 characters plus "...", both in the quoted line and
  // in the reason.
  tevtest::writeText("long.txt", std::string(5000, 'x') + "=1\n");
  tevtest::writeText("utf8.txt", "Dly2 Level=\xc3\xa9t\xc3\xa9\xc2\x9b\xff\n");
  const struct {
    std::string file;
    std::string message;
  } cases[] = {
      {"color.txt", "color.txt:1: name=AB\\x1b[31mRED: a program name holds printable ASCII"},
      // The reason after a NUL is kept.
      {"nul.txt", "nul.txt:1: Dly2 Delay=0.500\\0x: no value shows \"0.500\\0x\"; valid: 0.000"},
      {"long.txt", "long.txt:1: " + std::string(60, 'x') + "...: no module " + std::string(60, 'x') +
                       "... in this program"},
      // UTF-8 text as it is; a C1 control and a stray byte escaped.
      {"utf8.txt", "no value shows \"\xc3\xa9t\xc3\xa9\\xc2\\x9b\\xff\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const tevtest::RunResult r = runTev({"--set-file", c.file, "p.syx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Only newline may appear below 0x20 in standard error, and the message stays under 500 bytes
    // however long or odd the input.
    for (char b : r.err) EXPECT_TRUE(static_cast<unsigned char>(b) >= 0x20 || b == '\n') << r.err;
    EXPECT_LT(r.err.size(), 500u);
  }
}

TEST(SetErrors, AnEditPastTheSizeLimitIsRefused) {
  TempDir dir;
  // The dump, then another message filling the file to 64,000 bytes.
  ByteVec file = tevtest::exampleF2Lead().build();
  // fill brings the file to exactly 64,000 bytes: an extra message made of F0, fill - 2 zero bytes
  // and F7.
  const size_t fill = 64000 - file.size();
  file.push_back(0xF0);
  file.insert(file.end(), fill - 2, 0x00);
  file.push_back(0xF7);
  writeFile("full.syx", file);
  // As long a name fits; a longer one does not.
  EXPECT_EQ(runTev({"--set", "name=Night Lead 1", "full.syx"}).status, 0);
  const tevtest::RunResult r = runTev({"--set", "name=Night Lead 12", "full.syx"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "tev: ERROR: the edited file would be 64,001 bytes, more than the 64,000 a program file "
            "may hold; nothing was written.\n");
}

TEST(SetErrors, BinaryIsNeverWrittenToATerminal) {
  TempDir dir;
  writeFile("p.syx", tevtest::exampleF2Lead().build());
  int status = -1;
  // script(1) gives the command a terminal as its standard output.
  const std::string shown = tevtest::shellOutput(
      std::string("script -qec '") + TEV_BINARY + " --set name=x p.syx' /dev/null 2>&1", &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(shown.find("redirect standard output to a file"), std::string::npos) << shown;
  // The output must contain no 0xF0 byte, which starts a SysEx message, so no dump reached the
  // terminal.
  EXPECT_EQ(shown.find('\xF0'), std::string::npos);
}

TEST(SetFile, AssignmentsComeInCommandLineOrder) {
  TempDir dir;
  writeFile("p.syx", tevtest::exampleF2Lead().build());
  // The file uses spaces around "=", a CRLF line end, a blank line and an indented comment, all of
  // which are accepted.
  tevtest::writeText("a.txt", "# first\nDly2 Delay = 0.300\r\n\n   # indented comment\nDly2 Level=50\n");
  // Later assignments win. The file's 0.300 replaces the first --set's 0.100, and the last --set's
  // 40 replaces the file's 50, so the diff shows only 0.300 and 40.
  const tevtest::RunResult r =
      runTev({"--set", "Dly2 Delay=0.100", "--set-file", "a.txt", "--set", "Dly2 Level=40", "p.syx"});
  ASSERT_EQ(r.status, 0) << r.err;
  writeFile("n.syx", asBytes(r.out));
  EXPECT_EQ(runTev({"--diff", "p.syx", "n.syx"}).out,
            "  Dly2  Delay  0.425 -> 0.300\n"
            "  Dly2  Level  60    -> 40\n");
}

TEST(SetValues, TheDistortionSwitchKeepsTheShownMasterVolume) {
  TempDir dir;
  tevtest::writeFile("p.syx", asBytes(example("f2_lead.syx")));
  const std::string before = runTev({"-v", "p.syx"}).out;
  const tevtest::RunResult on = runTev({"--set", "Dist Distrt=On", "p.syx"});
  ASSERT_EQ(on.status, 0) << on.err;
  // Standard error reports the switch's change and also that MVol's shown 0 is kept by carrying it
  // to the word the switch now selects.
  EXPECT_EQ(on.err,
            "Dist Distrt: Bypass -> On\n"
            "MVol: 0 kept, carried to the word the distortion switch now selects\n");
  writeFile("on.syx", asBytes(on.out));
  // Every line as before but the distortion's, which now lists its values.
  std::string expected = before;
  // A bypassed distortion takes one listing line. Switched on, it lists each of its four values on
  // its own line.
  const std::string bypassed = "Dist (Bypass)               ### Distortion\n";
  ASSERT_NE(expected.find(bypassed), std::string::npos);
  expected.replace(expected.find(bypassed), bypassed.size(),
                   "Dist (                      ### Distortion\n"
                   "      On,                     # Distrt\n"
                   "      DistortedTube,          # Type\n"
                   "      5.0,                    # Gain1\n"
                   "      5.0                     # Gain2\n"
                   "     )\n");
  EXPECT_EQ(runTev({"-v", "on.syx"}).out, expected);
  // And back: the listing of the original.
  const tevtest::RunResult off = runTev({"--set", "Dist Distrt=Bypass", "on.syx"});
  ASSERT_EQ(off.status, 0) << off.err;
  writeFile("off.syx", asBytes(off.out));
  // Switching back gives exactly the original listing, so the round trip changes nothing that is
  // shown.
  EXPECT_EQ(runTev({"-v", "off.syx"}).out, before);
}

TEST(EditChanges, EachChangeIsOneLineOnStandardError) {
  TempDir dir;
  writeFile("p.syx", asBytes(example("f2_lead.syx")));
  writeFile("d.syx", asBytes(example("f33_dual.syx")));
  const struct {
    std::string file;
    std::vector<std::string> assignments;
    std::string lines;
  } cases[] = {
      {"p.syx", {"Comp Ratio=3:1"}, "Comp Ratio: 4:1 -> 3:1\n"},
      // What a value shows already, or ends as it began, is no change.
      {"p.syx", {"Comp Ratio=4:1", "Dly2 Delay=0.425"}, ""},
      {"p.syx", {"Comp Ratio=3:1", "Comp Ratio=4:1"}, ""},
      // In listing order, whatever the order of the assignments.
      {"p.syx", {"fk3=none", "Pch Level cc=EXP[0,50]", "MVol cc=none", "fk1=Dly2 Delay", "name=Night Lead"},
       "name: Shimmer Lead -> Night Lead\n"
       "MVol cc: EXP[-16dB,+15dB] -> none\n"
       "Pch Level cc: 7[0,100] -> EXP[0,50]\n"
       "fk1: Pch Level -> Dly2 Delay\n"
       "fk3: Comp Compr -> none\n"},
      {"p.syx", {"Dly2 Level cc=FS1[0,100]"}, "Dly2 Level cc: none -> FS1[0,100]\n"},
      // Tied values move with the value they are tied to.
      {"p.syx", {"Dist Distrt=On", "Dist Type=raw:3"},
       "Dist Distrt: Bypass -> On\n"
       "Dist Type: DistortedTube -> Overdrive\n"
       "Dist Gain2: 5.0 -> \"\" (moved with Dist Type)\n"
       "MVol: 0 kept, carried to the word the distortion switch now selects\n"},
      {"d.syx", {"SGig Size=9"}, "SGig Size: 6 -> 9\nSGig RT60: 1.50 S -> 2.25 S (moved with SGig Size)\n"},
  };
  // The trace uses the first assignment, which tells the cases apart.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.assignments[0]);
    std::vector<std::string> args;
    for (const std::string& a : c.assignments) args.insert(args.end(), {"--set", a});
    args.push_back(c.file);
    const tevtest::RunResult r = runTev(args);
    // Every case succeeds, and standard error holds exactly the change lines, which are empty when
    // nothing ends up changed.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, c.lines);
  }
}

TEST(SetTargets, NamesAsTheListingShowsThem) {
  // Each pair enters the same bytes: the form the listing shows, and the
  // form that already worked.
  TempDir dir;
  writeFile("p.syx", asBytes(example("f2_lead.syx")));
  writeFile("d.syx", asBytes(example("f33_dual.syx")));
  const struct {
    std::string file;
    std::string listed;
    std::string named;
    std::string change;
  } cases[] = {
      {"d.syx", "HPFA=100Hz", "HPFA Freq=100Hz", "HPFA: 80Hz -> 100Hz\n"},
      {"d.syx", "iComp Ratio=2:1", "Comp Ratio=2:1", "Comp Ratio: 4:1 -> 2:1\n"},
      {"d.syx", "iiSGig Size=9", "SGig Size=9", "SGig Size: 6 -> 9\n"},
      {"p.syx", "Dist=On", "Dist Distrt=On", "Dist Distrt: Bypass -> On\n"},
      // The texts from 10 Hz up carry no unit; the rest of the range shows Hz.
      {"p.syx", "Pan Speed=12.00Hz", "Pan Speed=12.00", "Pan Speed: 0.56Hz -> 12.00\n"},
      // A source without a name: the lowest such, 129.
      {"p.syx", "Pch Level cc=cc[0,100]", "Pch Level cc=raw:129[0,100]",
       "Pch Level cc: 7[0,100] -> cc[0,100]\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listed);
    // Both forms run on the same file and must produce identical bytes. Only the start of the
    // listed form's standard error is compared, since more lines may follow the change.
    const tevtest::RunResult listed = runTev({"--set", c.listed, c.file});
    const tevtest::RunResult named = runTev({"--set", c.named, c.file});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, named.out);
    EXPECT_EQ(listed.err.substr(0, c.change.size()), c.change);
  }
  // The listed "cc[1,100]" of a source without a name typed back keeps it.
  const tevtest::RunResult unnamed = runTev({"--set", "Pch Level cc=raw:140[0,100]", "p.syx"});
  ASSERT_EQ(unnamed.status, 0) << unnamed.err;
  writeFile("u.syx", asBytes(unnamed.out));
  EXPECT_NE(runTev({"-v", "u.syx"}).out.find("100 cc[0,100] fk[1]"), std::string::npos);
  const tevtest::RunResult again = runTev({"--set", "Pch Level cc=cc[0,100]", "u.syx"});
  EXPECT_EQ(again.out, unnamed.out);
  EXPECT_EQ(again.err, "");
}

}  // namespace
}  // namespace tev
