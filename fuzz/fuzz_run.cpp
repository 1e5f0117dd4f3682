// libFuzzer target: the whole converter run on fuzzer-chosen bytes.
//
// Each input is split into option letters, a program dump, a link table and
// side-file text (fuzz_input.h), written into a private temporary directory,
// and converted in-process with a fresh pair of sinks.  The run must end with
// status 0 or 1, print nothing on standard error, and leave no file but the
// ones the input asked for; the sanitizers catch every read or write outside
// a buffer.  The directory is emptied after each input, so inputs never see
// each other's files.
//
// Inputs run inside the private directory, so the artifact paths handed to
// the target must be absolute; fuzz/run.sh passes them so.
//
// With TEV_FUZZ_WRITE_SEEDS=<dir> set, the target writes its seed corpus
// into <dir> and exits: every factory algorithm, user algorithms with their
// link tables, and the example files of TEV_FUZZ_EXAMPLES=<dir> when given.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../tests/dump_builder.h"
#include "algorithm_layout.h"
#include "catalog.h"
#include "fuzz_input.h"

namespace {

using tevfuzz::joinInput;
using tevtest::ByteVec;

int workDir = -1;  // the private directory every run happens in
int homeDir = -1;  // where libFuzzer reads and writes its corpus
std::string workPath;

void removeWorkDir() {
  if (workPath.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(workPath, ec);
}

// A run that ends in a finding aborts without cleaning up; its directory,
// named after its process, goes when a later run finds that process gone.
void removeStaleWorkDirs(const std::filesystem::path& tmp) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(tmp, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("tev_fuzz.", 0) != 0) continue;
    const std::string pid = name.substr(9, name.find('.', 9) - 9);
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (!std::filesystem::exists("/proc/" + pid, ec)) std::filesystem::remove_all(e.path(), ec);
  }
}

// --- Seed corpus ---------------------------------------------------------

// The words of a program on these modules: 1 for every word, which every
// value type renders without a data error.
tevtest::DumpBuilder dumpOf(int algorithm, const std::vector<int>& modules) {
  tevtest::DumpBuilder d;
  d.algorithm = algorithm;
  for (int m : modules)
    if (const tev::ModuleType* t = tev::findModuleType(m))
      d.words.insert(d.words.end(), static_cast<size_t>(t->wordCount), 1);
  return d;
}

// A user algorithm: the input nodes, one record per module fed by the one
// before it, and the master mix's feed.
tevtest::LinkTableBuilder linksOf(const std::vector<int>& modules, int secondChipNode) {
  tevtest::LinkTableBuilder l;
  l.secondChipNode = secondChipNode;
  l.records = {{0x7F, {}, 1}, {0x7F, {}, 1}};
  int node = 0;
  for (int m : modules) {
    l.records.push_back({m, {{node, 1}, {1, 2}}, 2});
    node = static_cast<int>(l.records.size()) - 1;
  }
  l.records.push_back({0x7F, {{node, 1}, {node, 2}}, 0});
  return l;
}

tevtest::DumpBuilder userDump(int algorithm, const std::vector<int>& modules) {
  std::vector<int> all = {-1, -2, -3, -4, -5, -6, -7};  // the analog section
  all.insert(all.end(), modules.begin(), modules.end());
  return dumpOf(algorithm, all);
}

ByteVec readWhole(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return ByteVec(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void writeSeeds(const std::string& dir, const char* examples) {
  std::filesystem::create_directories(dir);
  int n = 0;
  auto seed = [&](const ByteVec& bytes) {
    char name[32];
    std::snprintf(name, sizeof name, "/seed%03d", n++);
    tevfuzz::writeBytes((dir + name).c_str(), bytes.data(), bytes.size());
  };
  using namespace tevfuzz;
  const uint8_t withLinks = kLinkNamed | kLinkWritten;

  // Every factory algorithm, each under another mix of options.
  for (int f = 1; f <= 36; ++f) {
    const uint8_t options = static_cast<uint8_t>((f * 7) & (kOptC | kOptN | kOptP | kOptV));
    seed(joinInput(options, 0, dumpOf(63 + f, tev::factoryAlgorithmLayout(f)->moduleNumbers).build(), {}));
  }

  // User algorithms with their link tables: one chip, two chips, a mixer
  // with many inputs, and the lettered names of repeated modules.
  const std::vector<std::vector<int>> userModules = {
      {30, 28, 100}, {31, 44, 110, 56, 81, 104}, {100, 20, 100, 32, 72, 105}, {104, 104, 92}};
  int u = 0;
  for (const auto& modules : userModules) {
    const ByteVec dump = userDump(u * 17, modules).build();
    const ByteVec links = linksOf(modules, u == 1 ? 5 : 0).build();
    seed(joinInput(0, withLinks, dump, links));
    seed(joinInput(kOptA | kOptN, withLinks, dump, links));
    seed(joinInput(kOptV, withLinks | kOptionsInDefaultsFile, dump, links));
    ++u;
  }
  // A saved algorithm text file in place of the link table.
  seed(joinInput(0, kSavedText, userDump(2, {30, 28, 100}).build(),
                 tevtest::text("Cho  <- (Left Input)\nMMix <- (Cho Out 1, Cho Out 1)\n")));
  // Side files around a factory program.
  {
    seed(joinInput(0, kSideFiles, dumpOf(65, tev::factoryAlgorithmLayout(2)->moduleNumbers).build(),
                   tevtest::text("A line of notes\nand one more that runs on past the width "
                                 "of a comment line in the header block\n")));
  }

  // Controllers and slots on a small program.
  {
    tevtest::DumpBuilder d = userDump(92, {});  // F29: the analog section alone
    d.controllers = {{141, 16, 31, 0, 0, 0}, {7, 0, 1, 0, 0, 0}, {128, 3, 5, 0, 1, 0}};
    d.slots[0] = 0;
    d.slots[1] = 16;
    d.slots[2] = 16;
    seed(joinInput(kOptN, 0, d.build(), {}));
    d.leadingMessage = true;
    seed(joinInput(kOptC, 0, d.build(), {}));
  }

  // Both files after a leading message.
  {
    tevtest::DumpBuilder d = userDump(9, {30, 28, 100});
    d.leadingMessage = true;
    tevtest::LinkTableBuilder l = linksOf({30, 28, 100}, 0);
    l.leadingMessage = true;
    seed(joinInput(kOptV, withLinks, d.build(), l.build()));
  }
  // A file cut at the largest size read: the controller table and the
  // module blocks lie at the end of the buffer and past it.
  {
    tevtest::DumpBuilder d = userDump(92, {});
    d.controllers.assign(4, {141, 16, 31, 0, 0, 0});
    d.programName.insert(d.programName.begin(), 63990, 0x00);
    seed(joinInput(kOptN, 0, d.build(), {}));
  }

  // Files that are not program dumps, and dumps that stop early.
  seed(joinInput(0, 0, {}, {}));
  seed(joinInput(0, 0, {0xF0, 0, 0, 0, 0, 0x41, 0x42}, {}));
  seed(joinInput(kOptN, withLinks, {0xF0, 0, 0, 0, 0, 0x41, 0x42}, {0xF0, 0, 0, 0, 0, 0, 0x53}));

  // Banks: programs among other messages (a request, a link table, empty
  // and one-byte messages, stray bytes), a duplicate and a truncated last
  // program, in each bank mode, also from standard input.
  {
    const std::vector<int> userModules = {30, 28, 100};
    const ByteVec links = linksOf(userModules, 0).build();
    const ByteVec f2 = dumpOf(65, tev::factoryAlgorithmLayout(2)->moduleNumbers).build();
    ByteVec bank = {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};
    for (const ByteVec& part : {f2, links, ByteVec{0xF0, 0xF7, 0xF7, 0x00, 0xF0, 0x05, 0xF7},
                                userDump(4, userModules).build(), f2}) {
      bank.insert(bank.end(), part.begin(), part.end());
    }
    const ByteVec last = dumpOf(92, tev::factoryAlgorithmLayout(29)->moduleNumbers).build();
    bank.insert(bank.end(), last.begin(), last.end() - 9);
    for (uint8_t mode : {kAll, kList, kSplit}) {
      seed(joinInput(static_cast<uint8_t>(mode | kOptN), withLinks, bank, links));
      seed(joinInput(static_cast<uint8_t>(mode | kDumpFromStandardInput), withLinks, bank, links));
    }
    seed(joinInput(static_cast<uint8_t>(kAll | kOptC | kOptA), withLinks, bank, links));
  }

  // The example files, as the examples directory has them.
  if (examples) {
    const std::string ex(examples);
    seed(joinInput(0, 0, readWhole(ex + "/f2_lead.syx"), {}));
    seed(joinInput(kOptV, kSideFiles, readWhole(ex + "/f2_lead.syx"),
                   readWhole(ex + "/f2_lead.txt")));
    seed(joinInput(kOptC | kOptP, 0, readWhole(ex + "/f33_dual.syx"), {}));
    seed(joinInput(0, withLinks, readWhole(ex + "/u5_chorus_echo.syx"),
                   readWhole(ex + "/u5_chorus_echo.lnk")));
    seed(joinInput(kOptA, withLinks, readWhole(ex + "/u5_chorus_echo.syx"),
                   readWhole(ex + "/u5_chorus_echo.lnk")));
  }
  std::printf("tev_fuzz: %d seeds in %s\n", n, dir.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* seeds = std::getenv("TEV_FUZZ_WRITE_SEEDS")) {
    writeSeeds(seeds, std::getenv("TEV_FUZZ_EXAMPLES"));
    std::exit(0);
  }
  const std::filesystem::path tmp = std::filesystem::temp_directory_path();
  removeStaleWorkDirs(tmp);
  std::string tmpl = (tmp / ("tev_fuzz." + std::to_string(getpid()) + ".XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) {
    std::perror("tev_fuzz: mkdtemp");
    std::exit(1);
  }
  workPath = tmpl;
  std::atexit(removeWorkDir);
  workDir = open(workPath.c_str(), O_RDONLY | O_DIRECTORY);
  homeDir = open(".", O_RDONLY | O_DIRECTORY);
  if (workDir < 0 || homeDir < 0) {
    std::perror("tev_fuzz: open");
    std::exit(1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fchdir(workDir) != 0) std::abort();
  const tevfuzz::FuzzCase c = tevfuzz::splitInput(data, size);
  const tevfuzz::Outcome o = tevfuzz::runConverter(c, tevfuzz::materialize(c));
  const char* broken = tevfuzz::brokenRule(c, o);
  if (broken) {
    std::fprintf(stderr, "tev_fuzz: %s\n  status %d\n  files:", broken, o.status);
    for (const std::string& name : tevfuzz::directoryEntries())
      std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n  standard error: %s\n", o.err.c_str());
  }
  tevfuzz::removeFiles();
  if (fchdir(homeDir) != 0) std::abort();
  if (broken) std::abort();
  return 0;
}
