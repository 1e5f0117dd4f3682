// In-process runs, temporary directories and file helpers for the tests.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "algorithm_layout.h"
#include "bytes.h"
#include "catalog.h"
#include "dump_builder.h"
#include "factory_layouts.h"
#include "file_io.h"
#include "input_files.h"
#include "program_loader.h"
#include "run.h"
#include "sink.h"

namespace tevtest {

struct RunResult {
  int status = 0;
  std::string out;
  std::string err;
};

// Runs the converter in-process with argv[0] = "tev".
inline RunResult runTev(std::vector<std::string> args) {
  args.insert(args.begin(), "tev");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  tev::Sink out, err;
  RunResult r;
  r.status = tev::run(static_cast<int>(args.size()), argv.data(), out, err);
  r.out = out.text();
  r.err = err.text();
  return r;
}

// The same with `input` as standard input (for the file name "-").
inline RunResult runTevWithInput(std::vector<std::string> args, const std::string& input) {
  args.insert(args.begin(), "tev");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  std::FILE* in = std::tmpfile();
  if (!in) std::abort();
  std::fwrite(input.data(), 1, input.size(), in);
  std::rewind(in);
  tev::Sink out, err;
  RunResult r;
  r.status = tev::run(static_cast<int>(args.size()), argv.data(), in, out, err);
  std::fclose(in);
  r.out = out.text();
  r.err = err.text();
  return r;
}

// A fresh directory that is the current directory for the test's lifetime,
// so "tev.dat", "author.dat" and "U<n>.atx" never leak between tests.
class TempDir {
 public:
  TempDir() {
    old_ = std::filesystem::current_path();
    std::string tmpl = (std::filesystem::temp_directory_path() / "tevtestXXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    char* made = mkdtemp(buf.data());
    if (!made) std::abort();
    path_ = made;
    std::filesystem::current_path(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path old_;
  std::filesystem::path path_;
};

inline void writeFile(const std::string& path, const ByteVec& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void writeText(const std::string& path, const std::string& s) {
  std::ofstream f(path, std::ios::binary);
  f << s;
}

inline std::string readText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A run of MIDI words as a dump; word i lies at byte offset 2 * i.
struct Words {
  explicit Words(std::vector<int> values) {
    for (int v : values) pushWord(bytes, v);
  }
  tev::Bytes view() const { return tev::Bytes(bytes.data(), bytes.size()); }
  ByteVec bytes;
};

// The module numbers of a layout: the seven analog-section modules every
// program starts with, then `modules`.
inline std::vector<int> withAnalog(const std::vector<int>& modules) {
  std::vector<int> v = {-1, -2, -3, -4, -5, -6, -7};
  v.insert(v.end(), modules.begin(), modules.end());
  return v;
}

// A dump on factory algorithm `alg` with every module word set to `value`
// (1 renders every value type without a data error).
inline DumpBuilder factoryDump(int alg, int value) {
  DumpBuilder d;
  d.algorithm = alg;
  int words = 0;
  if (auto layout = tev::factoryAlgorithmLayout(alg - 63))
    for (int n : layout->moduleNumbers)
      if (const tev::ModuleType* t = tev::findModuleType(n)) words += t->wordCount;
  d.words.assign(static_cast<size_t>(words), value);
  return d;
}

// Runs a shell command and returns its standard output.
// The link table named `name` read from disk as a run reads it ("" names
// none).
inline tev::RunLinkTable linkTableOnDisk(const std::string& name) {
  if (name.empty()) return tev::RunLinkTable();
  tev::DiskFileSource source(nullptr);
  tev::InputFile file{name, false, {}};
  file.isRead = source.readFile(name, tev::kMaxFileBytes, tev::FileKind::kAny, file.bytes);
  return tev::runLinkTableOf(&file);
}

// A listing without the lines that report a damaged dump: a dump rebuilt
// from its listing is whole.  A program name may read like a report line
// ("# Data error"); its header line ends in its label and stays.
inline std::string withoutReportLines(const std::string& listing) {
  constexpr const char* kNameLabel = "#  Program Name";
  std::string kept;
  for (size_t start = 0; start < listing.size();) {
    size_t end = listing.find('\n', start);
    end = end == std::string::npos ? listing.size() : end + 1;
    const std::string line = listing.substr(start, end - start);
    const std::string bare = line.substr(0, line.find_last_not_of(" \r\n") + 1);
    const bool isNameLine = bare.size() >= std::strlen(kNameLabel) &&
                            bare.compare(bare.size() - std::strlen(kNameLabel), std::string::npos, kNameLabel) == 0;
    if (isNameLine || (line.rfind("ERROR:", 0) != 0 && line.rfind("# Data error", 0) != 0 &&
                       line.rfind("# ERROR:", 0) != 0))
      kept += line;
    start = end;
  }
  return kept;
}

inline std::string shellOutput(const std::string& cmd, int* status = nullptr) {
  std::string result;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return result;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) result.append(buf, n);
  int st = pclose(p);
  if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return result;
}

}  // namespace tevtest
