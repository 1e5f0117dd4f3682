// Bounded reads of regular files, and files written whole under a temporary
// name and renamed into place.
#include "file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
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
      {"a stale temporary file", [] { writeText(".out.part", "stale\n"); },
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
  EXPECT_EQ(first, "sub/.a.syx.part");
  EXPECT_EQ(second, "sub/.a.syx.part1");
  EXPECT_TRUE(moveTemporaryIntoPlace(first, "sub/a.syx", Replacing::kNothing));
  EXPECT_FALSE(moveTemporaryIntoPlace(second, "sub/a.syx", Replacing::kNothing));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(readText("sub/a.syx"), "one");
  EXPECT_EQ(readText(second), "two") << "kept for the caller to remove";
  EXPECT_EQ(writeTemporaryFileBeside("missing/a.syx", "x"), "");
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
}  // namespace tev
