// The cases of tests/golden/cases.txt: each input set in each of its option
// sets, with the files copied into the run's directory at a fixed time.
#pragma once

#include <sys/time.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tevtest {

struct GoldenCase {
  std::string name;                // "f2-vn": the input set's name and its options
  std::vector<std::string> options;
  std::vector<std::string> files;  // relative to the source tree
  std::vector<std::string> args;   // the options, then the file arguments
  std::vector<std::string> fileArgs;
};

inline std::vector<std::string> splitWords(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

inline std::vector<GoldenCase> readGoldenCases() {
  std::ifstream in(std::string(TEV_SOURCE_DIR) + "/tests/golden/cases.txt");
  std::vector<GoldenCase> cases;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> field;
    std::istringstream fields(line);
    for (std::string f; std::getline(fields, f, '|');) field.push_back(f);
    field.resize(4);
    const std::string name = splitWords(field[0]).at(0);
    for (const std::string& opt : splitWords(field[1])) {
      GoldenCase c;
      c.name = name;
      c.files = splitWords(field[2]);
      if (opt != "-") {
        std::istringstream options(opt);
        for (std::string a; std::getline(options, a, ',');) {
          c.name += a;
          c.options.push_back(a);
        }
      }
      c.args = c.options;
      c.fileArgs = splitWords(field[3]);
      c.args.insert(c.args.end(), c.fileArgs.begin(), c.fileArgs.end());
      cases.push_back(c);
    }
  }
  return cases;
}

// The modification time every golden input has: 5 Jan 2026, noon UTC.
inline bool setGoldenTime(const std::filesystem::path& p) {
  const struct timeval times[2] = {{1767614400, 0}, {1767614400, 0}};
  return utimes(p.c_str(), times) == 0;
}

// Copies the case's files into the current directory (a file ending in "/"
// is an empty directory made there).
inline bool copyGoldenFiles(const GoldenCase& c) {
  for (const std::string& f : c.files) {
    if (f.back() == '/') {
      std::filesystem::create_directory(f);
      continue;
    }
    const std::filesystem::path to = std::filesystem::path(f).filename();
    std::filesystem::copy_file(std::string(TEV_SOURCE_DIR) + "/" + f, to);
    if (!setGoldenTime(to)) return false;
  }
  return true;
}

}  // namespace tevtest
