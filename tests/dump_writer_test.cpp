// --from-listing over the core with bytes in memory: every listing form of
// every kind of program read back into a dump that lists the same; --base
// edits as --set does; a bank's listing becomes the bank; a line that cannot
// be taken writes nothing and names its file and line.
#include "dump_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_files.h"
#include "memory_files.h"
#include "options.h"
#include "run_modes.h"
#include "sink.h"
#include "test_support.h"

namespace {

using tev::MemoryFiles;
using tevtest::ByteVec;
using tevtest::RunResult;

// Copies the characters of a string into a byte vector, for file contents and for run output
// alike.
ByteVec bytesOf(const std::string& s) { return ByteVec(s.begin(), s.end()); }

// A run of the command line over files held in memory.
RunResult runInMemory(MemoryFiles& files, const std::vector<std::string>& args) {
  // The pointers in argv point into args, which the caller holds for the whole call. "tev" fills
  // the place of the program name.
  std::vector<const char*> argv{"tev"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  tev::CommandLine line = tev::parseCommandLine(static_cast<int>(argv.size()), argv.data());
  tev::Sink out, err;
  RunResult r;
  // A command line that does not parse ends the run with status 1 and empty out and err, before
  // any input is gathered.
  if (line.problem) {
    r.status = 1;
    return r;
  }
  // Inputs are gathered from the same in-memory files the mode then reads and writes. The status
  // comes from runMode, and the text of both sinks is captured afterwards.
  const tev::RunInputs inputs = tev::gatherRunInputs(line, files);
  r.status = tev::runMode(line, inputs, files, out, err);
  r.out = out.text();
  r.err = err.text();
  return r;
}


// A named dump and the link table its user algorithm needs.
struct Program {
  std::string name;
  ByteVec dump;
  ByteVec linkTable;  // empty for a factory algorithm
};

// Each factory algorithm 64 to 99 appears twice, named by its number less 63 (64 gives "F1"), then
// the example and golden files read from the source tree.
std::vector<Program> programs() {
  std::vector<Program> all;
  // Every factory algorithm, with values that render without a data error,
  // and again with the largest values a word holds (clamped where a tied
  // value's row is shorter, so its report lines differ).
  for (int alg = 64; alg < 100; ++alg) {
    all.push_back({"F" + std::to_string(alg - 63), tevtest::factoryDump(alg, 1).build(), {}});
    all.push_back({"F" + std::to_string(alg - 63) + "max", tevtest::factoryDump(alg, 127).build(), {}});
  }
  const std::string dir = std::string(TEV_SOURCE_DIR) + "/";
  auto file = [&dir](const std::string& name) { return bytesOf(tevtest::readText(dir + name)); };
  all.push_back({"f2_lead", file("examples/f2_lead.syx"), {}});
  all.push_back({"f33_dual", file("examples/f33_dual.syx"), {}});
  // The user-algorithm programs carry their link tables, which every run on them passes after the
  // dump.
  all.push_back({"u5", file("examples/u5_chorus_echo.syx"), file("examples/u5_chorus_echo.lnk")});
  all.push_back({"user_dual", file("tests/golden/inputs/user_dual.syx"),
                 file("tests/golden/inputs/user_dual.lnk")});
  all.push_back({"zarnel", file("tests/golden/inputs/zarnel_controllers.syx"), {}});
  all.push_back({"markup_name", file("tests/golden/inputs/markup_name.syx"), {}});
  all.push_back({"data_error", file("tests/golden/inputs/data_error.syx"), {}});
  return all;
}

// What mail and web pages do to a listing: CRLF line ends, tabs for runs
// of blanks, blanks added at the line ends.
std::string mangled(const std::string& listing) {
  // Scans left to right. Each run of four blanks becomes one tab, so eight blanks give two tabs
  // and six give a tab and two blanks. Each newline becomes two blanks, CR and LF.
  std::string out;
  for (size_t i = 0; i < listing.size(); ++i) {
    if (listing.compare(i, 4, "    ") == 0) {
      out += '\t';
      // Together with the loop's own step, this passes all four blanks.
      i += 3;
    } else if (listing[i] == '\n') {
      out += "  \r\n";
    } else {
      out += listing[i];
    }
  }
  return out;
}

// Blanks of the alignment lost: every run of blanks becomes one.
std::string squeezed(const std::string& listing) {
  // A blank is dropped when the last character kept is already a blank, so "a   b" becomes "a b".
  // Newlines and all other characters stay.
  std::string out;
  for (char c : listing)
    if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
  return out;
}

// A listing form: the options that produce it and a change made to its text before it is read
// back.
struct Form {
  const char* name;
  std::vector<std::string> options;
  std::string (*transform)(const std::string&);
};

std::string asIs(const std::string& s) { return s; }

TEST(FromListing, EveryFormOfEveryProgramListsTheSameAgain) {
  // Seven forms; "blocks" passes no option at all, and two forms run their listing through a
  // transform.
  const Form forms[] = {{"-n", {"-n"}, asIs},   {"-vn", {"-vn"}, asIs},   {"blocks", {}, asIs},
                        {"-v CRLF tabs", {"-v"}, mangled}, {"-c", {"-c"}, asIs},
                        {"-p", {"-p"}, asIs},   {"-n squeezed", {"-n"}, squeezed}};
  for (const Program& program : programs()) {
    // A fresh set of in-memory files for each program, so no file of one program reaches the next.
    MemoryFiles files;
    files.add("prog.syx", program.dump);
    std::vector<std::string> link;
    if (!program.linkTable.empty()) {
      files.add("prog.lnk", program.linkTable);
      link.push_back("prog.lnk");
    }
    std::vector<std::string> verbose{"-vn", "prog.syx"};
    verbose.insert(verbose.end(), link.begin(), link.end());
    // The target is the original's verbose listing less its report lines. The rebuilt dump's
    // listing must match it exactly, so any report line it showed would fail the test.
    const std::string expected = tevtest::withoutReportLines(runInMemory(files, verbose).out);
    for (const Form& form : forms) {
      SCOPED_TRACE(program.name + " " + form.name);
      std::vector<std::string> args = form.options;
      args.push_back("prog.syx");
      args.insert(args.end(), link.begin(), link.end());
      // The listing of this form, after its transform, becomes prog.tev for this round.
      files.add("prog.tev", bytesOf(form.transform(runInMemory(files, args).out)));
      std::vector<std::string> back{"--from-listing", "prog.tev"};
      back.insert(back.end(), link.begin(), link.end());
      // Reading the listing back writes dump bytes to out. They become new.syx and are listed
      // verbosely for the comparison.
      const RunResult rebuilt = runInMemory(files, back);
      ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
      files.add("new.syx", bytesOf(rebuilt.out));
      std::vector<std::string> again{"-vn", "new.syx"};
      again.insert(again.end(), link.begin(), link.end());
      EXPECT_EQ(runInMemory(files, again).out, expected);
    }
  }
}

// The short listing of f2_lead is read back with no base, so values it does not show are counted
// in one note.
TEST(FromListing, ValuesNotListedAreCountedOnce) {
  MemoryFiles files;
  files.add("prog.syx", bytesOf(tevtest::readText(std::string(TEV_SOURCE_DIR) + "/examples/f2_lead.syx")));
  files.add("prog.tev", bytesOf(runInMemory(files, {"-n", "prog.syx"}).out));
  const RunResult rebuilt = runInMemory(files, {"--from-listing", "prog.tev"});
  EXPECT_EQ(rebuilt.err,
            "tev: 3 values not in the listing (a bypassed module's, or without text) took the "
            "lowest raw value of their type; --base DUMP takes them from a dump.\n");
  // On a base dump they come from the base: the unedited listing gives the
  // base back byte for byte.
  const RunResult based = runInMemory(files, {"--from-listing", "prog.tev", "--base", "prog.syx"});
  EXPECT_EQ(based.err, "");
  // Byte-for-byte equality with the base's own bytes, with no note on err.
  EXPECT_EQ(bytesOf(based.out), *files.find("prog.syx"));
}

// Replaces only the first occurrence. A text not found fails the test but leaves the input
// unchanged, so the later checks still run.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Each edit made in a listing is paired with the --set assignment that makes the same change.
// Reading the edited listing onto its base must then give exactly the bytes --set writes.
TEST(FromListing, AnEditedListingOnItsBaseGivesTheBytesOfSet) {
  const std::string dir = std::string(TEV_SOURCE_DIR) + "/";
  struct Edit {
    const char* from;
    const char* to;
    const char* assignment;
  };
  struct Case {
    const char* dump;
    const char* link;
    std::vector<Edit> edits;
  };
  // The "from" texts come from the -v listing and must stay unique enough that the first match is
  // the intended field.
  const Case cases[] = {
      {"examples/f2_lead.syx", "",
       {{"      0.425,  ", "      0.500,  ", "Dly2 Delay=0.500"},
        {"100 cc:7[0,100] fk[1],", "90 cc:7[0,100] fk[1],", "Pch Level=90"},
        {"0 cc:EXP[-16dB,+15dB] fk[2]", "0 cc:FS1[-10dB,+15dB] fk[2]", "MVol cc=FS1[-10dB,+15dB]"},
        {"On fk[3],", "On,", "fk3=none"},
        {"Shimmer Lead                  #", "Night Lead                    #", "name=Night Lead"}}},
      {"examples/u5_chorus_echo.syx", "examples/u5_chorus_echo.lnk",
       {{"60,                      # Level", "61 cc:7[0,50],           # Level", "Cho Level=61"},
        {"Sine ", "Tringl ", "Cho Wvform=Tringl"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dump);
    MemoryFiles files;
    files.add("prog.syx", bytesOf(tevtest::readText(dir + c.dump)));
    std::vector<std::string> link;
    // An empty link name means a factory algorithm, with no link table passed.
    if (*c.link) {
      files.add("prog.lnk", bytesOf(tevtest::readText(dir + c.link)));
      link.push_back("prog.lnk");
    }
    std::vector<std::string> list{"-v", "prog.syx"}, set;
    list.insert(list.end(), link.begin(), link.end());
    std::string listing = runInMemory(files, list).out;
    // Edits apply in order to the already edited listing, while the matching assignments gather in
    // the same order.
    for (const Edit& e : c.edits) {
      listing = replaced(listing, e.from, e.to);
      set.push_back("--set");
      set.push_back(e.assignment);
    }
    // The controller added to the chorus level is its own assignment.
    if (*c.link) set.insert(set.end(), {"--set", "Cho Level cc=7[0,50]"});
    // The dump and its link table follow all the --set options.
    set.push_back("prog.syx");
    set.insert(set.end(), link.begin(), link.end());
    files.add("prog.tev", bytesOf(listing));
    std::vector<std::string> back{"--from-listing", "prog.tev", "--base", "prog.syx"};
    back.insert(back.end(), link.begin(), link.end());
    const RunResult rebuilt = runInMemory(files, back);
    ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
    const RunResult edited = runInMemory(files, set);
    ASSERT_EQ(edited.status, 0) << edited.err;
    // Both runs write dump bytes to out, so equal output means equal dumps.
    EXPECT_EQ(rebuilt.out, edited.out);
  }
}

// Four messages in one file, one of them twice. Both user_dual copies rely on the same link table
// u.lnk.
TEST(FromListing, ABanksListingBecomesTheBank) {
  const std::string dir = std::string(TEV_SOURCE_DIR) + "/";
  std::string bank;
  for (const char* name : {"examples/f2_lead.syx", "tests/golden/inputs/user_dual.syx",
                           "examples/f33_dual.syx", "tests/golden/inputs/user_dual.syx"})
    bank += tevtest::readText(dir + name);
  MemoryFiles files;
  files.add("bank.syx", bytesOf(bank));
  files.add("u.lnk", bytesOf(tevtest::readText(dir + "tests/golden/inputs/user_dual.lnk")));
  // The whole bank is listed in the compact form and read back with the link table it needs.
  files.add("bank.tev", bytesOf(runInMemory(files, {"--all", "-c", "bank.syx", "u.lnk"}).out));
  const RunResult rebuilt = runInMemory(files, {"--from-listing", "bank.tev", "u.lnk"});
  ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
  files.add("new.syx", bytesOf(rebuilt.out));
  // Both banks are listed in full, but each listing names its own file.
  const std::string before = runInMemory(files, {"--all", "-vn", "bank.syx", "u.lnk"}).out;
  const std::string after = runInMemory(files, {"--all", "-vn", "new.syx", "u.lnk"}).out;
  std::string renamed = after;
  // Every "of new.syx" (10 characters) becomes "of bank.syx", searching from the start each time.
  // The replacement never contains the pattern, so the loop ends.
  for (size_t at; (at = renamed.find("of new.syx")) != std::string::npos;)
    renamed.replace(at, 10, "of bank.syx");
  EXPECT_EQ(renamed, before);
}

// No dump holds an empty name field, so "U5 ()" is the one-blank name a
// lost blank made of "U5 ( )", alone and on a base.
TEST(FromListing, AnEmptyUserAlgorithmNameIsReadAsOneBlank) {
  const std::string dir = std::string(TEV_SOURCE_DIR) + "/";
  MemoryFiles files;
  files.add("u5.syx", bytesOf(tevtest::readText(dir + "examples/u5_chorus_echo.syx")));
  files.add("u5.lnk", bytesOf(tevtest::readText(dir + "examples/u5_chorus_echo.lnk")));
  // Empties the user algorithm's name in the listing, as if the parenthesised blank had been lost.
  files.add("prog.tev", bytesOf(replaced(runInMemory(files, {"-v", "u5.syx", "u5.lnk"}).out,
                                         "U5 (ChoDly)", "U5 ()")));
  for (const bool isOnBase : {false, true}) {
    SCOPED_TRACE(isOnBase ? "on a base" : "alone");
    std::vector<std::string> back{"--from-listing", "prog.tev", "u5.lnk"};
    if (isOnBase) back.insert(back.end(), {"--base", "u5.syx"});
    const RunResult rebuilt = runInMemory(files, back);
    ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
    files.add("new.syx", bytesOf(rebuilt.out));
    const std::string listing = runInMemory(files, {"-n", "new.syx", "u5.lnk"}).out;
    // Either way the algorithm line shows the one-blank name padded to 30 columns.
    EXPECT_NE(listing.find("\nU5 ( )                        #  Algorithm\n"), std::string::npos) << listing;
  }
}

TEST(FromListing, ALineThatCannotBeTakenWritesNothingAndNamesItsLine) {
  MemoryFiles files;
  const std::string dir = std::string(TEV_SOURCE_DIR) + "/";
  files.add("prog.syx", bytesOf(tevtest::readText(dir + "examples/f2_lead.syx")));
  files.add("u5.syx", bytesOf(tevtest::readText(dir + "examples/u5_chorus_echo.syx")));
  files.add("u5.lnk", bytesOf(tevtest::readText(dir + "examples/u5_chorus_echo.lnk")));
  const std::string listing = runInMemory(files, {"-vn", "prog.syx"}).out;
  const std::string userListing = runInMemory(files, {"-n", "u5.syx", "u5.lnk"}).out;
  struct Case {
    std::string text;
    std::vector<std::string> extra;
    std::string message;
  };
  // Each case gives a listing text, extra arguments and the expected start of the error. Some
  // messages are given whole, others only up to the part that depends on the case.
  const Case cases[] = {
      {replaced(listing, "0.425,", "0.4257,"), {},
       "tev: ERROR: prog.tev:76: Dly2 Delay: no value shows \"0.4257\"; valid: 0.000 to 25.755 in "
       "steps of 0.001; nothing was written.\n"},
      {replaced(listing, "Pan (", "Pan2 ("), {},
       "tev: ERROR: prog.tev:81: algorithm F2 has Pan here, not Pan2: its modules are Comp, Dist, "
       "EQ, MVol, FxL, NGt, Pch, 2x1, 4PCho, 5x2, Dly2, Pan, 4x2, MMix; nothing was written.\n"},
      {replaced(listing, "F2 ", "F3 "), {}, "tev: ERROR: prog.tev:"},
      {replaced(listing, "# Fdback", "# Feedback"), {},
       "tev: ERROR: prog.tev:77: module Dly2 has no parameter \"Feedback\" here; its titles: "
       "Dly2.0, Delay, Fdback, Level, RptHld; nothing was written.\n"},
      {replaced(listing, "     )\nPan", "\nPan"), {}, "tev: ERROR: prog.tev:74: the entry of module Dly2"},
      {replaced(listing, "F2 ", "F40 "), {}, "tev: ERROR: prog.tev:4: no algorithm \"F40\""},
      {"a mail without a listing\n", {}, "tev: ERROR: prog.tev:1: no program listing here"},
      {userListing, {}, "tev: ERROR: prog.tev is on user algorithm U5, and no algorithm link table"},
      {listing, {"u5.lnk", "--base", "u5.syx"},
       "tev: ERROR: base dump u5.syx is on algorithm U5, the listing on F2; nothing was written.\n"},
      {replaced(listing, "Shimmer Lead  ", "Shimmer Lead and more than twenty  "), {},
       "tev: ERROR: prog.tev:3: the program name: a program name has at most 20 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // prog.tev changes with each case, while the dumps and link table stay the same.
    files.add("prog.tev", bytesOf(c.text));
    std::vector<std::string> args{"--from-listing", "prog.tev"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const RunResult r = runInMemory(files, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // Only the start of err is compared, the length of the expected message, so a shortened
    // message leaves the rest free. Empty out shows that nothing was written.
    EXPECT_EQ(r.err.substr(0, c.message.size()), c.message) << r.err;
  }
}

}  // namespace

namespace {

// The words and the valueText of a parameter that disagree are refused, the
// parameter named.  (A document giving its dump back: below.)
TEST(FromJson, DisagreeingWordsAndValueTextAreRefused) {
  const std::string dir = std::string(TEV_SOURCE_DIR) + "/";
  MemoryFiles files;
  files.add("prog.syx", bytesOf(tevtest::readText(dir + "examples/f2_lead.syx")));
  std::string doc = runInMemory(files, {"--json", "prog.syx"}).out;
  // The 20 characters are exactly the key and its quoted value, so only the text changes while the
  // words still show 0.425.
  doc.replace(doc.find("\"valueText\": \"0.425\""), 20, "\"valueText\": \"0.500\"");
  files.add("prog.json", bytesOf(doc));
  const RunResult refused = runInMemory(files, {"--from-json", "prog.json"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("(Dly2 Delay): its words show \"0.425\", not its valueText \"0.500\""),
            std::string::npos) << refused.err;
}

}  // namespace

namespace {

// Every example's and golden input's document gives its dump message back
// byte for byte, alone (rawBytes holds what its other keys do not describe:
// words past the modules, a word no parameter holds, controller entries on
// unlisted parameters, damage a report line tells) and on its file as the
// base (the whole file, a leading message too).
TEST(FromJson, EveryDocumentGivesItsDumpBackByteForByte) {
  const std::string dir = std::string(TEV_SOURCE_DIR) + "/";
  // Each dump with its link table, or an empty name for factory algorithms.
  const std::pair<const char*, const char*> cases[] = {
      {"examples/f2_lead.syx", ""},
      {"examples/f33_dual.syx", ""},
      {"examples/u5_chorus_echo.syx", "examples/u5_chorus_echo.lnk"},
      {"tests/golden/inputs/bank.syx", ""},
      {"tests/golden/inputs/edited_lead.syx", ""},
      {"tests/golden/inputs/data_error.syx", ""},
      {"tests/golden/inputs/markup_name.syx", ""},
      {"tests/golden/inputs/zarnel_controllers.syx", ""},
      {"tests/golden/inputs/user_dual.syx", "tests/golden/inputs/user_dual.lnk"},
  };
  for (const auto& [dump, link] : cases) {
    SCOPED_TRACE(dump);
    MemoryFiles files;
    files.add("prog.syx", bytesOf(tevtest::readText(dir + dump)));
    std::vector<std::string> linkArgs;
    if (*link) {
      files.add("prog.lnk", bytesOf(tevtest::readText(dir + link)));
      linkArgs.push_back("prog.lnk");
    }
    // Takes its arguments by value and appends the link table, so every run on a user algorithm
    // gets it.
    auto run = [&](std::vector<std::string> args) {
      args.insert(args.end(), linkArgs.begin(), linkArgs.end());
      return runInMemory(files, args);
    };
    files.add("prog.json", bytesOf(run({"--json", "prog.syx"}).out));
    // On its own file as base, the document must give back the whole file, bytes outside its
    // message included.
    const RunResult based = run({"--from-json", "prog.json", "--base", "prog.syx"});
    ASSERT_EQ(based.status, 0) << based.err;
    EXPECT_EQ(bytesOf(based.out), *files.find("prog.syx"));
    const RunResult alone = run({"--from-json", "prog.json"});
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(alone.err, "");
    // One whole message of the file, as it lies there.
    const std::string file = tevtest::readText(dir + dump);
    // Alone, the output is one message: it starts with 0xF0, its first 0xF7 is its last byte, and
    // it appears unchanged inside the file.
    ASSERT_GE(alone.out.size(), 2u);
    EXPECT_EQ(alone.out.front(), '\xF0');
    EXPECT_EQ(alone.out.find('\xF7'), alone.out.size() - 1);
    EXPECT_NE(file.find(alone.out), std::string::npos);
  }
}

TEST(FromJson, AnEditedDocumentOnItsDumpChangesTheEditedWordsOnly) {
  const std::string dir = std::string(TEV_SOURCE_DIR) + "/";
  MemoryFiles files;
  files.add("prog.syx", bytesOf(tevtest::readText(dir + "tests/golden/inputs/markup_name.syx")));
  files.add("u5.syx", bytesOf(tevtest::readText(dir + "examples/u5_chorus_echo.syx")));
  files.add("u5.lnk", bytesOf(tevtest::readText(dir + "examples/u5_chorus_echo.lnk")));
  std::string doc = runInMemory(files, {"--json", "prog.syx"}).out;
  // Dly2 Delay 0.425 (two words) to 0.500 by its text alone, and a new name.
  doc = replaced(doc, "\"name\": \"<b>Lead & Co</b>\"", "\"name\": \"Night Lead\"");
  // The delay's value is changed by its text alone: its words become null, so only valueText
  // decides them.
  const size_t delay = doc.find("\"valueText\": \"0.425\"");
  ASSERT_NE(delay, std::string::npos);
  // Searching back from the valueText finds the nearest words array before it. The replacement
  // runs through its closing bracket.
  const size_t words = doc.rfind("\"words\": [", delay);
  doc.replace(words, doc.find(']', words) + 1 - words, "\"words\": null");
  doc = replaced(doc, "\"valueText\": \"0.425\"", "\"valueText\": \"0.500\"");
  files.add("prog.json", bytesOf(doc));
  const RunResult rebuilt = runInMemory(files, {"--from-json", "prog.json", "--base", "prog.syx"});
  ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
  // The same two changes made by --set on the same dump must give the same bytes.
  const RunResult set = runInMemory(
      files, {"--set", "Dly2 Delay=0.500", "--set", "name=Night Lead", "prog.syx"});
  ASSERT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(rebuilt.out, set.out);

  // Refused: a base of another algorithm, a bank's document on one base.
  files.add("prog.json", bytesOf(runInMemory(files, {"--json", "prog.syx"}).out));
  const RunResult other = runInMemory(files, {"--from-json", "prog.json", "u5.lnk", "--base", "u5.syx"});
  EXPECT_EQ(other.status, 1);
  EXPECT_EQ(other.out, "");
  EXPECT_EQ(other.err, "tev: ERROR: base dump u5.syx is on algorithm U5, the document on F2; nothing was written.\n");
  // A document of two programs from --all is refused on a single base; only the status and the
  // empty output are checked.
  files.add("bank.syx", bytesOf(tevtest::readText(dir + "examples/f2_lead.syx") +
                                tevtest::readText(dir + "examples/f33_dual.syx")));
  files.add("bank.json", bytesOf(runInMemory(files, {"--all", "--json", "bank.syx"}).out));
  const RunResult bank = runInMemory(files, {"--from-json", "bank.json", "--base", "prog.syx"});
  EXPECT_EQ(bank.status, 1);
  EXPECT_EQ(bank.out, "");
}

// A document of a dump cut short still gives the dump it describes, with
// one note; a name byte that does not print is held in rawBytes, so its
// dump comes back byte for byte.
TEST(FromJson, ADocumentLackingBytesOfItsDumpSaysSo) {
  const std::string dir = std::string(TEV_SOURCE_DIR) + "/";
  MemoryFiles files;
  std::string odd = tevtest::readText(dir + "examples/f2_lead.syx");
  // The first byte of "Shimmer" becomes 0x7F, a byte that does not print in a name.
  odd[odd.find("Shimmer")] = '\x7f';
  files.add("cut.syx", bytesOf(tevtest::readText(dir + "tests/golden/inputs/cut_lead.syx")));
  files.add("odd.syx", bytesOf(odd));
  files.add("prog.json", bytesOf(runInMemory(files, {"--json", "cut.syx"}).out));
  // The cut dump's document is still written, with status 0, and the one note goes to err.
  const RunResult cut = runInMemory(files, {"--from-json", "prog.json"});
  EXPECT_EQ(cut.status, 0);
  EXPECT_FALSE(cut.out.empty());
  EXPECT_EQ(cut.err,
            "tev: prog.json does not hold every byte of its program's dump (name bytes shown as "
            "\"`\" or left out, or a dump cut short): they are not written; --base DUMP takes "
            "them from the dump.\n");
  files.add("prog.json", bytesOf(runInMemory(files, {"--json", "odd.syx"}).out));
  const RunResult whole = runInMemory(files, {"--from-json", "prog.json"});
  EXPECT_EQ(whole.status, 0);
  // The output equals the whole odd file, the unprintable name byte included, and no note is
  // given.
  EXPECT_EQ(whole.out, odd);
  EXPECT_EQ(whole.err, "");
}

}  // namespace
