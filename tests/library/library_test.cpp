// The program library on a real SQLite file in a temporary folder: import,
// find, lib:N, export, a killed import, refused files.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "bank_reader.h"
#include "find_terms.h"
#include "library_modes.h"
#include "library_store.h"
#include "program_edit.h"
#include "test_support.h"
#include "value_entry.h"

namespace {

using tevtest::RunResult;
using tevtest::TempDir;

std::string readExample(const std::string& name) {
  return tevtest::readText(std::string(TEV_SOURCE_DIR) + "/examples/" + name);
}

// tev in-process with the library, as the tev executable runs.
RunResult runWithLibrary(std::vector<std::string> args) {
  // The program name goes in front so that run receives the same argument layout as the tev
  // executable, with the options starting at argv[1].
  args.insert(args.begin(), "tev");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  // argv ends with a null pointer, as main's does; its pointers point into args, which lives until
  // run returns.
  argv.push_back(nullptr);
  tev::Sink out, err;
  // Each call builds its own SqliteLibraryAccess, so every run in a test gets a new one, and the
  // out and err sinks are read back only after run returns.
  tev::SqliteLibraryAccess library;
  RunResult r;
  r.status = tev::run(static_cast<int>(args.size()), argv.data(), stdin, out, err, nullptr, &library);
  r.out = out.text();
  r.err = err.text();
  return r;
}

RunResult inLibrary(const std::string& library, std::vector<std::string> args) {
  // The --library option and its path go before the caller's arguments, so every mode in these
  // tests works on the named file.
  args.insert(args.begin(), {"--library", library});
  return runWithLibrary(std::move(args));
}

// The first column of --find's lines: the programs' numbers.
std::vector<std::string> numbersOf(const std::string& lines) {
  std::vector<std::string> numbers;
  std::istringstream in(lines);
  // Lines starting with '#' are headings and are skipped. The number is the text before the first
  // space, or the whole line when it has no space, since find then returns npos and substr takes
  // everything.
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') numbers.push_back(line.substr(0, line.find(' ')));
  return numbers;
}

int64_t countRows(const std::string& library, const std::string& sql) {
  sqlite3* db = nullptr;
  // The file is opened read-only, so counting never changes it. No step is checked: when the query
  // yields no row, the result is -1.
  sqlite3_open_v2(library.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr);
  const int64_t n = sqlite3_step(q) == SQLITE_ROW ? sqlite3_column_int64(q, 0) : -1;
  sqlite3_finalize(q);
  sqlite3_close(db);
  return n;
}

std::string integrityOf(const std::string& library) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(library.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &q, nullptr);
  // Only the first row of integrity_check is read; it is "ok" for a sound file, and the text is
  // empty when no row comes back.
  std::string result = sqlite3_step(q) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(q, 0)) : "";
  sqlite3_finalize(q);
  sqlite3_close(db);
  return result;
}

// Every table's rows, to tell that a run changed nothing.
std::string contentsOf(const std::string& library) {
  std::string counts;
  // The result reads like "program=3 file=2 ..." for each table in turn. Equal strings mean equal
  // row counts in every table, not equal row contents.
  for (const char* table : {"program", "file", "source", "setting", "parameter", "link_table", "tag"})
    counts += std::string(table) + "=" + std::to_string(countRows(library, std::string("SELECT count(*) FROM ") + table)) + " ";
  return counts;
}

// The example F2 with its delay set to `milliseconds`, as the device writes
// a time: tenths of a second, then the rest.
std::string f2WithDelay(const std::string& f2, int milliseconds) {
  // The dump is loaded with an empty link table, only to find where the delay parameter's value
  // sits in the bytes.
  tev::RunLinkTable none;
  const tev::Bytes bytes(reinterpret_cast<const uint8_t*>(f2.data()), f2.size());
  const tev::LoadedProgram loaded = tev::loadProgram(bytes, none);
  // The loop takes the first parameter that is not a placeholder and whose assignment target
  // renders exactly as "Dly2 Delay".
  for (size_t i = 0; i < loaded.program.parameters.size(); ++i) {
    if (loaded.program.parameters[i].isPlaceholder() ||
        tev::renderAssignmentTarget(loaded.program, *loaded.texts, i) != "Dly2 Delay")
      continue;
    std::vector<uint8_t> dump(f2.begin(), f2.end());
    tev::RawWords raw;
    raw.count = 2;
    // Example: 425 ms gives the words {4, 25} (425 / 100 and 425 % 100), and 1 ms gives {0, 1}.
    raw.words = {static_cast<unsigned>(milliseconds / 100), static_cast<unsigned>(milliseconds % 100)};
    // The words are written into a copy of the dump at the parameter's valueAt offset. The
    // caller's f2 string stays as it was.
    EXPECT_TRUE(tev::writeRawWords(dump, loaded.program.parameters[i].valueAt, raw));
    return std::string(dump.begin(), dump.end());
  }
  // Without such a parameter the test fails here and the dump is returned unchanged.
  ADD_FAILURE() << "no Dly2 Delay in the example";
  return f2;
}

// The delay a verbose listing shows for Dly2, in milliseconds; -1 without one.
int listedDelay(const std::string& listing) {
  std::istringstream in(listing);
  bool inDelayModule = false;
  for (std::string line; std::getline(in, line);) {
    // A line that does not start with a space opens a module block. rfind with position 0 is a
    // starts-with test, so only the block headed "Dly2 (" counts.
    if (!line.empty() && line[0] != ' ') inDelayModule = line.rfind("Dly2 (", 0) == 0;
    const size_t title = line.find("# Delay");
    // "# Delay" is seven characters and must end the line, so a title that only starts with it is
    // passed over.
    if (!inDelayModule || title == std::string::npos || line.size() != title + 7) continue;
    const std::string value = line.substr(0, line.find(','));
    // The text before the first comma is read as seconds and rounded to milliseconds, for example
    // "0.425" becomes 425.
    return static_cast<int>(std::lround(std::stod(value) * 1000));
  }
  return -1;
}

// The owner's folder: single dumps, a bank of 2,000 programs, a copy, a
// renamed copy, a changed copy, a file cut short, a verbose listing and a
// JSON document.
struct Collection {
  std::string f2 = readExample("f2_lead.syx");
  std::string renamed, changed;

  explicit Collection(const std::string& root) {
    namespace fs = std::filesystem;
    // Files are placed in nested folders (backups/2019, mail) so that the import must walk below
    // the root.
    fs::create_directories(root + "/backups/2019");
    fs::create_directories(root + "/mail");
    tevtest::writeText(root + "/f2_lead.syx", f2);
    tevtest::writeText(root + "/f33_dual.syx", readExample("f33_dual.syx"));
    tevtest::writeText(root + "/u5_chorus_echo.syx", readExample("u5_chorus_echo.syx"));
    tevtest::writeText(root + "/u5_chorus_echo.lnk", readExample("u5_chorus_echo.lnk"));
    std::string bank;
    // Bank program i has a delay of 3i+1 ms, so the delays are 1, 4, ..., 5998. From i = 133 on
    // the delay is at least 400 ms, which makes 1867 of the 2000.
    for (int i = 0; i < 2000; ++i) bank += f2WithDelay(f2, 3 * i + 1);
    tevtest::writeText(root + "/backups/2019/all.syx", bank);
    // This file has the same bytes as f2_lead.syx, so it counts as a second copy of that program.
    tevtest::writeText(root + "/backups/copy.syx", f2);
    // Both variants are the dump bytes that tev --set prints. The first changes only the name; the
    // second changes only the delay.
    renamed = tevtest::runTev({"--set", "name=Night Lead", root + "/f2_lead.syx"}).out;
    changed = tevtest::runTev({"--set", "Dly2 Delay=0.500", root + "/f2_lead.syx"}).out;
    tevtest::writeText(root + "/mail/night.syx", renamed);
    tevtest::writeText(root + "/mail/changed.syx", changed);
    // The first half of the dump is written; the import reports it as cut short and skips it.
    tevtest::writeText(root + "/mail/cut.syx", f2.substr(0, f2.size() / 2));
    tevtest::writeText(root + "/mail/chorus.lnk", readExample("u5_chorus_echo.lnk"));
    // The verbose listing of the user-algorithm program is stored as lead.tev; importing it yields
    // the U5 program again.
    tevtest::writeText(root + "/mail/lead.tev", tevtest::runTev({"-v", root + "/u5_chorus_echo.syx",
                                                                  root + "/u5_chorus_echo.lnk"}).out);
    tevtest::writeText(root + "/mail/dual.json", tevtest::runTev({"--json", root + "/f33_dual.syx"}).out);
  }
};

class LibraryTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, so the temporary folder exists before root and
  // library are built from its path.
  TempDir dir;
  std::string root = (dir.path() / "collection").string();
  std::string library = (dir.path() / "library.sqlite").string();
};

TEST_F(LibraryTest, CollectorsDay) {
  Collection collection(root);
  const RunResult imported = inLibrary(library, {"--import", root});
  // Status 1 comes from the one skipped file, even though everything else was imported.
  EXPECT_EQ(imported.status, 1);
  EXPECT_NE(imported.err.find("mail/cut.syx is cut short; it is skipped."), std::string::npos) << imported.err;
  // Exactly one error line: the cut-short message is the only complaint.
  EXPECT_EQ(std::count(imported.err.begin(), imported.err.end(), '\n'), 1) << imported.err;
  // Twelve files are written. The 2008 programs are 2000 from the bank, plus one each from
  // f2_lead, f33_dual, u5, copy, night, changed, lead.tev and dual.json; the link tables and the
  // cut file add none.
  EXPECT_NE(imported.out.find("12 files read, 2008 programs, "), std::string::npos) << imported.out;
  EXPECT_NE(imported.out.find(" 1 skipped"), std::string::npos) << imported.out;
  EXPECT_EQ(integrityOf(library), "ok");

  const RunResult all = inLibrary(library, {"--find", "name~"});
  EXPECT_EQ(all.status, 0);
  // An empty name~ text matches every name, so this lists the whole library, including all the
  // bank programs.
  EXPECT_GE(numbersOf(all.out).size(), 2000u);

  // The example's program as its file lists it.
  const std::vector<std::string> f2 = numbersOf(inLibrary(library, {"--find", "from~f2_lead.syx"}).out);
  // The expected number is the only program that lists f2_lead.syx among its sources.
  ASSERT_EQ(f2.size(), 1u);
  EXPECT_EQ(inLibrary(library, {"-n", "lib:" + f2[0]}).out, tevtest::runTev({"-n", root + "/f2_lead.syx"}).out);
  EXPECT_EQ(inLibrary(library, {"--json", "-n", "lib:" + f2[0]}).status, 0);
  // A user algorithm's program comes with the link table it was found with.
  const std::vector<std::string> u5 = numbersOf(inLibrary(library, {"--find", "from~u5_chorus_echo.syx"}).out);
  ASSERT_EQ(u5.size(), 1u);
  // The user-algorithm program is listed together with its stored link table, the same as naming
  // both files by hand.
  EXPECT_EQ(inLibrary(library, {"-n", "lib:" + u5[0]}).out,
            tevtest::runTev({"-n", root + "/u5_chorus_echo.syx", root + "/u5_chorus_echo.lnk"}).out);

  // The copy is counted, the renamed copy is the same sound, the changed one is not.
  const RunResult copies = inLibrary(library, {"--find", "copies>1", "--find", "algorithm=F2"});
  EXPECT_EQ(numbersOf(copies.out), f2);
  const RunResult sound = inLibrary(library, {"--find", "sound=" + f2[0], "--json"});
  // The renamed copy counts as the same sound, and its name shows in the JSON output.
  EXPECT_NE(sound.out.find("\"Night Lead\""), std::string::npos);
  // The result holds two programs: the original and the renamed copy.
  EXPECT_EQ(numbersOf(inLibrary(library, {"--find", "sound=" + f2[0]}).out).size(), 2u);
  const RunResult near = inLibrary(library, {"--find", "near=" + f2[0], "--find", "name=Shimmer Lead"});
  EXPECT_GE(numbersOf(near.out).size(), 2u);  // the changed copy and bank programs one value apart

  // A parameter compared in its own order matches what the listing shows.
  const RunResult longDelays = inLibrary(library, {"--find", "Dly2 Delay>=0.400"});
  ASSERT_EQ(longDelays.status, 0) << longDelays.err;
  const std::vector<std::string> found = numbersOf(longDelays.out);
  const std::set<std::string> foundSet(found.begin(), found.end());
  size_t shown = 0;
  // Every program is listed verbosely. Those without a Dly2 delay give -1 and count as not long.
  for (const std::string& n : numbersOf(all.out)) {
    const int delay = listedDelay(inLibrary(library, {"-v", "-n", "lib:" + n}).out);
    const bool isLong = delay >= 400;
    shown += isLong;
    EXPECT_EQ(foundSet.count(n) == 1, isLong) << "lib:" << n << " shows " << delay;
  }
  EXPECT_EQ(found.size(), shown);
  // The bank alone accounts for 1867 programs of 400 ms or more.
  EXPECT_GT(shown, 1000u);

  // The document's program, by its algorithm; the listing's by its name.
  const RunResult f33 = inLibrary(library, {"--find", "algorithm=F33", "--json"});
  EXPECT_NE(f33.out.find("dual.json"), std::string::npos) << f33.out;
  EXPECT_NE(inLibrary(library, {"--find", "from~lead.tev"}).out.find("Chorus Echo"), std::string::npos);

  // --export: one bank of every program found, in number order.
  const RunResult exported = inLibrary(library, {"--find", "Dly2 Delay>=0.400", "--export"});
  ASSERT_EQ(exported.status, 0) << exported.err;
  tev::Bank bank;
  tev::readBank(tev::Bytes(reinterpret_cast<const uint8_t*>(exported.out.data()), exported.out.size()), bank);
  EXPECT_EQ(tev::countBankMessages(bank).programs, found.size());

  // Tags.
  EXPECT_EQ(inLibrary(library, {"--find", "copies>1", "--tag", "keep"}).status, 0);
  EXPECT_EQ(numbersOf(inLibrary(library, {"--find", "tag=keep"}).out).size(),
            numbersOf(inLibrary(library, {"--find", "copies>1"}).out).size());
  inLibrary(library, {"--find", "name~", "--untag", "keep"});
  EXPECT_TRUE(numbersOf(inLibrary(library, {"--find", "tag=keep"}).out).empty());

  // A second import adds nothing.
  const std::string before = contentsOf(library);
  const RunResult again = inLibrary(library, {"--import", root});
  EXPECT_EQ(contentsOf(library), before);
  EXPECT_NE(again.out.find("0 new, 0 copies"), std::string::npos) << again.out;
}

TEST_F(LibraryTest, LibraryProgramsWhereFilesGo) {
  std::filesystem::create_directories(root);
  const std::string f2 = readExample("f2_lead.syx");
  tevtest::writeText(root + "/a.syx", f2);
  tevtest::writeText(root + "/b.syx", f2WithDelay(f2, 500));
  ASSERT_EQ(inLibrary(library, {"--import", root}).status, 0);
  // lib:1 and lib:2 differ only in their delay, so --diff exits with status 1 and shows the value
  // 0.425.
  const RunResult diff = inLibrary(library, {"--diff", "lib:1", "lib:2"});
  EXPECT_EQ(diff.status, 1);
  EXPECT_NE(diff.out.find("0.425"), std::string::npos) << diff.out;
  const RunResult edited = inLibrary(library, {"--set", "Dly2 Delay=0.500", "lib:1"});
  EXPECT_EQ(edited.status, 0) << edited.err;
  // Editing a library program prints the whole dump, byte for byte what f2WithDelay builds for 500
  // ms.
  EXPECT_EQ(edited.out, f2WithDelay(f2, 500));
  const RunResult missing = inLibrary(library, {"-n", "lib:99"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("holds no program lib:99"), std::string::npos) << missing.err;
}

TEST_F(LibraryTest, MidiModesGetLibraryProgramsAsMemoryFiles) {
  std::filesystem::create_directories(root);
  const std::string u5 = readExample("u5_chorus_echo.syx");
  tevtest::writeText(root + "/u5.syx", u5);
  tevtest::writeText(root + "/u5.lnk", readExample("u5_chorus_echo.lnk"));
  ASSERT_EQ(inLibrary(library, {"--import", root}).status, 0);
  // A listing named alone finds its link table beside it.
  tevtest::writeText(root + "/u5.tev", tevtest::runTev({"-v", root + "/u5.syx", root + "/u5.lnk"}).out);
  const RunResult listing = inLibrary(library, {"--import", root + "/u5.tev"});
  EXPECT_EQ(listing.status, 0) << listing.err;
  std::vector<std::string> args = {"tev", "--library", library, "--send", "2", "lib:1"};
  // The arguments are rewritten in place, and success is an empty optional. lib:1 becomes a dump
  // file path followed by a link table path, which takes the vector from 6 to 7 entries.
  EXPECT_FALSE(tev::passLibraryProgramsOn(args));
  ASSERT_EQ(args.size(), 7u);  // the link table after the dump
  EXPECT_EQ(args[4], "2");
  EXPECT_EQ(tevtest::readText(args[5]), u5);
  EXPECT_EQ(tevtest::readText(args[6]), readExample("u5_chorus_echo.lnk"));
  std::vector<std::string> missing = {"tev", "--library", library, "--send", "2", "lib:7"};
  // On failure the vector is left to the caller and a message comes back instead.
  const std::optional<std::string> message = tev::passLibraryProgramsOn(missing);
  ASSERT_TRUE(message);
  EXPECT_NE(message->find("holds no program lib:7"), std::string::npos);
}

TEST_F(LibraryTest, FilesThatAreNotLibrariesAreRefusedAndLeftAsTheyAre) {
  std::filesystem::create_directories(root);
  tevtest::writeText(root + "/a.syx", readExample("f2_lead.syx"));
  ASSERT_EQ(inLibrary(library, {"--import", root}).status, 0);
  // These bytes of a valid library are halved below to make the cut-short case.
  const std::string good = tevtest::readText(library);
  // A library cut short, a file of other bytes, another program's SQLite
  // file, a library of a newer version.
  const std::string other = (dir.path() / "other.sqlite").string();
  {
    // This is a SQLite file with one unrelated table and nothing of the library's schema.
    sqlite3* db = nullptr;
    sqlite3_open(other.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE notes(text)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  const std::string newer = (dir.path() / "newer.sqlite").string();
  std::filesystem::copy_file(library, newer);
  {
    sqlite3* db = nullptr;
    sqlite3_open(newer.c_str(), &db);
    // user_version is set to 99 in a copy of a valid library; this tev expects version 1.
    sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  const std::string cut = (dir.path() / "cut.sqlite").string();
  tevtest::writeText(cut, good.substr(0, good.size() / 2));
  const std::string text = (dir.path() / "notes.txt").string();
  tevtest::writeText(text, "my notes\n");
  // Each bad file is run with --import, --find and lib:N. Every run must fail with exactly one
  // error line and no output, and the file's bytes must not change.
  const struct {
    std::string file;
    std::string message;
  } cases[] = {
      {cut, "damaged"},
      {text, "is not a TEV program library; it is left as it is."},
      {other, "is not a TEV program library; it is left as it is."},
      {newer, "is of version 99, newer than this tev's 1"},
  };
  for (const auto& c : cases) {
    const std::string before = tevtest::readText(c.file);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--import", root}, {"--find", "name~"}, {"-n", "lib:1"}}) {
      const RunResult r = inLibrary(c.file, args);
      EXPECT_EQ(r.status, 1) << c.file;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_TRUE(r.out.empty());
    }
    EXPECT_EQ(tevtest::readText(c.file), before) << c.file;
  }
  // Exactly one table is left in the other program's file, so no tables were added to it.
  EXPECT_EQ(countRows(other, "SELECT count(*) FROM sqlite_master"), 1);
}

TEST_F(LibraryTest, ImportKilledLeavesASoundLibraryThatARerunCompletes) {
  Collection collection(root);
  // The cut-short file is met first: its message says the import is under
  // way, and the kill follows at once, wherever the import then is.
  tevtest::writeText(root + "/0_cut.syx", collection.f2.substr(0, 100));
  // The child's stderr goes into the pipe and its stdout to /dev/null, so the parent sees only
  // error lines.
  int errors[2];
  ASSERT_EQ(pipe(errors), 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(errors[1], 2);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    execl(TEV_BINARY, TEV_BINARY, "--library", library.c_str(), "--import", root.c_str(), nullptr);
    // _exit is reached only if execl fails. It ends the child without running the parent's atexit
    // handlers or flushing its stdio buffers.
    _exit(127);
  }
  close(errors[1]);
  char c = 0;
  // The parent blocks until the first newline, which ends the cut-short message, or until end of
  // file.
  while (read(errors[0], &c, 1) == 1 && c != '\n') {
  }
  // SIGKILL cannot be caught, so tev gets no chance to finish or tidy up; the library must still
  // pass its integrity check.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(errors[0]);
  EXPECT_EQ(integrityOf(library), "ok");
  const RunResult rerun = inLibrary(library, {"--import", root});
  // The rerun still meets the cut files, so its status is 1, but it must complete the interrupted
  // import.
  EXPECT_EQ(rerun.status, 1);
  EXPECT_EQ(integrityOf(library), "ok");
  // As a run that was never stopped leaves it.
  const std::string whole = (dir.path() / "whole.sqlite").string();
  inLibrary(whole, {"--import", root});
  EXPECT_EQ(contentsOf(library), contentsOf(whole));
}

TEST_F(LibraryTest, WithoutLibraryOptionTheEnvironmentNamesIt) {
  std::filesystem::create_directories(root);
  tevtest::writeText(root + "/a.syx", readExample("f2_lead.syx"));
  int status = 0;
  // Without --library, the path is taken from TEV_LIBRARY in the environment.
  tevtest::shellOutput("TEV_LIBRARY='" + library + "' " + TEV_BINARY + " --import '" + root + "' 2>&1", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(countRows(library, "SELECT count(*) FROM program"), 1);
  // Without TEV_LIBRARY: the data folder's, made for the owner alone.
  const std::string data = (dir.path() / "data").string();
  // env -u removes TEV_LIBRARY, so the library is made under XDG_DATA_HOME at tev/library.sqlite.
  tevtest::shellOutput("env -u TEV_LIBRARY XDG_DATA_HOME='" + data + "' " + TEV_BINARY + " --import '" + root +
                           "' >/dev/null 2>&1",
                       &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(countRows(data + "/tev/library.sqlite", "SELECT count(*) FROM program"), 1);
  // The tev folder's permission bits must be exactly rwx for the owner and nothing for group or
  // others.
  EXPECT_EQ(std::filesystem::status(data + "/tev").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

TEST(FindTerms, ReadOrRefused) {
  // In the taken cases, the names of fields and algorithms match without regard to case, and the
  // algorithm is kept in capitals ("u5" gives "U5"). Module and title are trimmed, but the text
  // keeps its leading space (" 20ms"), and a missing title stays empty.
  const struct {
    const char* term;
    bool isTaken;
    tev::FindField field;
    tev::Comparison comparison;
    const char* module;
    const char* title;
    const char* text;
  } cases[] = {
      {"name~", true, tev::FindField::kNameContains, tev::Comparison::kEqual, "", "", ""},
      {"NAME=Lead", true, tev::FindField::kNameIs, tev::Comparison::kEqual, "", "", "Lead"},
      {"algorithm=u5", true, tev::FindField::kAlgorithm, tev::Comparison::kEqual, "", "", "U5"},
      {"Dly2 Delay>=0.400", true, tev::FindField::kValue, tev::Comparison::kGreaterOrEqual, "Dly2", "Delay", "0.400"},
      {"Comp Ratio=4:1", true, tev::FindField::kValue, tev::Comparison::kEqual, "Comp", "Ratio", "4:1"},
      {" SGig  PreDly#2 != 20ms", true, tev::FindField::kValue, tev::Comparison::kNotEqual, "SGig", "PreDly#2", " 20ms"},
      {"MVol<-3dB", true, tev::FindField::kValue, tev::Comparison::kLess, "MVol", "", "-3dB"},
      {"copies>1", true, tev::FindField::kCopies, tev::Comparison::kGreater, "", "", "1"},
      {"from~2019/", true, tev::FindField::kFrom, tev::Comparison::kEqual, "", "", "2019/"},
      {"Delay", false, {}, {}, "", "", ""},
      {"name>A", false, {}, {}, "", "", ""},
      {"algorithm=F37", false, {}, {}, "", "", ""},
      {"algorithm=U0", false, {}, {}, "", "", ""},
      {"sound=x", false, {}, {}, "", "", ""},
      {"near=1234567890123456789", false, {}, {}, "", "", ""},
      {"has=", false, {}, {}, "", "", ""},
      {"Dly2 Delay~0.4", false, {}, {}, "", "", ""},
      {"=0.4", false, {}, {}, "", "", ""},
      {"Dly2 Delay!0.4", false, {}, {}, "", "", ""},
  };
  for (const auto& c : cases) {
    std::string why;
    const std::optional<tev::FindTerm> term = tev::parseFindTerm(c.term, why);
    // Stopping at the first case whose accepted-or-refused outcome is wrong prints that term
    // together with the reason given.
    ASSERT_EQ(term.has_value(), c.isTaken) << c.term << ": " << why;
    if (!term) {
      // Every refused term must come with a reason.
      EXPECT_FALSE(why.empty()) << c.term;
      continue;
    }
    EXPECT_EQ(term->field, c.field) << c.term;
    EXPECT_EQ(term->comparison, c.comparison) << c.term;
    EXPECT_EQ(term->module, c.module) << c.term;
    EXPECT_EQ(term->title, c.title) << c.term;
    EXPECT_EQ(term->text, c.text) << c.term;
  }
}

TEST_F(LibraryTest, BadTermsAndOptionsAreRefusedWithTheValidForms) {
  const RunResult bad = inLibrary(library, {"--find", "Delay"});
  EXPECT_EQ(bad.status, 1);
  // The refusal message lists the valid forms, starting with name~TEXT.
  EXPECT_NE(bad.err.find("the terms are name~TEXT"), std::string::npos) << bad.err;
  EXPECT_FALSE(std::filesystem::exists(library));  // refused before the library is opened
  // --export given a file name is refused, and so is --export combined with --json.
  EXPECT_EQ(inLibrary(library, {"--export", "x.syx"}).status, 1);
  EXPECT_EQ(inLibrary(library, {"--find", "name~", "--export", "--json"}).status, 1);
  // Without the library built in, its modes are refused.
  const RunResult without = tevtest::runTev({"--find", "name~"});
  EXPECT_EQ(without.status, 1);
  EXPECT_NE(without.err.find("not built into this program"), std::string::npos);
}

}  // namespace
