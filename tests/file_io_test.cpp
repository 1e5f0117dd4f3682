// Bounded reads of regular files, and files written whole under a temporary
// name and renamed into place.
#include "file_io.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

namespace tev {
namespace {

using tevtest::readText;
using tevtest::TempDir;
using tevtest::writeText;

namespace fs = std::filesystem;

// The names in the current directory, sorted.
std::vector<std::string> directoryNames() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Only regular files are read, symbolic links to them included; nothing
// else is waited on or read without end.
TEST(ReadRegularFile, ReadsRegularFilesOnlyUpToTheLimit) {
  TempDir dir;
  const std::string big(100000, 'b');
  writeText("text", "line one\nline two\n");
  writeText("empty", "");
  writeText("big", big);
  fs::create_symlink("text", "link");
  fs::create_symlink("/dev/zero", "zeros");
  fs::create_symlink("missing", "dangling");
  fs::create_directory("folder");
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  const struct {
    const char* path;
    size_t max;
    bool read;
    std::string text;
  } cases[] = {
      {"text", kMaxFileBytes, true, "line one\nline two\n"},
      {"text", 4, true, "line"},
      {"empty", kMaxFileBytes, true, ""},
      {"big", kMaxFileBytes, true, big.substr(0, kMaxFileBytes)},
      {"link", kMaxFileBytes, true, "line one\nline two\n"},
      {"zeros", kMaxFileBytes, false, ""},
      {"/dev/null", kMaxFileBytes, false, ""},
      {"fifo", kMaxFileBytes, false, ""},
      {"folder", kMaxFileBytes, false, ""},
      {"missing", kMaxFileBytes, false, ""},
      {"dangling", kMaxFileBytes, false, ""},
      {"", kMaxFileBytes, false, ""},
  };
  for (const auto& c : cases) {
    std::string out = "left over";
    EXPECT_EQ(readRegularFile(c.path, c.max, out), c.read) << c.path;
    EXPECT_EQ(out, c.text) << c.path;
  }
}

// What is at the path before the write, and which rules replace it.
TEST(WriteFileAtomically, ReplacesOnlyWhatTheRulesAllow) {
  const std::string sysex("\xF0\x00\x20\xF7", 4);
  struct Case {
    const char* what;
    std::function<void()> setup;  // makes what is at "out"
    Replacing replacing;
    bool written;
    int error;  // errno when refused
  };
  const auto text = [] { writeText("out", "old\n"); };
  const auto dump = [&] { writeText("out", sysex); };
  const auto link = [] {
    writeText("target", "old\n");
    fs::create_symlink("target", "out");
  };
  const Case cases[] = {
      {"nothing there", [] {}, Replacing::kNothing, true, 0},
      {"nothing there", [] {}, Replacing::kNonSysexFile, true, 0},
      {"a text file", text, Replacing::kNothing, false, EEXIST},
      {"a text file", text, Replacing::kRegularFile, true, 0},
      {"a text file", text, Replacing::kNonSysexFile, true, 0},
      {"an empty file", [] { writeText("out", ""); }, Replacing::kNonSysexFile, true, 0},
      {"a System Exclusive file", dump, Replacing::kRegularFile, true, 0},
      {"a System Exclusive file", dump, Replacing::kNonSysexFile, false, EEXIST},
      {"a symbolic link", link, Replacing::kRegularFile, false, ELOOP},
      {"a dangling symbolic link", [] { fs::create_symlink("nowhere", "out"); },
       Replacing::kRegularFile, false, ELOOP},
      {"a dangling symbolic link", [] { fs::create_symlink("nowhere", "out"); },
       Replacing::kNothing, false, EEXIST},
      {"a directory", [] { fs::create_directory("out"); }, Replacing::kRegularFile, false, EISDIR},
      {"a FIFO", [] { ASSERT_EQ(mkfifo("out", 0600), 0); }, Replacing::kNonSysexFile, false,
       EEXIST},
      // Left by runs that were killed: they never block a later one.
      {"stale temporary files",
       [] {
         writeText(".out.part", "stale\n");
         for (int i = 1; i < 100; ++i) writeText(".out.part" + std::to_string(i), "stale\n");
       },
       Replacing::kNonSysexFile, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + std::to_string(static_cast<int>(c.replacing)));
    TempDir dir;
    c.setup();
    const std::vector<std::string> before = directoryNames();
    const fs::file_status was = fs::symlink_status("out");
    const std::string old = fs::is_regular_file(was) ? readText("out") : "";
    errno = 0;
    EXPECT_EQ(writeFileAtomically("out", "new\n", c.replacing), c.written);
    if (c.written) {
      EXPECT_EQ(readText("out"), "new\n");
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("out")));
    } else {
      EXPECT_EQ(errno, c.error);
      EXPECT_EQ(fs::symlink_status("out").type(), was.type());
      if (fs::is_regular_file(was)) {
        EXPECT_EQ(readText("out"), old);
      }
    }
    if (fs::exists("target")) {
      EXPECT_EQ(readText("target"), "old\n");
    }
    if (fs::exists(".out.part")) {
      EXPECT_EQ(readText(".out.part"), "stale\n");
    }
    std::vector<std::string> after = directoryNames();
    std::vector<std::string> expected = before;
    if (c.written && std::find(expected.begin(), expected.end(), "out") == expected.end()) {
      expected.push_back("out");
      std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(after, expected) << "no temporary file is left";
  }
}

// A file that could not be written in place is not replaced by a rename
// either; and where nothing can be created, nothing is left.
TEST(WriteFileAtomically, UnwritableFileOrDirectory) {
  TempDir dir;
  writeText("out", "old\n");
  chmod("out", 0444);
  if (access("out", W_OK) == 0) GTEST_SKIP() << "permissions do not bind here (running as root?)";
  EXPECT_FALSE(writeFileAtomically("out", "new\n", Replacing::kRegularFile));
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(readText("out"), "old\n");
  fs::create_directory("locked");
  chmod("locked", 0555);
  EXPECT_FALSE(writeFileAtomically("locked/out", "new\n", Replacing::kRegularFile));
  EXPECT_TRUE(fs::is_empty("locked"));
  EXPECT_EQ(directoryNames(), (std::vector<std::string>{"locked", "out"}));
}

// The two steps apart: temporary files beside the target, hidden, named so
// that none is taken twice, and a rename that refuses an existing name.
TEST(WriteFileAtomically, TemporaryFilesThenRenames) {
  TempDir dir;
  fs::create_directory("sub");
  const std::string first = writeTemporaryFileBeside("sub/a.syx", "one");
  const std::string second = writeTemporaryFileBeside("sub/a.syx", "two");
  for (const std::string& t : {first, second}) {
    EXPECT_EQ(t.rfind("sub/.a.syx.", 0), 0u) << t;
    EXPECT_EQ(t.substr(t.size() - 5), ".part") << t;
  }
  EXPECT_NE(first, second);
  EXPECT_TRUE(moveTemporaryIntoPlace(first, "sub/a.syx", Replacing::kNothing));
  EXPECT_FALSE(moveTemporaryIntoPlace(second, "sub/a.syx", Replacing::kNothing));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(readText("sub/a.syx"), "one");
  EXPECT_EQ(readText(second), "two") << "kept for the caller to remove";
  EXPECT_EQ(writeTemporaryFileBeside("missing/a.syx", "x"), "");
  EXPECT_EQ(errno, ENOENT);
}

// Two processes that write the same file over and over at once, as two runs
// of tev -a started together do: every write succeeds, the file always
// holds one of the two contents whole, and no temporary file is left.
TEST(WriteFileAtomically, TwoWritersOfOneFileBothSucceed) {
  TempDir dir;
  constexpr int kRounds = 300;
  const std::string contents[2] = {std::string(5000, 'a') + "\n", std::string(7000, 'b') + "\n"};
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    writers[w] = fork();
    ASSERT_GE(writers[w], 0);
    if (writers[w] == 0) {
      int failures = 0;
      for (int i = 0; i < kRounds; ++i)
        if (!writeFileAtomically("U5.atx", contents[w], Replacing::kNonSysexFile)) ++failures;
      _exit(failures > 0 ? 1 : 0);
    }
  }
  for (pid_t writer : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
  }
  const std::string last = readText("U5.atx");
  EXPECT_TRUE(last == contents[0] || last == contents[1]);
  EXPECT_EQ(directoryNames(), std::vector<std::string>{"U5.atx"});
}

// The disk side of FileTarget: a file of a run, and the files of --split
// written together, with their problems as values.
TEST(DiskFileTarget, WritesFilesTogetherOrNone) {
  TempDir dir;
  DiskFileTarget disk({});
  std::vector<std::string> written;
  auto record = [&written](const std::string& path) { written.push_back(path); };
  fs::create_directory("out");
  writeText("plain", "x");
  writeText("out/taken.syx", "mine");
  const std::vector<FileToWrite> two = {{"out/1.syx", "one"}, {"out/2.syx", "two"}};
  const std::vector<FileToWrite> blocked = {{"out/3.syx", "three"}, {"out/taken.syx", "new"}};
  const struct {
    const char* directory;
    std::vector<FileToWrite> files;
    ProblemKind kind;
    const char* fileName;
  } refused[] = {
      {"missing", two, ProblemKind::kDirectoryMissing, "missing"},
      {"plain", two, ProblemKind::kNotADirectory, "plain"},
      {"out", blocked, ProblemKind::kSplitFileExists, "out/taken.syx"},
  };
  for (const auto& c : refused) {
    const std::optional<Problem> problem = disk.writeFilesTogether(c.directory, c.files, record);
    ASSERT_TRUE(problem.has_value()) << c.directory;
    EXPECT_EQ(problem->kind, c.kind) << c.directory;
    EXPECT_EQ(problem->fileName, c.fileName) << c.directory;
  }
  EXPECT_TRUE(written.empty());
  EXPECT_FALSE(fs::exists("out/3.syx"));
  EXPECT_EQ(readText("out/taken.syx"), "mine");

  EXPECT_EQ(disk.writeFilesTogether("out", two, record), std::nullopt);
  EXPECT_EQ(written, (std::vector<std::string>{"out/1.syx", "out/2.syx"}));
  EXPECT_EQ(readText("out/2.syx"), "two");
  EXPECT_EQ(std::distance(fs::directory_iterator("out"), fs::directory_iterator()), 3)
      << "no temporary file is left";

  // One file: refused by its rule, the failure's kind with the reason.
  const std::optional<Problem> refusal = disk.writeFile(
      {"out/1.syx", "again"}, Replacing::kNothing, ProblemKind::kAlgorithmTextFileUnwritable);
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->kind, ProblemKind::kAlgorithmTextFileUnwritable);
  EXPECT_EQ(refusal->fileName, "out/1.syx");
  EXPECT_EQ(refusal->systemError, EEXIST);
  EXPECT_EQ(disk.writeFile({"out/1.syx", "again"}, Replacing::kRegularFile,
                           ProblemKind::kAlgorithmTextFileUnwritable),
            std::nullopt);
  EXPECT_EQ(readText("out/1.syx"), "again");
}

// --split writes in a folder of its own inside the directory and moves the
// files out at the end: two runs into one directory never mix, a run that
// cannot move every file moves none, and the folder of a killed run is
// removed by the next one.
TEST(DiskFileTarget, FilesTogetherGoThroughAFolderOfTheRun) {
  TempDir dir;
  DiskFileTarget disk({});
  const auto nothing = [](const std::string&) {};
  fs::create_directory("out");
  std::vector<std::string> names;
  std::vector<std::string> contents;
  for (int i = 0; i < 400; ++i) {
    names.push_back("out/" + std::to_string(1000 + i) + ".syx");
    contents.push_back(std::string(300, static_cast<char>('a' + i % 26)));
  }
  const auto planOf = [&](size_t count) {
    std::vector<FileToWrite> plan;
    for (size_t i = 0; i < count; ++i) plan.push_back({names[i], contents[i]});
    return plan;
  };
  const auto entriesOf = [](const std::string& directory) {
    std::vector<std::string> entries;
    for (const auto& e : fs::directory_iterator(directory)) entries.push_back(e.path().filename().string());
    std::sort(entries.begin(), entries.end());
    return entries;
  };

  // Two runs at once with the same names: one writes all, the other none.
  pid_t runs[2];
  for (pid_t& run : runs) {
    run = fork();
    ASSERT_GE(run, 0);
    if (run == 0) {
      const std::optional<Problem> problem = disk.writeFilesTogether("out", planOf(400), nothing);
      _exit(!problem ? 0 : problem->kind == ProblemKind::kSplitFileExists ? 1 : 2);
    }
  }
  int statuses[2] = {};
  for (int i = 0; i < 2; ++i) {
    int status = 0;
    ASSERT_EQ(waitpid(runs[i], &status, 0), runs[i]);
    ASSERT_TRUE(WIFEXITED(status));
    statuses[i] = WEXITSTATUS(status);
  }
  std::sort(std::begin(statuses), std::end(statuses));
  EXPECT_EQ(statuses[0], 0);
  EXPECT_EQ(statuses[1], 1) << "the other run finds the first one's files and writes nothing";
  EXPECT_EQ(entriesOf("out").size(), 400u) << "nothing hidden is left";
  for (size_t i = 0; i < 400; ++i) ASSERT_EQ(readText(names[i]), contents[i]);

  // A file that cannot be moved (its directory is not there): the ones moved
  // before it go back.
  fs::remove_all("out");
  fs::create_directory("out");
  std::vector<FileToWrite> blocked = planOf(3);
  blocked.push_back({"out/gone/x.syx", "x"});
  const std::optional<Problem> problem = disk.writeFilesTogether("out", blocked, nothing);
  ASSERT_TRUE(problem.has_value());
  EXPECT_EQ(problem->kind, ProblemKind::kSplitFileUnwritable);
  EXPECT_EQ(problem->fileName, "out/gone/x.syx");
  EXPECT_EQ(problem->systemError, ENOENT);
  EXPECT_TRUE(fs::is_empty("out"));

  // A run killed while it writes leaves its folder; the next run removes
  // it, and a folder of a run that is still alive stays.
  pid_t killed = fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    std::vector<FileToWrite> endless;
    const std::string big(1 << 12, 'z');
    for (int i = 0; i < 20000; ++i) endless.push_back({"out/" + std::to_string(i) + ".syx", big});
    disk.writeFilesTogether("out", endless, nothing);
    _exit(0);
  }
  // Its folder, once a file is in it, is the signal.
  const auto hasFolderWithFiles = [&] {
    for (const auto& e : fs::directory_iterator("out"))
      if (e.is_directory() && !fs::is_empty(e.path())) return true;
    return false;
  };
  while (!hasFolderWithFiles()) {
    ASSERT_EQ(waitpid(killed, nullptr, WNOHANG), 0) << "the run ended early";
    usleep(1000);
  }
  kill(killed, SIGKILL);
  ASSERT_EQ(waitpid(killed, nullptr, 0), killed);
  ASSERT_EQ(entriesOf("out").size(), 1u);
  const std::string live = "out/.tev-split-" + std::to_string(getpid()) + "-live00";
  fs::create_directory(live);
  writeText(live + "/mine.syx", "mine");
  EXPECT_EQ(disk.writeFilesTogether("out", planOf(2), nothing), std::nullopt);
  EXPECT_EQ(entriesOf("out"), (std::vector<std::string>{".tev-split-" + std::to_string(getpid()) + "-live00",
                                                         "1000.syx", "1001.syx"}));
  EXPECT_EQ(readText(live + "/mine.syx"), "mine");
}

TEST(FindInputThatIsOutput, SameDeviceAndInodeOnly) {
  TempDir dir;
  writeText("a.syx", "dump");
  writeText("b.syx", "other");
  ASSERT_EQ(symlink("a.syx", "link.syx"), 0);
  ASSERT_EQ(link("a.syx", "hard.syx"), 0);
  std::FILE* output = std::fopen("a.syx", "r+");
  std::FILE* input = std::fopen("a.syx", "r");
  std::FILE* other = std::fopen("b.syx", "r");
  ASSERT_TRUE(output && input && other);
  struct Case {
    std::vector<std::string> names;
    std::FILE* standardInput;
    std::optional<std::string> found;
  } cases[] = {
      {{"b.syx", "a.syx"}, other, "a.syx"},
      {{"link.syx"}, other, "link.syx"},  // through a link too
      {{"hard.syx"}, other, "hard.syx"},
      {{"./a.syx", "b.syx"}, other, "./a.syx"},
      {{"-"}, input, "-"},
      {{"-", "b.syx", "missing.syx", ""}, other, std::nullopt},
      {{"-"}, nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.front());
    const std::optional<InputAsOutput> found = findInputThatIsOutput(output, c.standardInput, c.names);
    EXPECT_EQ(found ? std::optional<std::string>(found->name) : std::nullopt, c.found);
    if (found) {
      EXPECT_FALSE(found->isEmpty);
    }
  }
  // An emptied file says so.
  std::FILE* emptied = std::fopen("b.syx", "w");
  const std::optional<InputAsOutput> found = findInputThatIsOutput(emptied, nullptr, {"b.syx"});
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->isEmpty);
  // Only a regular file is ever the same: a pipe, and a device that input
  // and output share (a terminal), are not.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::FILE* pipeOut = fdopen(fds[1], "w");
  std::FILE* pipeIn = fdopen(fds[0], "r");
  EXPECT_FALSE(findInputThatIsOutput(pipeOut, pipeIn, {"-"}));
  std::FILE* nullOut = std::fopen("/dev/null", "w");
  std::FILE* nullIn = std::fopen("/dev/null", "r");
  EXPECT_FALSE(findInputThatIsOutput(nullOut, nullIn, {"-", "/dev/null"}));
  EXPECT_FALSE(findInputThatIsOutput(nullptr, input, {"-"}));
  for (std::FILE* f : {output, input, other, emptied, pipeOut, pipeIn, nullOut, nullIn}) std::fclose(f);
}

}  // namespace
}  // namespace tev
