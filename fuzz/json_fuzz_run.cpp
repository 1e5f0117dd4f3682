// libFuzzer target: --from-json on fuzzer-chosen bytes, TEV's own documents
// among them but any bytes at all.
//
// The input's first byte chooses the run: bit 0 names a link table of a user
// algorithm (a chorus into a delay into a mixer, U5's layout) as the second
// file, bit 1 a dump of that algorithm as --base.  The rest is the document.
// The run happens in memory (the files are MemoryFiles).  It must end with
// status 0 or 1.  Refused (1): nothing on standard output and one line on
// standard error, without a control byte but its newline.  Made (0): whole
// dump messages on standard output, at most 16 MiB, every one loading, and
// at most the one note line on standard error.
//
// With TEV_FUZZ_WRITE_SEEDS=<dir> set, the target writes its seed corpus
// into <dir> and exits: the documents of the factory and user programs of
// the main target's seeds, and of the example files of TEV_FUZZ_EXAMPLES.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_seeds.h"
#include "memory_files.h"
#include "options.h"
#include "program_loader.h"
#include "run_modes.h"
#include "sink.h"

namespace {

using tevtest::ByteVec;

struct Outcome {
  int status = 0;
  std::string out;
  std::string err;
};

const std::vector<int> kModules = {30, 28, 100};

Outcome runInMemory(tev::MemoryFiles& files, const std::vector<std::string>& args) {
  std::vector<const char*> argv{"tev"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  tev::CommandLine line = tev::parseCommandLine(static_cast<int>(argv.size()), argv.data());
  Outcome o;
  if (line.problem) std::abort();
  tev::Sink out, err;
  const tev::RunInputs inputs = tev::gatherRunInputs(line, files);
  o.status = tev::runMode(line, inputs, files, out, err);
  o.out = out.text();
  o.err = err.text();
  return o;
}

std::vector<uint8_t> asBytes(const ByteVec& v) { return std::vector<uint8_t>(v.begin(), v.end()); }

bool isOneCleanLine(const std::string& err) {
  if (err.empty() || err.back() != '\n') return false;
  for (size_t i = 0; i + 1 < err.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(err[i]);
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

// Whether `out` is whole program dumps, each of which loads.
bool isWholeDumps(const std::string& out, tev::RunLinkTable& linkTable) {
  if (out.empty() || out.size() > tev::kMaxBankBytes) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(out.data());
  for (size_t at = 0; at < out.size();) {
    const size_t end = out.find('\xF7', at);
    if (bytes[at] != 0xF0 || end == std::string::npos) return false;
    const tev::LoadedProgram loaded = tev::loadProgram(tev::Bytes(bytes + at, end + 1 - at), linkTable);
    if (!loaded.isDecoded()) return false;
    at = end + 1;
  }
  return true;
}

void writeSeeds(const char* dir) {
  std::filesystem::create_directories(dir);
  tev::MemoryFiles files;
  files.add("u.lnk", asBytes(tevfuzz::linksOf(kModules, 0).build()));
  std::vector<std::pair<ByteVec, bool>> dumps;  // a dump, whether on the user algorithm
  for (int a = 64; a < 100; ++a) dumps.push_back({tevfuzz::dumpOf(a, {}).build(), false});
  dumps.push_back({tevfuzz::userDump(4, kModules).build(), true});
  if (const char* examples = std::getenv("TEV_FUZZ_EXAMPLES"))
    for (const char* name : {"f2_lead.syx", "f33_dual.syx"})
      dumps.push_back({tevfuzz::readWhole(std::string(examples) + "/" + name), false});
  int n = 0;
  for (const auto& [dump, isUser] : dumps) {
    files.add("p.syx", asBytes(dump));
    std::vector<std::string> args{"--json", "p.syx"};
    if (isUser) args.push_back("u.lnk");
    const Outcome o = runInMemory(files, args);
    if (o.out.empty()) continue;
    std::ofstream f(std::string(dir) + "/json-" + std::to_string(n++), std::ios::binary);
    f.put(static_cast<char>(isUser ? 1 : 0));
    f << o.out;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* dir = std::getenv("TEV_FUZZ_WRITE_SEEDS")) {
    writeSeeds(dir);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t choice = data[0];
  tev::MemoryFiles files;
  files.add("doc.json", std::vector<uint8_t>(data + 1, data + size));
  std::vector<std::string> args{"--from-json", "doc.json"};
  std::optional<std::vector<uint8_t>> link;
  if (choice & 1) {
    link = asBytes(tevfuzz::linksOf(kModules, 0).build());
    files.add("u.lnk", *link);
    args.push_back("u.lnk");
  }
  if (choice & 2) {
    files.add("base.syx", asBytes(tevfuzz::userDump(4, kModules).build()));
    args.insert(args.end(), {"--base", "base.syx"});
  }
  const Outcome o = runInMemory(files, args);
  const char* broken = nullptr;
  if (o.status == 1) {
    if (!o.out.empty()) broken = "refused, yet wrote to standard output";
    else if (!isOneCleanLine(o.err)) broken = "refused without one clean line on standard error";
  } else if (o.status == 0) {
    tev::RunLinkTable linkTable = link ? tev::RunLinkTable("u.lnk", *link) : tev::RunLinkTable();
    if (!isWholeDumps(o.out, linkTable)) broken = "made bytes that are not whole dumps that load";
    else if (!o.err.empty() && !isOneCleanLine(o.err)) broken = "a note that is not one clean line";
  } else {
    broken = "status other than 0 or 1";
  }
  if (broken) {
    std::fprintf(stderr, "tev_fuzz_json: %s\nstatus %d\nstderr: %s\n", broken, o.status, o.err.c_str());
    std::abort();
  }
  return 0;
}
