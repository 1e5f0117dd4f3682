// In-process conversion benchmarks, into memory sinks:
//   Run/...     the whole run as "tev -n <file>" does it (defaults file probe,
//               file read, decoding, rendering), minus the final write to the
//               terminal;
//   Decode/...  a dump already in memory decoded into its program, its
//               display texts rendered and the listing body written to a
//               sink: the part of a conversion that is the converter's own
//               work.
//
//   tev_bench [benchmark flags]       runs the benchmarks
//   tev_bench --write-dump=<path>     writes the largest dump and exits
//                                     (bench/process.sh converts it)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "algorithm_layout.h"
#include "factory_layouts.h"
#include "bytes.h"
#include "catalog.h"
#include "program_listing.h"
#include "program_loader.h"
#include "memory_files.h"
#include "input_files.h"
#include "decode.h"
#include "display_texts.h"
#include "dump_builder.h"
#include "linkage.h"
#include "listing.h"
#include "run.h"
#include "sink.h"
// For the comparison benchmarks at the end.
#include "algorithm_layout.h"
#include "decode.h"
#include "display_texts.h"
#include "program_diff.h"
#include "program_diff_text.h"
#include "program_diff_json.h"

namespace {

using tevtest::ByteVec;
using tevtest::DumpBuilder;

// One parameter of the largest dump: where its words lie among all
// parameter words (its parameter number) and how many it takes.
struct ParamSlot {
  int number;
  int wordSize;
  bool twoWordTime;  // a delay or sample time: tenths of a second, then milliseconds
};

// The titled parameters of a layout's modules, in dump order.
std::vector<ParamSlot> titledParameters(const tev::AlgorithmLayout& layout) {
  std::vector<ParamSlot> slots;
  int number = 0;
  for (int n : layout.moduleNumbers) {
    const tev::ModuleType* type = tev::findModuleType(n);
    if (!type) continue;
    for (const tev::ParameterDefinition& d : tev::parameterDefinitionsOf(*type)) {
      // The master volume's two words hold one one-word value.
      if (!d.title.empty())
        slots.push_back({number, d.wordCount, d.wordCount == 2 && d.typeName != "mvolDB"});
      number += d.wordCount;
    }
  }
  return slots;
}

// The largest realistic program: factory F33 on both chips (the seven
// analog-section modules and fifteen DSP modules), every parameter at an
// in-range value, and a full controller table of 255 entries.  Each entry
// moves a real parameter between half its stored value and the value itself,
// so every bound renders in the parameter's own units; the sources cycle
// through MIDI controllers, channel pressure, the pedal and the footswitches.
DumpBuilder largestDump() {
  DumpBuilder d;
  d.algorithm = 96;  // F33
  d.programName = tevtest::text("Wide Stereo Hall");
  d.algorithmName = tevtest::text("DualDlyVerb");
  d.quickKeyNames = tevtest::text("Echo L\x15" "Echo R\x15" "Hall");
  d.words = tevtest::analogWords();
  d.words[0] = 1;    // Comp on
  d.words[4] = 1;    // Dist on: MVol reads its second word,
  d.words[17] = 16;  // which holds 0 dB
  d.words.insert(d.words.end(), {
      90, 85, 80, 100,                                          // 3x1
      5,                                                        // HPF
      26,                                                       // LPF
      1, 2, 50, 35, 70, 0,                                      // Dly2
      1, 40, 60, 100,                                           // Pan
      1, 0, 100,                                                // Inv
      4,                                                        // HPF
      25,                                                       // LPF
      1, 3, 0, 30, 70, 1,                                       // Dly2
      1, 60, 60, 100,                                           // Pan
      0, 0, 100,                                                // Inv
      100, 0, 0, 100, 26, 0, 90, 5, 0, 90, 21, 0, 80, 13, 0, 80, 13, 0, 100, 100,  // 6x2
      1, 30, 50, 100,                                           // STrm
      1, 20, 5, 4, 50, 80, 10, 3, 15, 7, 20, 25, 5, 15, 80, 70, 50, 90,  // SGig
      100, 0, 0, 100, 26, 0, 100, 0, 0, 100, 26, 0, 100, 100,   // 4x2
  });

  const std::vector<ParamSlot> slots = titledParameters(*tev::factoryAlgorithmLayout(33));

  static constexpr int kSources[] = {1,   2,   4,   7,   11,  12,  64,  65,  128, 141,
                                     142, 143, 144, 145, 146, 147, 148, 149, 150, 151};
  for (int i = 0; i < 255; ++i) {
    // A stride prime to the parameter count spreads the entries over the
    // whole chain instead of piling them onto its first modules.
    const size_t stride = slots.size() % 7 != 0 ? 7 : 11;
    const ParamSlot& s = slots[(static_cast<size_t>(i) * stride) % slots.size()];
    tevtest::Controller c;
    c.cc_link = kSources[static_cast<size_t>(i) % (sizeof kSources / sizeof kSources[0])];
    c.param = s.number;
    const int w1 = d.words[static_cast<size_t>(s.number)];
    if (s.twoWordTime) {
      // A time bound is one 16-bit count of milliseconds, low byte first.
      const int ms = w1 * 100 + d.words[static_cast<size_t>(s.number) + 1];
      c.max1 = ms & 0xFF;
      c.max2 = ms >> 8;
      c.min1 = (ms / 2) & 0xFF;
      c.min2 = (ms / 2) >> 8;
    } else {
      c.max1 = w1;
      c.min1 = w1 / 2;
    }
    d.controllers.push_back(c);
  }
  d.slots[0] = slots[slots.size() / 3].number;
  d.slots[1] = slots[slots.size() / 2].number;
  d.slots[2] = 0;
  return d;
}


bool writeBytes(const std::string& path, const ByteVec& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// The benchmarks' working directory: a fresh temporary directory (so no
// "tev.dat" applies) holding the two dumps; removed at exit.
struct BenchDir {
  std::filesystem::path path;
  std::string largest, typical;

  BenchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tevbenchXXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
      std::perror("tev_bench: mkdtemp");
      std::exit(1);
    }
    path = buf.data();
    std::filesystem::current_path(path);
    largest = "f33_full.syx";
    typical = "f2_lead.syx";
    if (!writeBytes(largest, largestDump().build()) ||
        !writeBytes(typical, tevtest::exampleF2Lead().build())) {
      std::perror("tev_bench: writing the dumps");
      std::exit(1);
    }
  }
  ~BenchDir() {
    std::error_code ec;
    std::filesystem::current_path(path.parent_path(), ec);
    std::filesystem::remove_all(path, ec);
  }
};

BenchDir* benchDir = nullptr;

void countConversions(benchmark::State& state, size_t listingBytes) {
  state.counters["conv/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
  state.counters["listing_bytes"] = static_cast<double>(listingBytes);
}

// One conversion per iteration, exactly as "tev <options> <file>" runs it.
void runConversion(benchmark::State& state, std::vector<const char*> args) {
  args.insert(args.begin(), "tev");
  const int argc = static_cast<int>(args.size());
  args.push_back(nullptr);
  tev::Sink out, err;
  for (auto _ : state) {
    out.clear();
    err.clear();
    if (tev::run(argc, args.data(), out, err) != 0) {
      state.SkipWithError("conversion failed");
      break;
    }
    benchmark::DoNotOptimize(out.text().data());
    benchmark::ClobberMemory();
  }
  countConversions(state, out.text().size());
}

// Decoding and listing of a dump in memory, with the options of "-n" (and
// "-v" when verbose): what the conversion does for an accepted file, from
// the algorithm layout to the last module entry (and the linkage section of
// a user algorithm).
void decodeConversion(benchmark::State& state, const DumpBuilder& builder, bool verbose) {
  const ByteVec dump = builder.build();
  const tev::Bytes bytes(dump.data(), dump.size());
  const tev::CommentFacts facts;
  const tev::SavedAlgorithmTexts savedTexts;
  tev::MemoryFiles files;
  tev::Sink out;
  tev::RunOptions options;
  options.withCommentBlocks = false;
  options.verbose = verbose;
  for (auto _ : state) {
    out.clear();
    tev::RunLinkTable noLinkTable;
    const tev::LoadedProgram loaded = tev::loadProgram(bytes, noLinkTable);
    if (!loaded.isDecoded()) {
      state.SkipWithError("not decoded");
      break;
    }
    tev::writeProgramListing(out, options, {facts, savedTexts, files}, loaded);
    benchmark::DoNotOptimize(out.text().data());
    benchmark::ClobberMemory();
  }
  countConversions(state, out.text().size());
}

void BM_Run_LargestF33(benchmark::State& state) {
  runConversion(state, {"-n", benchDir->largest.c_str()});
}
void BM_Run_TypicalF2(benchmark::State& state) {
  runConversion(state, {"-n", benchDir->typical.c_str()});
}
void BM_Run_LargestF33Verbose(benchmark::State& state) {
  runConversion(state, {"-n", "-v", benchDir->largest.c_str()});
}
void BM_Decode_LargestF33(benchmark::State& state) {
  decodeConversion(state, largestDump(), false);
}
void BM_Decode_TypicalF2(benchmark::State& state) {
  decodeConversion(state, tevtest::exampleF2Lead(), false);
}
void BM_Decode_LargestF33Verbose(benchmark::State& state) {
  decodeConversion(state, largestDump(), true);
}

BENCHMARK(BM_Run_LargestF33);
BENCHMARK(BM_Run_TypicalF2);
BENCHMARK(BM_Run_LargestF33Verbose);
BENCHMARK(BM_Decode_LargestF33);
BENCHMARK(BM_Decode_TypicalF2);
BENCHMARK(BM_Decode_LargestF33Verbose);

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kWriteDump = "--write-dump=";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kWriteDump, std::strlen(kWriteDump)) == 0) {
      std::string path = argv[i] + std::strlen(kWriteDump);
      if (!writeBytes(path, largestDump().build())) {
        std::fprintf(stderr, "tev_bench: cannot write %s\n", path.c_str());
        return 1;
      }
      return 0;
    }
  }

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BenchDir dir;
  benchDir = &dir;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  benchDir = nullptr;
  return 0;
}

// --- Comparing two programs ----------------------------------------------
// "tev --diff" on two of the largest dumps: the F33 program above against a
// copy with its name, a value, a controller bound and a slot changed.
//   Diff/...     decoding both, rendering their texts, comparing and writing
//                the differences (text or JSON) into a memory sink;
//   DiffRun/...  the whole run as "tev --diff a.syx b.syx" does it, file
//                reads included.
namespace {

DumpBuilder editedLargestDump() {
  DumpBuilder d = largestDump();
  d.programName = tevtest::text("Wide Stereo Hall 2");
  d.words[28] = 80;               // the first mixer level after the analog section
  d.controllers[3].max1 /= 2;     // one controller's upper bound
  d.slots[0] = 255;               // slot 1 emptied
  return d;
}

void compareInMemory(benchmark::State& state, bool asJson) {
  const ByteVec a = largestDump().build();
  const ByteVec b = editedLargestDump().build();
  const auto layout = [](const ByteVec& dump) {
    return *tev::factoryAlgorithmLayout(tev::decodeAlgorithmNumber(tev::Bytes(dump.data(), dump.size())) - 63);
  };
  tev::Sink out;
  for (auto _ : state) {
    out.clear();
    const tev::Program pa = tev::decodeProgram(tev::Bytes(a.data(), a.size()), layout(a));
    const tev::Program pb = tev::decodeProgram(tev::Bytes(b.data(), b.size()), layout(b));
    const tev::ProgramTexts ta = tev::renderProgramTexts(pa);
    const tev::ProgramTexts tb = tev::renderProgramTexts(pb);
    const tev::ProgramDiff diff = tev::diffPrograms(pa, ta, pb, tb);
    if (asJson)
      tev::writeProgramDiffJson(out, diff, "a.syx", "b.syx");
    else
      tev::writeProgramDiff(out, diff);
    benchmark::DoNotOptimize(out.text().data());
    benchmark::ClobberMemory();
  }
  state.counters["cmp/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
  state.counters["output_bytes"] = static_cast<double>(out.text().size());
}

void BM_Diff_LargestF33(benchmark::State& state) { compareInMemory(state, false); }
void BM_Diff_LargestF33Json(benchmark::State& state) { compareInMemory(state, true); }

void BM_DiffRun_LargestF33(benchmark::State& state) {
  if (!writeBytes("f33_edited.syx", editedLargestDump().build())) {
    state.SkipWithError("cannot write the edited dump");
    return;
  }
  const char* args[] = {"tev", "--diff", benchDir->largest.c_str(), "f33_edited.syx", nullptr};
  tev::Sink out, err;
  for (auto _ : state) {
    out.clear();
    err.clear();
    if (tev::run(4, args, out, err) != 1) {
      state.SkipWithError("the comparison found no difference");
      break;
    }
    benchmark::DoNotOptimize(out.text().data());
    benchmark::ClobberMemory();
  }
  state.counters["cmp/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Diff_LargestF33);
BENCHMARK(BM_Diff_LargestF33Json);
BENCHMARK(BM_DiffRun_LargestF33);

}  // namespace

// ---------------------------------------------------------------------------
// JSON export of the largest dump (--json), in documents per second:
//   Json/Run/...       the whole run as "tev --json -n <file>" does it;
//   Json/Document/...  decoding, rendering and writing the document of a
//                      dump already in memory.
#include "decode.h"
#include "display_texts.h"
#include "json_writer.h"

namespace {

void BM_Json_Run_LargestF33(benchmark::State& state) {
  runConversion(state, {"--json", "-n", benchDir->largest.c_str()});
}

void BM_Json_Document_LargestF33(benchmark::State& state) {
  const ByteVec bytes = largestDump().build();
  const tev::Bytes dump(bytes.data(), bytes.size());
  tev::Sink out;
  for (auto _ : state) {
    out.clear();
    tev::RunLinkTable noLinkTable;
    const tev::LoadedProgram loaded = tev::loadProgram(dump, noLinkTable);
    tev::JsonDocumentWriter writer(out, {"f33_full.syx", "", nullptr});
    writer.writeProgram({}, loaded.program, *loaded.texts);
    writer.finish();
    benchmark::DoNotOptimize(out.text().data());
    benchmark::ClobberMemory();
  }
  countConversions(state, out.text().size());
}

BENCHMARK(BM_Json_Run_LargestF33);
BENCHMARK(BM_Json_Document_LargestF33);

}  // namespace

// --- Bank files --------------------------------------------------------------
// A capture of 1,000 of the largest programs, each after a short request
// message and each under its own name, converted whole in-process: --all as
// "tev --all -n <bank>" runs it, and the table of contents of --list.
namespace {

constexpr int kBankPrograms = 1000;

const char* bankFile() {
  static const char* const name = [] {
    const ByteVec request = {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};
    DumpBuilder d = largestDump();
    ByteVec bank;
    for (int i = 0; i < kBankPrograms; ++i) {
      char programName[21];
      std::snprintf(programName, sizeof programName, "Wide Hall %04d", i + 1);
      d.programName = tevtest::text(programName);
      const ByteVec dump = d.build();
      bank.insert(bank.end(), request.begin(), request.end());
      bank.insert(bank.end(), dump.begin(), dump.end());
    }
    const char* file = "bank_f33x1000.syx";
    if (!writeBytes(file, bank)) {
      std::perror("tev_bench: writing the bank");
      std::exit(1);
    }
    return file;
  }();
  return name;
}

void runBank(benchmark::State& state, const char* mode) {
  const char* argv[] = {"tev", mode, "-n", bankFile(), nullptr};
  tev::Sink out, err;
  for (auto _ : state) {
    out.clear();
    err.clear();
    if (tev::run(4, argv, out, err) != 0) {
      state.SkipWithError("bank run failed");
      break;
    }
    benchmark::DoNotOptimize(out.text().data());
    benchmark::ClobberMemory();
  }
  state.counters["programs/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kBankPrograms, benchmark::Counter::kIsRate);
  state.counters["output_bytes"] = static_cast<double>(out.text().size());
}

void BM_Bank_All1000LargestF33(benchmark::State& state) { runBank(state, "--all"); }
void BM_Bank_List1000LargestF33(benchmark::State& state) { runBank(state, "--list"); }

BENCHMARK(BM_Bank_All1000LargestF33)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bank_List1000LargestF33)->Unit(benchmark::kMillisecond);

}  // namespace

// --- Editing -----------------------------------------------------------------
// 100 assignments (--set) applied in memory to the largest dump, each
// setting a titled parameter to another text it can show; the edit ends by
// loading the edited dump again.  Against BM_Decode_LargestF33 (one
// conversion): the target is under ten of those.
#include "problem_messages.h"
#include "program_edit.h"
#include "value_entry.h"
#include "value_types.h"

namespace {

void BM_Set_100AssignmentsLargestF33(benchmark::State& state) {
  const ByteVec bytes = largestDump().build();
  const tev::Bytes input(bytes.data(), bytes.size());
  tev::RunLinkTable noLinkTable;
  const tev::LoadedProgram loaded = tev::loadProgram(input, noLinkTable);
  const tev::Program& program = loaded.program;
  // Every titled parameter but a module's first (which may switch it off),
  // in turn, until there are 100: a parameter's second turn takes a third
  // text.
  std::vector<tev::Assignment> assignments;
  for (size_t round = 1; round <= 2 && assignments.size() < 100; ++round) {
    for (size_t m = 0; m < program.modules.size() && assignments.size() < 100; ++m) {
      const tev::ParameterSpan params = program.parametersOf(program.modules[m]);
      for (size_t i = 1; i < params.size() && assignments.size() < 100; ++i) {
        const tev::Parameter& p = params[i];
        // A tied value's texts follow the value that ties it, which an
        // earlier assignment may change.
        if (p.isPlaceholder() || !p.definition->valueType ||
            p.definition->valueType->rule == tev::Rule::Tied)
          continue;
        const auto choices = tev::listValueChoices(program.dump(), p, tev::ValueRole::kOwnValue, 3);
        if (choices.size() <= round) continue;
        const size_t index = static_cast<size_t>(&p - program.parameters.data());
        assignments.push_back(
            {tev::renderAssignmentTarget(program, *loaded.texts, index) + "=" + choices[round].text,
             "--set"});
      }
    }
  }
  if (assignments.size() < 100) {
    state.SkipWithError("fewer than 100 parameters to assign");
    return;
  }
  for (auto _ : state) {
    const tev::EditOutcome outcome = tev::editProgram(input, loaded, assignments, noLinkTable);
    if (!outcome.isEdited()) {
      state.SkipWithError(renderEditRefusal(*outcome.refusal).c_str());
      break;
    }
    benchmark::DoNotOptimize(outcome.bytes.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_Set_100AssignmentsLargestF33);

}  // namespace
