// Bank files: --all, --list and --split over a file of many messages, from a
// file and from standard input.
#include "bank_edit.h"
#include "bank_reader.h"
#include "listing_format.h"
#include "options.h"
#include "problem_messages.h"
#include "split_files.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "json_document.h"
#include "test_support.h"

// The bytes held through operator new while a test counts them, and their
// peak: enough to see a record kept of every message of a bank.
namespace allocations {
std::atomic<bool> isCounting{false};
std::atomic<long> held{0}, peak{0};

void add(long bytes) {
  const long now = held += bytes;
  for (long was = peak; now > was && !peak.compare_exchange_weak(was, now);) {
  }
}

// The peak of the bytes held while `work` runs, over those held before it.
template <typename Work>
long peakDuring(Work work) {
  held = peak = 0;
  isCounting = true;
  work();
  isCounting = false;
  return peak;
}
}  // namespace allocations

void* operator new(size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  if (allocations::isCounting) allocations::add(static_cast<long>(malloc_usable_size(p)));
  return p;
}
void operator delete(void* p) noexcept {
  if (p && allocations::isCounting) allocations::add(-static_cast<long>(malloc_usable_size(p)));
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }
// Every form of new and delete goes through the two above, so that memory one
// form allocates (std::stable_sort's buffer takes the nothrow one) is never
// freed by another's allocator.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }

namespace {

namespace fs = std::filesystem;
using tevtest::ByteVec;
using tevtest::DumpBuilder;
using tevtest::jsonAt;
using tevtest::jsonItems;
using tevtest::jsonText;
using tevtest::parseJson;
using tevtest::runTev;
using tevtest::runTevWithInput;
using tevtest::TempDir;
using tevtest::writeFile;

ByteVec readExample(const std::string& name) {
  const std::string s = tevtest::readText(std::string(TEV_SOURCE_DIR) + "/examples/" + name);
  return ByteVec(s.begin(), s.end());
}

void append(ByteVec& to, const ByteVec& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

// Every file the same modification time, so that Date Created agrees.
void setFixedTime(const std::string& path) {
  const struct timeval times[2] = {{1767614400, 0}, {1767614400, 0}};
  ASSERT_EQ(utimes(path.c_str(), times), 0) << path;
}

std::string readBytes(const std::string& path) { return tevtest::readText(path); }
std::string asText(const ByteVec& b) { return std::string(b.begin(), b.end()); }

// Five programs among other messages, as a capture of a whole backup holds
// them: the F2, F33 and U5 examples, the F2 again, and a program on F29
// whose name holds marks.  The link table of U5 and short messages lie
// between them, and a stray 0xF7 outside any message.
struct TestBank {
  ByteVec bytes;
  std::vector<ByteVec> programs;
  size_t otherMessages = 0;
};

TestBank makeBank() {
  DumpBuilder f29;
  f29.algorithm = 92;
  f29.programName = tevtest::text("Clean / Dry!");
  f29.words = tevtest::analogWords();

  TestBank bank;
  bank.programs = {readExample("f2_lead.syx"), readExample("f33_dual.syx"),
                   readExample("u5_chorus_echo.syx"), readExample("f2_lead.syx"), f29.build()};
  const std::vector<ByteVec> between = {
      {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7},  // a request
      readExample("u5_chorus_echo.lnk"),
      {0xF0, 0xF7, 0xF7, 0xF0, 0x05, 0xF7},  // no data byte, a stray 0xF7, one data byte
      {},
      {0x00, 0x00},
  };
  for (size_t i = 0; i < bank.programs.size(); ++i) {
    append(bank.bytes, between[i]);
    append(bank.bytes, bank.programs[i]);
  }
  bank.otherMessages = 4;
  return bank;
}

// Writes the bank, the link table and each program alone (p1.syx, ...).
void writeBankFiles(const TestBank& bank) {
  writeFile("bank.syx", bank.bytes);
  setFixedTime("bank.syx");
  writeFile("l.lnk", readExample("u5_chorus_echo.lnk"));
  for (size_t i = 0; i < bank.programs.size(); ++i) {
    const std::string name = "p" + std::to_string(i + 1) + ".syx";
    writeFile(name, bank.programs[i]);
    setFixedTime(name);
  }
}

const ByteVec kRequestMessage = {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// What --all prints for the listings of its programs, each as a file of its
// own gives it: under a heading line, a blank line between two; a CGI page
// (-c) holds them all, so each listing's own page frame goes.
std::string allListingsOf(const std::vector<std::string>& listings,
                          const std::vector<std::string>& names, const std::string& file) {
  const std::string prologue = tev::kCgiPagePrologue, epilogue = tev::kCgiPageEpilogue;
  const bool isPage = !listings.empty() && listings[0].rfind(prologue, 0) == 0;
  std::string all = isPage ? prologue : "";
  for (size_t i = 0; i < listings.size(); ++i) {
    std::string listing = listings[i];
    if (isPage) listing = listing.substr(prologue.size(), listing.size() - prologue.size() - epilogue.size());
    if (i > 0) all += "\n";
    all += "# Program " + std::to_string(i + 1) + " (" + names[i] + ") of " + file + "\n" + listing;
  }
  return isPage ? all + epilogue : all;
}

const std::vector<std::string> kBankNames = {"Shimmer Lead", "Wide Stereo Echo", "Chorus Echo",
                                             "Shimmer Lead", "Clean / Dry!"};

TEST(Bank, AllEqualsTheListingsOfEachMessageAlone) {
  TempDir dir;
  const TestBank bank = makeBank();
  writeBankFiles(bank);
  // -a last: the U5.atx it writes would stand in for the computed section.
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, {"-n"}, {"-v"}, {"-vn"}, {"-p"}, {"-c"}, {"-an"}}) {
    const std::string set = options.empty() ? "none" : options[0];
    std::vector<std::string> singles;
    for (size_t i = 0; i < bank.programs.size(); ++i) {
      const auto single = runTev(with(options, {"p" + std::to_string(i + 1) + ".syx", "l.lnk"}));
      ASSERT_EQ(single.status, 0) << set << " " << i;
      singles.push_back(single.out);
    }
    const auto all = runTev(with(options, {"--all", "bank.syx", "l.lnk"}));
    EXPECT_EQ(all.status, 0) << set;
    EXPECT_EQ(all.err, "") << set;
    EXPECT_EQ(all.out, allListingsOf(singles, kBankNames, "bank.syx")) << set;
  }
}

TEST(Bank, AllGoesOnAfterAProgramThatFails) {
  TempDir dir;
  const TestBank bank = makeBank();
  writeBankFiles(bank);
  // Without the link table the U5 program cannot be listed: its error line
  // stands under its own heading, and standard error names it.
  std::vector<std::string> singles;
  for (size_t i = 0; i < bank.programs.size(); ++i)
    singles.push_back(runTev({"-n", "p" + std::to_string(i + 1) + ".syx"}).out);
  ASSERT_EQ(singles[2], "# ERROR: Cannot determine algorithm structure. \n");
  const auto all = runTev({"-n", "--all", "bank.syx"});
  EXPECT_EQ(all.status, 1);
  EXPECT_EQ(all.out, allListingsOf(singles, kBankNames, "bank.syx"));
  EXPECT_NE(all.out.find("\n\n# Program 3 (Chorus Echo) of bank.syx\n# ERROR: Cannot determine "
                         "algorithm structure. \n\n# Program 4"),
            std::string::npos);
  EXPECT_EQ(all.err,
            "tev: ERROR: program 3 (Chorus Echo) of bank.syx is on user algorithm U5, and no "
            "algorithm link table file is named.\n");
}

TEST(Bank, AllOnAOneProgramFilePrintsWhatTheFileAlonePrints) {
  TempDir dir;
  const ByteVec dump = readExample("f2_lead.syx");
  ByteVec afterRequest = {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};
  append(afterRequest, dump);
  ByteVec afterTenBytes = {0xF0, 0x00, 0x20, 0x33, 0x01, 0x10, 0x60, 0x00, 0x00, 0xF7};
  append(afterTenBytes, dump);
  for (const ByteVec& file : {dump, afterRequest, afterTenBytes}) {
    writeFile("one.syx", file);
    for (const char* options : {"-v", "-n", "-c"}) {
      const auto plain = runTev({options, "one.syx"});
      const auto all = runTev({options, "--all", "one.syx"});
      EXPECT_EQ(all.status, plain.status) << file.size() << options;
      EXPECT_EQ(all.out, allListingsOf({plain.out}, {"Shimmer Lead"}, "one.syx"))
          << file.size() << options;
    }
  }
}

TEST(Bank, ListShowsEachProgramOnceInOrder) {
  TempDir dir;
  TestBank bank = makeBank();
  writeBankFiles(bank);
  const std::string contents =
      "#  Program           Algorithm    Quick Keys          Notes\n"
      "1  Shimmer Lead      F2           Pitch/Chorus/Delay\n"
      "2  Wide Stereo Echo  F33          Echo L/Echo R\n"
      "3  Chorus Echo       U5 (ChoDly)  Chorus/Echo\n"
      "4  Shimmer Lead      F2           Pitch/Chorus/Delay  same as 1\n"
      "5  Clean / Dry!      F29          QK1/QK2\n";
  const auto r = runTev({"--list", "bank.syx"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, contents + "5 programs, 4 other messages\n");

  // A last program without its closing 0xF7 is marked, and its position
  // widens the first column.
  for (int i = 0; i < 5; ++i) append(bank.bytes, bank.programs[4]);
  ByteVec cut = bank.programs[1];
  cut.resize(100);
  append(bank.bytes, cut);
  writeFile("cut.syx", bank.bytes);
  const auto marked = runTev({"--list", "cut.syx"});
  // The cut program fails: its modules run past its bytes.
  EXPECT_EQ(marked.status, 1);
  EXPECT_EQ(marked.err,
            "tev: ERROR: the program dump in program 11 (Wide Stereo Echo) of cut.syx is cut "
            "short; its values past the end are read as 0.\n");
  EXPECT_NE(marked.out.find(" #  Program           Algorithm    Quick Keys          Notes\n"
                            " 1  Shimmer Lead      F2"),
            std::string::npos)
      << marked.out;
  EXPECT_NE(marked.out.find("\n10  Clean / Dry!      F29          QK1/QK2             same as 5\n"
                            "11  Wide Stereo Echo  F33          Echo L/Echo R       truncated\n"
                            "11 programs, 4 other messages\n"),
            std::string::npos)
      << marked.out;

  // One of each: the counts in the singular.
  ByteVec one = {0xF0, 0xF7};
  append(one, bank.programs[0]);
  writeFile("one.syx", one);
  EXPECT_EQ(runTev({"--list", "one.syx"}).out,
            "#  Program       Algorithm  Quick Keys          Notes\n"
            "1  Shimmer Lead  F2         Pitch/Chorus/Delay\n"
            "1 program, 1 other message\n");
}

TEST(Bank, SplitWritesEachMessageAndNeverOverwrites) {
  TempDir dir;
  const TestBank bank = makeBank();
  writeBankFiles(bank);
  fs::create_directory("out");
  const std::vector<std::string> names = {"001-Shimmer_Lead.syx", "002-Wide_Stereo_Echo.syx",
                                          "003-Chorus_Echo.syx", "004-Shimmer_Lead.syx",
                                          "005-Clean___Dry_.syx"};
  const auto r = runTev({"--split", "out", "bank.syx"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::string paths;
  for (const std::string& n : names) paths += "out/" + n + "\n";
  EXPECT_EQ(r.out, paths);
  std::vector<std::string> written;
  for (const auto& e : fs::directory_iterator("out")) written.push_back(e.path().filename().string());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, names) << "no temporary file is left";
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(readBytes("out/" + names[i]), asText(bank.programs[i])) << names[i];

  // Converting the pieces gives what --all gives.
  std::vector<std::string> pieces;
  for (const std::string& n : names) pieces.push_back(runTev({"-n", "out/" + n, "l.lnk"}).out);
  EXPECT_EQ(allListingsOf(pieces, kBankNames, "bank.syx"),
            runTev({"-n", "--all", "bank.syx", "l.lnk"}).out);

  // A second split finds the first target and writes nothing.
  tevtest::writeText("out/001-Shimmer_Lead.syx", "mine");
  const auto again = runTev({"--split", "out/", "bank.syx"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.err, "tev: ERROR: out/001-Shimmer_Lead.syx already exists; nothing was written.\n");
  EXPECT_EQ(readBytes("out/001-Shimmer_Lead.syx"), "mine");

  // One existing target among many: not one file is written.
  fs::create_directory("other");
  tevtest::writeText("other/004-Shimmer_Lead.syx", "mine");
  const auto blocked = runTev({"--split", "other", "bank.syx"});
  EXPECT_EQ(blocked.status, 1);
  EXPECT_EQ(blocked.err,
            "tev: ERROR: other/004-Shimmer_Lead.syx already exists; nothing was written.\n");
  EXPECT_EQ(std::distance(fs::directory_iterator("other"), fs::directory_iterator()), 1);
  EXPECT_EQ(readBytes("other/004-Shimmer_Lead.syx"), "mine");
}

// Only a message that holds its whole program is written: one shorter than
// its own count of parameter words says is named on standard error and
// left out, the others keep their positions, and the status is 1 so that a
// script notices.  A missing closing 0xF7 alone cuts nothing.
TEST(Bank, SplitLeavesOutDumpsCutShort) {
  TempDir dir;
  const ByteVec lead = readExample("f2_lead.syx");
  ByteVec unclosed = readExample("f33_dual.syx");
  unclosed.pop_back();
  ByteVec inBlocks = lead;  // cut in its module blocks by the next message
  inBlocks.resize(lead.size() - 80);
  const ByteVec header(lead.begin(), lead.begin() + 7);  // 0xF0 to the identity bytes
  ByteVec bytes;
  for (const ByteVec& m : {lead, inBlocks, header, kRequestMessage, unclosed, header}) append(bytes, m);
  writeFile("bank.syx", bytes);
  fs::create_directory("out");
  const auto r = runTev({"--split", "out", "bank.syx"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "out/001-Shimmer_Lead.syx\nout/004-Wide_Stereo_Echo.syx\n");
  EXPECT_EQ(r.err,
            "tev: ERROR: the program dump in program 2 (Shimmer Lead) of bank.syx is cut short; it "
            "is not written.\n"
            "tev: ERROR: the program dump in program 3 of bank.syx is cut short; it is not written.\n"
            "tev: ERROR: the program dump in program 5 of bank.syx is cut short; it is not written.\n");
  std::vector<std::string> written;
  for (const auto& e : fs::directory_iterator("out")) written.push_back(e.path().filename().string());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"001-Shimmer_Lead.syx", "004-Wide_Stereo_Echo.syx"}));
  EXPECT_EQ(readBytes("out/004-Wide_Stereo_Echo.syx"), asText(unclosed));

  // Nothing whole: nothing written, each named; a problem of the directory
  // still said.
  ByteVec cutOnly;
  for (int i = 0; i < 3; ++i) append(cutOnly, header);
  writeFile("cut.syx", cutOnly);
  fs::create_directory("empty");
  const auto none = runTev({"--split", "empty", "cut.syx"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(std::count(none.err.begin(), none.err.end(), '\n'), 3);
  EXPECT_TRUE(fs::is_empty("empty"));
  const auto missing = runTev({"--split", "nowhere", "cut.syx"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("tev: ERROR: directory nowhere does not exist.\n"), std::string::npos);
}

// A bank of thousands of odd programs would give a line each on standard
// error: every bank mode says the first few and counts the rest, and a
// refusal that ends the run still comes last.
TEST(Bank, StandardErrorStaysSmallWhateverTheBank) {
  TempDir dir;
  const ByteVec lead = readExample("f2_lead.syx");
  // Distinct programs (duplicates are said once), each cut short in its
  // module blocks, and whole ones to edit.
  ByteVec cut, whole;
  for (int i = 0; i < 25; ++i) {
    ByteVec program = lead;
    program[12] = static_cast<uint8_t>('a' + i);
    append(whole, program);
    program.resize(120);
    append(cut, program);
  }
  ByteVec mixed = cut;
  append(mixed, lead);
  writeFile("cut.syx", cut);
  writeFile("whole.syx", whole);
  writeFile("mixed.syx", mixed);
  fs::create_directory("out");
  const std::string more = "tev: ... and 15 more like these.\n";
  const struct {
    std::vector<std::string> args;
    int status;
    const char* firstLine;
    std::string lastLines;
  } cases[] = {
      {{"--all", "-n", "cut.syx"}, 1, "tev: ERROR: the program dump in program 1 (Saimmer Lead) of cut.syx is cut short;", more},
      {{"--all", "--json", "cut.syx"}, 1, "tev: ERROR: the program dump in program 1 (Saimmer Lead)", more},
      {{"--list", "cut.syx"}, 1, "tev: ERROR: the program dump in program 1 (Saimmer Lead)", more},
      {{"--split", "out", "cut.syx"}, 1, "tev: ERROR: the program dump in program 1 (Saimmer Lead) of cut.syx is cut short; it is not written.", more},
      {{"--all", "--set", "MVol=-3dB", "mixed.syx"}, 0, "tev: note: the program dump in program 1 (Saimmer Lead)",
       more + "program 26 (Shimmer Lead) of mixed.syx: MVol: 0 -> -3dB\n"},
      // The change lines alike, without the tool's name as each change.
      {{"--all", "--set", "MVol=-3dB", "whole.syx"}, 0, "program 1 (Saimmer Lead) of whole.syx: MVol: 0 -> -3dB",
       "... and 15 more like these.\n"},
      // The notes are counted up before the refusal.
      {{"--all", "--set", "Dly2 Delay=0.5001", "mixed.syx"}, 1, "tev: note: the program dump in program 1",
       more + "tev: ERROR: program 26 (Shimmer Lead) of mixed.syx: --set: Dly2 Delay=0.5001: no value shows \"0.5001\"; "
              "valid: 0.000 to 25.755 in steps of 0.001; nothing was written.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const tevtest::RunResult r = runTev(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err.rfind(c.firstLine, 0), 0u) << r.err;
    const size_t lines = static_cast<size_t>(std::count(r.err.begin(), r.err.end(), '\n'));
    EXPECT_EQ(lines, tev::RepeatedMessages::kMostRepeatedMessages + std::count(c.lastLines.begin(), c.lastLines.end(), '\n'))
        << r.err;
    ASSERT_GE(r.err.size(), c.lastLines.size());
    EXPECT_EQ(r.err.substr(r.err.size() - c.lastLines.size()), c.lastLines) << r.err;
  }
  EXPECT_TRUE(fs::is_empty("out"));
}

TEST(Bank, SplitFileNames) {
  const struct {
    size_t position, count;
    const char* programName;
    const char* fileName;
  } cases[] = {
      {1, 5, "Shimmer Lead", "001-Shimmer_Lead.syx"},
      {2, 5, "  Lead 2  ", "002-Lead_2.syx"},
      {3, 5, "A-b_c", "003-A-b_c.syx"},
      {4, 5, "../etc/x", "004-___etc_x.syx"},
      {5, 5, "a\\b:c`d", "005-a_b_c_d.syx"},
      {6, 9, "// ** //", "006.syx"},
      {7, 9, "", "007.syx"},
      {12, 1500, "x", "0012-x.syx"},
      {1000, 1000, "x", "1000-x.syx"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tev::renderSplitFileName(c.position, c.count, c.programName), c.fileName);
}

TEST(Bank, StandardInputGivesWhatTheFileGives) {
  TempDir dir;
  const TestBank bank = makeBank();
  writeBankFiles(bank);
  const std::string bytes = asText(bank.bytes);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-n", "--all"}, {"-vn", "--all"}, {"--list"}, {"-n"}}) {
    const auto fromFile = runTev(with(args, {"bank.syx", "l.lnk"}));
    const auto fromInput = runTevWithInput(with(args, {"-", "l.lnk"}), bytes);
    EXPECT_EQ(fromInput.status, fromFile.status) << args.back();
    // --all's headings name the file: "-" for standard input.
    std::string fromFileOut = fromFile.out;
    for (size_t at = 0; (at = fromFileOut.find(" of bank.syx\n", at)) != std::string::npos;)
      fromFileOut.replace(at, 13, " of -\n");
    EXPECT_EQ(fromInput.out, fromFileOut) << args.back();
  }
  // "-" after "--" names standard input too.
  EXPECT_EQ(runTevWithInput({"-n", "--all", "--", "-", "l.lnk"}, bytes).out,
            runTevWithInput({"-n", "--all", "-", "l.lnk"}, bytes).out);

  fs::create_directory("out");
  EXPECT_EQ(runTevWithInput({"--split", "out", "-"}, bytes).status, 0);
  EXPECT_EQ(readBytes("out/003-Chorus_Echo.syx"), asText(bank.programs[2]));

  // The link table first in a capture, read once from standard input for
  // both the dump and the link table.
  const std::string capture = tevtest::readText("l.lnk") + bytes;
  tevtest::writeText("capture.syx", capture);
  const auto twice = runTevWithInput({"-n", "--all", "-", "-"}, capture);
  EXPECT_EQ(twice.status, 0);
  EXPECT_EQ(twice.out, runTevWithInput({"-n", "--all", "-", "l.lnk"}, bytes).out);
}

TEST(Bank, ReadsUpTo16MiB) {
  TempDir dir;
  const TestBank bank = makeBank();
  ByteVec big = bank.bytes;
  big.resize(tev::kMaxBankBytes - bank.programs[0].size(), 0x00);
  append(big, bank.programs[0]);
  writeFile("big.syx", big);
  const auto r = runTev({"--list", "big.syx"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\n6  Shimmer Lead      F2           Pitch/Chorus/Delay  same as 1\n"),
            std::string::npos)
      << r.out;
}

// --all --json -----------------------------------------------------------------

// An entry of "programs" without the keys that tell its place in the file,
// as JSON text.
std::string withoutPlace(const rapidjson::Value& entry) {
  rapidjson::Document copy;
  copy.CopyFrom(entry, copy.GetAllocator());
  if (copy.IsObject()) {
    copy.EraseMember("position");
    copy.EraseMember("sameAs");
  }
  return jsonText(copy);
}

const ByteVec kRequest = {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};

TEST(BankJson, EveryProgramInFileOrderAsItsMessageAloneGivesIt) {
  TempDir dir;
  TestBank bank = makeBank();
  // Last, after a request, the F33 example without its closing 0xF7: a
  // truncated message that still holds all its data.
  ByteVec unclosed = bank.programs[1];
  ASSERT_EQ(unclosed.back(), 0xF7);
  unclosed.pop_back();
  append(bank.bytes, kRequest);
  append(bank.bytes, unclosed);
  bank.programs.push_back(unclosed);
  writeBankFiles(bank);
  tevtest::writeText("bank.aut", "Jo\n");

  const auto r = runTev({"--all", "--json", "bank.syx", "l.lnk"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const rapidjson::Document document = parseJson(r.out);
  EXPECT_EQ(jsonText(document, "/dumpFile"), R"("bank.syx")");
  EXPECT_EQ(jsonText(document, "/linkFile"), R"("l.lnk")");
  // The comment facts are the file's, as --json gives them for its first program.
  const rapidjson::Document first = parseJson(runTev({"--json", "bank.syx", "l.lnk"}).out);
  EXPECT_EQ(jsonText(document, "/comments/author"), R"("Jo")");
  EXPECT_EQ(jsonText(document, "/comments"), jsonText(first, "/comments"));

  const struct {
    const char* name;
    bool truncated;
    const char* sameAs;  // JSON
  } expected[] = {
      {"Shimmer Lead", false, "null"}, {"Wide Stereo Echo", false, "null"},
      {"Chorus Echo", false, "null"},  {"Shimmer Lead", false, "1"},
      {"Clean / Dry!", false, "null"}, {"Wide Stereo Echo", true, "null"},
  };
  const auto programs = jsonItems(document, "/programs");
  ASSERT_EQ(programs.Size(), std::size(expected));
  for (rapidjson::SizeType i = 0; i < programs.Size(); ++i) {
    SCOPED_TRACE(i + 1);
    const rapidjson::Value& entry = programs[i];
    EXPECT_EQ(jsonText(entry, "/position"), std::to_string(i + 1));
    EXPECT_EQ(tevtest::jsonString(entry, "/name"), expected[i].name);
    EXPECT_EQ(jsonText(entry, "/truncated"), expected[i].truncated ? "true" : "false");
    EXPECT_EQ(jsonText(entry, "/sameAs"), expected[i].sameAs);
    // The single mode on the message alone: the same entry, truncation
    // included, at position 1 with nothing before it.
    const auto single = runTev({"--json", "p" + std::to_string(i + 1) + ".syx", "l.lnk"});
    ASSERT_EQ(single.status, 0) << single.err;
    const rapidjson::Document singleDocument = parseJson(single.out);
    const rapidjson::Value& alone = jsonAt(singleDocument, "/programs/0");
    EXPECT_EQ(jsonText(alone, "/position"), "1");
    EXPECT_EQ(jsonText(alone, "/sameAs"), "null");
    EXPECT_EQ(withoutPlace(entry), withoutPlace(alone));
  }

  // -n leaves out the file's comment facts and nothing else.
  EXPECT_EQ(jsonText(parseJson(runTev({"-n", "--all", "--json", "bank.syx", "l.lnk"}).out)),
            tevtest::jsonTextWith(document, "comments", "null"));

  // -a writes the algorithm text file as --json does; -v, -p and -c change nothing.
  const auto saved = runTev({"-avpc", "--json", "--all", "bank.syx", "l.lnk"});
  EXPECT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(saved.out, r.out);
  const std::string text = tevtest::readText("U5.atx");
  fs::remove("U5.atx");
  runTev({"-a", "--json", "p3.syx", "l.lnk"});
  EXPECT_EQ(text, tevtest::readText("U5.atx"));
}

// Programs that cannot be converted stay in the document with the listing's
// messages in place of their modules; the run goes on and ends with status 1.
TEST(BankJson, ProgramsThatCannotBeConvertedKeepTheirPlace) {
  TempDir dir;
  DumpBuilder noAlgorithm;  // factory number 37: no such algorithm
  noAlgorithm.algorithm = 100;
  noAlgorithm.programName = tevtest::text("Nowhere");
  ByteVec cutShort = readExample("f33_dual.syx");
  cutShort.resize(100);
  const std::vector<ByteVec> programs = {
      readExample("f2_lead.syx"),
      {0xF0, 0, 0, 0, 0, 0x41, 0x42, 0xF7},  // U1 with no parameter words
      readExample("u5_chorus_echo.syx"),
      noAlgorithm.build(),
      cutShort,
  };
  ByteVec bytes;
  for (size_t i = 0; i < programs.size(); ++i) {
    append(bytes, kRequest);
    append(bytes, programs[i]);
    writeFile("p" + std::to_string(i + 1) + ".syx", programs[i]);
  }
  writeFile("bank.syx", bytes);
  writeFile("l.lnk", readExample("u5_chorus_echo.lnk"));

  // One line per failing program, naming its position and name.
  const std::string noMatch =
      "tev: ERROR: the program in program 2 of bank.syx does not match its algorithm.\n";
  const std::string unknownAlgorithm =
      "tev: ERROR: cannot determine the algorithm structure of program 4 (Nowhere) of bank.syx.\n";
  const std::string cut =
      "tev: ERROR: the program dump in program 5 (Wide Stereo Echo) of bank.syx is cut short; its "
      "values past the end are read as 0.\n";
  auto noLinks = [](const std::string& program) {
    return "tev: ERROR: cannot determine the algorithm structure of program " + program +
           " of bank.syx: cannot open algorithm link table file [none.lnk].\n";
  };
  const std::string unknown = R"j({"kind": "algorithmStructureUnknown",
      "message": "# ERROR: Cannot determine algorithm structure. "})j";
  const std::string unopened = tevtest::compactJson(R"j([{"kind": "linkTableCannotBeOpened",
      "message": "# ERROR: Cannot open algorithm link table file [none.lnk]"}, )j" + unknown + "]");
  const std::string unmatched = tevtest::compactJson(R"j([{"kind": "programDoesNotMatchAlgorithm",
      "message": "#\n# ERROR: This QMX Program does not match its algorithm.\n#"}])j");
  const std::string unknownAlone = tevtest::compactJson("[" + unknown + "]");
  const std::string converted;  // a converted program has no messages
  const struct {
    std::string link;
    std::vector<std::string> messages;  // per program, as JSON
    std::string err;
  } cases[] = {
      {"l.lnk",
       {converted, unmatched, converted, unknownAlone, converted},
       noMatch + unknownAlgorithm + cut},
      {"none.lnk",
       {converted, unopened, unopened, unknownAlone, converted},
       noLinks("2") + noLinks("3 (Chorus Echo)") + unknownAlgorithm + cut},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    const auto r = runTev({"-n", "--all", "--json", "bank.syx", c.link});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    const rapidjson::Document document = parseJson(r.out);
    const auto entries = jsonItems(document, "/programs");
    ASSERT_EQ(entries.Size(), programs.size());
    for (rapidjson::SizeType i = 0; i < programs.size(); ++i) {
      SCOPED_TRACE(i + 1);
      const rapidjson::Value& entry = entries[i];
      EXPECT_EQ(jsonText(entry, "/position"), std::to_string(i + 1));
      EXPECT_EQ(jsonText(entry, "/truncated"), i + 1 == programs.size() ? "true" : "false");
      const std::string single = "p" + std::to_string(i + 1) + ".syx";
      const bool hasMessages = entry.IsObject() && entry.HasMember("messages");
      if (c.messages[i].empty()) {
        const rapidjson::Document alone = parseJson(runTev({"--json", single, c.link}).out);
        EXPECT_EQ(withoutPlace(entry), withoutPlace(jsonAt(alone, "/programs/0")));
        continue;
      }
      // Not converted: the names and algorithm, and the messages as the
      // listing prints them.
      EXPECT_EQ(hasMessages ? jsonText(entry, "/messages") : "null", c.messages[i]);
      std::string listed;
      for (const rapidjson::Value& m : jsonItems(entry, "/messages"))
        listed += tevtest::jsonString(m, "/message") + "\n";
      EXPECT_EQ(listed, runTev({"-n", single, c.link}).out);
    }
  }

  const rapidjson::Document bankDocument = parseJson(runTev({"--all", "--json", "bank.syx"}).out);
  EXPECT_EQ(jsonText(bankDocument, "/programs/2"),
            tevtest::compactJson(R"j({"position": 3, "truncated": false, "sameAs": null,
      "name": "Chorus Echo",
      "algorithm": {"kind": "user", "number": 5, "name": "U5 (ChoDly)", "nameField": "ChoDly"},
      "quickKeyNames": "Chorus/Echo",
      "messages": [{"kind": "algorithmStructureUnknown",
                    "message": "# ERROR: Cannot determine algorithm structure. "}]})j"));
  EXPECT_EQ(jsonText(bankDocument, "/programs/3/name"), R"("Nowhere")");
  EXPECT_EQ(jsonText(bankDocument, "/programs/3/algorithm"), "null");
}

TEST(BankJson, FilesWithoutABankGiveWhatJsonGives) {
  TempDir dir;
  // Only other messages: nothing on standard output.
  ByteVec others = kRequest;
  append(others, readExample("u5_chorus_echo.lnk"));
  writeFile("others.syx", others);
  const auto none = runTev({"--all", "--json", "others.syx"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "# ERROR: This is not a valid QMX-7400 SYSEX Program Dump file \n");

  // One program, alone or after a short message: what --json writes.
  const ByteVec dump = readExample("f2_lead.syx");
  ByteVec afterRequest = kRequest;
  append(afterRequest, dump);
  ByteVec afterTenBytes = {0xF0, 0x00, 0x20, 0x33, 0x01, 0x10, 0x60, 0x00, 0x00, 0xF7};
  append(afterTenBytes, dump);
  ByteVec unclosed = dump;
  unclosed.pop_back();
  for (const ByteVec& file : {dump, afterRequest, afterTenBytes, unclosed}) {
    writeFile("one.syx", file);
    const auto plain = runTev({"--json", "one.syx"});
    const auto all = runTev({"--all", "--json", "one.syx"});
    EXPECT_EQ(all.status, plain.status) << file.size();
    EXPECT_EQ(all.out, plain.out) << file.size();
  }

  // Standard input: the same document under the name "-".
  const TestBank bank = makeBank();
  writeBankFiles(bank);
  const rapidjson::Document fromFile =
      parseJson(runTev({"-n", "--all", "--json", "bank.syx", "l.lnk"}).out);
  EXPECT_EQ(jsonText(parseJson(runTevWithInput({"-n", "--all", "--json", "-", "l.lnk"},
                                               asText(bank.bytes)).out)),
            tevtest::jsonTextWith(fromFile, "dumpFile", R"("-")"));
}

TEST(Bank, CommandLine) {
  TempDir dir;
  writeFile("p.syx", readExample("f2_lead.syx"));
  const std::string usage = tev::renderUsage("tev");
  const struct {
    std::vector<std::string> args;
    std::string err;
    int status;
  } refused[] = {
      {{"p.syx", "--split"}, "tev: ERROR: --split needs the directory to write into, then the bank file.\n", 1},
      {{"--all", "--list", "p.syx"}, "tev: ERROR: --list cannot be combined with --all.\n", 1},
      {{"--split", "out", "--all", "p.syx"}, "tev: ERROR: --all cannot be combined with --split.\n", 1},
      {{"--dot", "--list", "p.syx"}, "tev: ERROR: --list cannot be combined with --dot.\n", 1},
      // --json goes with --all alone.
      {{"--list", "p.syx", "--json"}, "tev: ERROR: --json cannot be combined with --list.\n", 1},
      {{"--json", "--split", "out", "p.syx"}, "tev: ERROR: --split cannot be combined with --json.\n", 1},
      {{"--all", "--json", "--dot", "p.syx"}, "tev: ERROR: --dot cannot be combined with --all.\n", 1},
      // --diff has its own statuses.
      {{"--diff", "--all", "p.syx", "p.syx"}, "tev: ERROR: --all cannot be combined with --diff.\n", 2},
      // Two outputs of one program: neither would be what was asked for.
      {{"--json", "--dot", "p.syx"}, "tev: ERROR: --dot cannot be combined with --json.\n", 1},
      {{"--dot", "--json", "p.syx"}, "tev: ERROR: --json cannot be combined with --dot.\n", 1},
      {{"--diff", "--dot", "p.syx", "p.syx"}, "tev: ERROR: --dot cannot be combined with --diff.\n", 2},
      {{"--set", "name=x", "--diff", "p.syx", "p.syx"}, "tev: ERROR: --diff cannot be combined with --set.\n", 2},
      {{"--set", "name=x", "--json", "p.syx"}, "tev: ERROR: --json cannot be combined with --set.\n", 1},
      // --split's value is its directory: a bank file must follow.
      {{"--split", "p.syx"},
       "tev: ERROR: --split needs the directory to write into, then the bank file (--split "
       "<directory> <bank file>).\n",
       1},
      {{"p.syx", "--set"}, "tev: ERROR: --set needs an assignment (TARGET=VALUE).\n", 1},
  };
  for (const auto& c : refused) {
    const auto r = runTev(c.args);
    EXPECT_EQ(r.status, c.status) << c.err;
    // An edit's standard output is a dump file: the usage is only pointed to.
    const bool isEdit = std::find(c.args.begin(), c.args.end(), "--set") != c.args.end();
    EXPECT_EQ(r.err, isEdit ? c.err + tev::renderUsagePointer("tev") : c.err);
    EXPECT_EQ(r.out, isEdit ? "" : usage);
  }
  // The value of --split is the directory whatever it looks like; a mode
  // given twice is the same mode.
  fs::create_directory("--help");
  EXPECT_EQ(runTev({"--split", "--help", "p.syx"}).out, "--help/001-Shimmer_Lead.syx\n");
  EXPECT_EQ(runTev({"--list", "--list", "p.syx"}).status, 0);
}

// A bank is visited one message at a time: a million messages, none a
// program dump, cost every bank mode no more than the file's own bytes (a
// record of each message would take 32 MiB here).
TEST(Bank, MemoryDoesNotGrowWithTheMessages) {
  TempDir dir;
  constexpr size_t kSize = 1024 * 1024;
  ByteVec lone(kSize, 0xF0);
  ByteVec pairs;
  while (pairs.size() < kSize) append(pairs, {0xF0, 0xF7});
  writeFile("lone.syx", lone);
  writeFile("pairs.syx", pairs);
  fs::create_directory("out");
  for (const char* file : {"lone.syx", "pairs.syx"}) {
    for (const std::vector<std::string>& mode : {std::vector<std::string>{"--list"},
                                                  {"--all", "-n"},
                                                  {"--all", "--json", "-n"},
                                                  {"--split", "out"}}) {
      SCOPED_TRACE(std::string(file) + " " + mode[0]);
      tevtest::RunResult r;
      const long peak = allocations::peakDuring([&] { r = runTev(with(mode, {file})); });
      EXPECT_EQ(r.status, 1);
      EXPECT_LT(peak, static_cast<long>(kSize + kSize / 2));
    }
  }
  EXPECT_TRUE(fs::is_empty("out"));
}

// Editing a bank keeps one program at a time besides the file: the peak of a
// bank four times as long is the same, the output streamed to its file.
TEST(Bank, EditingMemoryDoesNotGrowWithThePrograms) {
  const ByteVec program = readExample("f2_lead.syx");
  const std::vector<tev::Assignment> assignments = {{"Dly2 Delay=0.500", "--set"}, {"name=Edited", "--set"}};
  auto peakOfEditing = [&](size_t programs, bool isEveryProgram) {
    ByteVec bytes;
    for (size_t i = 0; i < programs; ++i) append(bytes, program);
    tev::Bank bank;
    tev::readBank(tev::Bytes(bytes.data(), bytes.size()), bank);
    std::FILE* devNull = std::fopen("/dev/null", "w");
    tev::Sink out(devNull), err;
    tev::RunLinkTable linkTable;
    const std::string tool = "tev", file = "bank.syx";
    const tev::BankEdit edit{tool, file, assignments, {isEveryProgram ? 0 : programs, isEveryProgram}, {}};
    int status = -1;
    const long peak = allocations::peakDuring([&] {
      status = tev::writeEditedBank(bank, edit, linkTable, out, err);
      out.flush();
    });
    std::fclose(devNull);
    EXPECT_EQ(status, 0) << err.text();
    return peak;
  };
  for (const bool isEveryProgram : {true, false}) {
    SCOPED_TRACE(isEveryProgram);
    const long few = peakOfEditing(500, isEveryProgram);
    const long many = peakOfEditing(2000, isEveryProgram);
    EXPECT_LT(many, few + 16 * 1024) << few;
    // 2000 programs of 266 bytes: a copy of the file would be 532,000.
    EXPECT_LT(many, 256 * 1024);
  }
}

}  // namespace
