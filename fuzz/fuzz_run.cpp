// libFuzzer target: the whole converter run on fuzzer-chosen bytes.
//
// Each input is split into option letters, a program dump, a link table and
// side-file text (fuzz_input.h), written into a private temporary directory,
// and converted in-process with a fresh pair of sinks.  The run must end with
// status 0 or 1, print nothing on standard error, and leave no file but the
// ones the input asked for; the sanitizers catch every read or write outside
// a buffer.  Then the same files are converted with --json, whose output must
// be nothing or valid JSON, and a program that loads is edited with
// assignments made of the input's bytes, whose written dump must load again.
// Its listing, read back by --from-listing, must give a dump that lists the
// same; its JSON, read back by --from-json, the dump itself on the dump as
// its base, and alone a dump that lists the same.  The input's first lines are
// read as --find terms too.  The directory is emptied after each input, so inputs never see each
// other's files.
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
#include <optional>
#include <string>
#include <vector>

#include "find_terms.h"
#include "fuzz_input.h"
#include "fuzz_seeds.h"
#include "problem_messages.h"

namespace {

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

void writeSeeds(const std::string& dir, const char* examples) {
  std::filesystem::create_directories(dir);
  const std::vector<ByteVec> seeds = tevfuzz::buildSeedInputs(examples);
  for (size_t n = 0; n < seeds.size(); ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/seed%03zu", n);
    tevfuzz::writeBytes((dir + name).c_str(), seeds[n].data(), seeds[n].size());
  }
  std::printf("tev_fuzz: %zu seeds in %s\n", seeds.size(), dir.c_str());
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

// --find's terms read from the input's lines (the first eight): a term
// refused says why, in one message line that no byte of the input reaches
// raw; a parameter term taken names its module.
const char* brokenFindTermRule(const uint8_t* data, size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  for (int k = 0; k < 8 && start <= all.size(); ++k) {
    size_t end = all.find('\n', start);
    if (end == std::string_view::npos) end = all.size();
    const std::string term(all.substr(start, end - start));
    start = end + 1;
    std::string why;
    const std::optional<tev::FindTerm> taken = tev::parseFindTerm(term, why);
    if (taken) {
      if (taken->field == tev::FindField::kValue &&
          (taken->module.empty() || taken->module.find_first_of(" \t") != std::string::npos))
        return "a --find parameter term taken without its module";
      continue;
    }
    if (why.empty()) return "a --find term refused without a reason";
    tev::Problem refused(tev::ProblemKind::kFindTermRefused);
    refused.text = term;
    refused.secondText = why;
    const std::string message = tev::renderProblemMessage(refused, "tev", {""});
    if (message.empty() || message.find('\n') != message.size() - 1)
      return "a --find refusal is not one line";
    for (unsigned char c : message.substr(0, message.size() - 1))
      if (c < 0x20 || c == 0x7F) return "a --find refusal shows a control character raw";
  }
  return nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fchdir(workDir) != 0) std::abort();
  const tevfuzz::FuzzCase c = tevfuzz::splitInput(data, size);
  const std::vector<std::string> args = tevfuzz::materialize(c);
  tevfuzz::Outcome o = tevfuzz::runConverter(c, args);
  const char* broken = tevfuzz::brokenRule(c, o);
  if (!broken && tevfuzz::convertsToJson(c)) {
    o = tevfuzz::runJsonConverter(c, args);
    broken = tevfuzz::brokenJsonRule(c, o);
  }
  if (!broken) broken = tevfuzz::brokenEditRule(c);
  if (!broken) broken = tevfuzz::brokenRoundTripRule(c);
  if (!broken) broken = tevfuzz::brokenJsonRoundTripRule(c);
  if (!broken) broken = brokenFindTermRule(data, size);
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
