// libFuzzer target: the texts a user writes, read by the converter.
//
// The input's first byte chooses the run; the rest is the text:
//   bit 0     0: the text is a listing for --from-listing;
//             1: the text is an assignment file for --set-file, one
//                assignment a line, on the chosen dump
//   bits 1-2  the dump: 0 none (a listing alone; --set takes the F2 lead),
//             1 the F2 lead, 2 the dual-chip F33 program, 3 the U5 program
//             with its link table, which is named for the run either way
//   bit 3     the dump is a bank of programs instead (--set: --all; a
//             listing: its --base)
//   bit 4     the text is read from standard input ("-")
// The run happens in memory (MemoryFiles), so no input touches the disk.
//
// Whatever the text, the run must end with status 0 or 1; status 1 with
// nothing on standard output and one line on standard error, status 0 with
// the dump on standard output (which loads, and whose listing read back
// lists the same); and no byte of standard error may be a control byte a
// terminal obeys (below 0x20 but the line end, or 0x7F).
//
// With TEV_FUZZ_WRITE_SEEDS=<dir> set, the target writes its seed corpus
// into <dir> and exits: the listings of the example programs in every form,
// and assignment files made of their listings' texts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "input_files.h"
#include "memory_files.h"
#include "options.h"
#include "program_loader.h"
#include "run_modes.h"
#include "sink.h"

namespace {

using Bytes = std::vector<uint8_t>;

enum TextRunBit : uint8_t {
  kSetFile = 1,
  kDumpShift = 1,  // bits 1-2
  kBankDump = 8,
  kFromStandardInput = 16,
};

struct Example {
  const char* dump;
  Bytes bytes;
};

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string sourcePath(const char* name) { return std::string(TEV_SOURCE_DIR) + "/" + name; }

const std::vector<Bytes>& dumps() {
  static const std::vector<Bytes> all = {
      readFile(sourcePath("examples/f2_lead.syx")),
      readFile(sourcePath("examples/f2_lead.syx")),
      readFile(sourcePath("examples/f33_dual.syx")),
      readFile(sourcePath("examples/u5_chorus_echo.syx")),
  };
  return all;
}
const Bytes& linkTable() {
  static const Bytes table = readFile(sourcePath("examples/u5_chorus_echo.lnk"));
  return table;
}
const Bytes& bank() {
  static const Bytes b = readFile(sourcePath("tests/golden/inputs/bank.syx"));
  return b;
}

struct Outcome {
  int status = 0;
  std::string out;
  std::string err;
};

// One in-memory run; standard input is the file "-" of `files`.
Outcome runInMemory(tev::MemoryFiles& files, const std::vector<std::string>& args) {
  std::vector<const char*> argv{"tev"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  tev::CommandLine line = tev::parseCommandLine(static_cast<int>(argv.size()), argv.data());
  Outcome o;
  if (line.problem) {
    o.status = 2;
    return o;
  }
  const tev::RunInputs inputs = tev::gatherRunInputs(line, files);
  tev::Sink out, err;
  o.status = tev::runMode(line, inputs, files, out, err);
  o.out = out.text();
  o.err = err.text();
  return o;
}

bool holdsControlBytes(const std::string& text) {
  for (unsigned char c : text)
    if ((c < 0x20 && c != '\n') || c == 0x7F) return true;
  return false;
}

size_t countLines(const std::string& text) {
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

// The rules of every run; null when all hold.  An edit of every program
// of a bank may say a note for each program before its refusal.
const char* brokenRunRule(const Outcome& o, bool isEdit, bool isBank) {
  if (o.status != 0 && o.status != 1) return "status other than 0 or 1";
  if (holdsControlBytes(o.err)) return "a control byte on standard error";
  if (!o.err.empty() && o.err.back() != '\n') return "standard error without its line end";
  if (o.status == 1) {
    if (!o.out.empty()) return "output written with status 1";
    const size_t lastLine = o.err.rfind('\n', o.err.size() - 2) + 1;
    if (!(isEdit && isBank) && lastLine != 0)
      return "status 1 without exactly one line on standard error";
    if (o.err.compare(lastLine, 12, "tev: ERROR: ") != 0 && o.err != "tev: out of memory\n")
      return "status 1 without an error message";
    return nullptr;
  }
  if (o.out.empty()) return "status 0 without a dump";
  // A rebuild says at most its note; an edit a line per change.
  if (!isEdit && countLines(o.err) > 1) return "more than a note on standard error";
  return nullptr;
}

// A dump written with status 0 lists the same when its listing is read
// back: every program of it loads, and the listing's rebuild lists alike.
const char* brokenRoundTrip(tev::MemoryFiles& files, const Outcome& o, bool hasLinkTable) {
  // The listing without the "# Program N (NAME) of FILE" lines a bank's
  // listing starts each program with: they show the name with the trailing
  // blanks that the "Program Name" line, the one read back, leaves out.
  auto listing = [&](const char* dump) {
    std::vector<std::string> args{"--all", "-vn", dump};
    if (hasLinkTable) args.push_back("u.lnk");
    Outcome o = runInMemory(files, args);
    std::string kept;
    for (size_t at = 0; at < o.out.size();) {
      size_t end = o.out.find('\n', at);
      end = end == std::string::npos ? o.out.size() : end + 1;
      if (o.out.compare(at, 10, "# Program ") != 0) kept.append(o.out, at, end - at);
      at = end;
    }
    o.out = kept;
    return o;
  };
  files.add("new.syx", Bytes(o.out.begin(), o.out.end()));
  const Outcome listed = listing("new.syx");
  if (listed.status != 0) return "the written dump does not load";
  files.add("new.tev", Bytes(listed.out.begin(), listed.out.end()));
  std::vector<std::string> back{"--from-listing", "new.tev"};
  if (hasLinkTable) back.push_back("u.lnk");
  const Outcome rebuilt = runInMemory(files, back);
  if (rebuilt.status != 0) return "the written dump's listing is not read back";
  // Under the same name: a bank's listing names its file.
  files.add("new.syx", Bytes(rebuilt.out.begin(), rebuilt.out.end()));
  if (listing("new.syx").out != listed.out) return "the listing read back lists otherwise";
  return nullptr;
}

void writeSeeds(const std::string& dir) {
  std::filesystem::create_directories(dir);
  std::vector<Bytes> seeds;
  tev::MemoryFiles files;
  files.add("u.lnk", linkTable());
  const char* forms[][2] = {{"-v", ""}, {"-n", ""}, {"-vn", ""}, {"-c", ""}, {"-p", ""}};
  for (size_t d = 1; d < dumps().size(); ++d) {
    files.add("d.syx", dumps()[d]);
    for (const auto& form : forms) {
      std::vector<std::string> args{form[0], "d.syx"};
      if (d == 3) args.push_back("u.lnk");
      const Outcome listed = runInMemory(files, args);
      Bytes seed{static_cast<uint8_t>((d << kDumpShift) | (form[0][1] == 'c' ? kFromStandardInput : 0))};
      seed.insert(seed.end(), listed.out.begin(), listed.out.end());
      seeds.push_back(seed);
    }
  }
  files.add("b.syx", bank());
  const Outcome all = runInMemory(files, {"--all", "-n", "b.syx"});
  Bytes seed{kBankDump};
  seed.insert(seed.end(), all.out.begin(), all.out.end());
  seeds.push_back(seed);
  const char* assignments[] = {
      "Dly2 Delay=0.600\nname=Night Lead\nfk1=Dly2 Fdback\n",
      "Pch Level cc=7[0,80]\nMVol cc=FS1[-10dB,0]\nfk3=none\n",
      "Comp Ratio=raw:3\nDly2#1 Fdback=45 %\n@1 Compr=Off\n",
      "MVol=-3dB\nDist Distrt=On\nPan Speed=12.00Hz\n",
  };
  for (const char* text : assignments) {
    for (uint8_t dump : {1, 2, 3}) {
      Bytes s{static_cast<uint8_t>(kSetFile | (dump << kDumpShift))};
      s.insert(s.end(), text, text + std::char_traits<char>::length(text));
      seeds.push_back(s);
    }
  }
  for (size_t n = 0; n < seeds.size(); ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "/seed%03zu", n);
    std::ofstream(dir + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(seeds[n].data()), static_cast<std::streamsize>(seeds[n].size()));
  }
  std::printf("tev_fuzz_text: %zu seeds in %s\n", seeds.size(), dir.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* seeds = std::getenv("TEV_FUZZ_WRITE_SEEDS")) {
    writeSeeds(seeds);
    std::exit(0);
  }
  if (dumps().front().empty() || linkTable().empty() || bank().empty()) {
    std::fprintf(stderr, "tev_fuzz_text: the example files are missing under %s\n", TEV_SOURCE_DIR);
    std::exit(1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t run = size > 0 ? data[0] : 0;
  const std::string text(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);
  const bool isEdit = run & kSetFile;
  const size_t dump = (run >> kDumpShift) & 3;
  const bool isBank = run & kBankDump;
  const bool isFromStandardInput = run & kFromStandardInput;
  const bool hasLinkTable = dump == 3;

  tev::MemoryFiles files;
  files.add("u.lnk", linkTable());
  const std::string textName = isFromStandardInput ? "-" : "t.txt";
  files.add(textName, Bytes(text.begin(), text.end()));
  files.add("d.syx", isBank ? bank() : dumps()[dump]);

  std::vector<std::string> args;
  if (isEdit) {
    args = {"--set-file", textName, "d.syx"};
    if (isBank) args.insert(args.begin(), "--all");
  } else {
    args = {"--from-listing", textName};
    if (dump != 0 || isBank) args.insert(args.end(), {"--base", "d.syx"});
  }
  if (hasLinkTable) args.push_back("u.lnk");
  const Outcome o = runInMemory(files, args);
  const char* broken = brokenRunRule(o, isEdit, isBank);
  if (!broken && o.status == 0 && !isBank) broken = brokenRoundTrip(files, o, hasLinkTable);
  if (broken) {
    std::fprintf(stderr, "tev_fuzz_text: %s\n  status %d\n  standard error: %s\n", broken, o.status,
                 o.err.c_str());
    std::abort();
  }
  return 0;
}
