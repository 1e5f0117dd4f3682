// The golden listings: the complete output of the bundled examples and of
// hand-made dumps of the rich cases, in the option sets that matter and in
// every other output form (JSON, DOT, banks, differences), byte for byte.  tests/golden/cases.txt lists them; tests/golden/regenerate.sh
// rewrites the expected files and is never run by the test.
#include <gtest/gtest.h>

#include <sys/time.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

struct GoldenCase {
  std::string name;
  std::vector<std::string> files;  // relative to the source tree
  std::vector<std::string> args;
};

std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

std::vector<GoldenCase> readCases() {
  std::ifstream in(std::string(TEV_SOURCE_DIR) + "/tests/golden/cases.txt");
  std::vector<GoldenCase> cases;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> field;
    std::istringstream fields(line);
    for (std::string f; std::getline(fields, f, '|');) field.push_back(f);
    field.resize(4);
    const std::string name = words(field[0]).at(0);
    for (const std::string& opt : words(field[1])) {
      GoldenCase c;
      c.name = name;
      c.files = words(field[2]);
      if (opt != "-") {
        std::istringstream options(opt);
        for (std::string a; std::getline(options, a, ',');) {
          c.name += a;
          c.args.push_back(a);
        }
      }
      for (const std::string& a : words(field[3])) c.args.push_back(a);
      cases.push_back(c);
    }
  }
  return cases;
}

void setFixedTime(const fs::path& p) {
  const struct timeval times[2] = {{1767614400, 0}, {1767614400, 0}};  // 2026-01-05 12:00 UTC
  ASSERT_EQ(utimes(p.c_str(), times), 0) << p;
}

TEST(Golden, EveryCaseMatchesByteForByte) {
  setenv("TZ", "UTC", 1);
  tzset();
  const std::vector<GoldenCase> cases = readCases();
  ASSERT_GT(cases.size(), 40u);
  const std::string golden = std::string(TEV_SOURCE_DIR) + "/tests/golden/";
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.name);
    tevtest::TempDir dir;
    for (const std::string& f : c.files) {
      if (f.back() == '/') {
        fs::create_directory(dir.path() / f);
        continue;
      }
      const fs::path to = dir.path() / fs::path(f).filename();
      fs::copy_file(std::string(TEV_SOURCE_DIR) + "/" + f, to);
      setFixedTime(to);
    }
    const tevtest::RunResult r = tevtest::runTev(c.args);
    EXPECT_EQ(r.out, tevtest::readText(golden + c.name + ".out"));
    EXPECT_EQ(r.err, tevtest::readText(golden + c.name + ".err"));
    EXPECT_EQ(std::to_string(r.status) + "\n", tevtest::readText(golden + c.name + ".status"));
  }
}

}  // namespace
