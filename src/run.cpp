#include "run.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank_listings.h"
#include "bank_reader.h"
#include "comment_blocks.h"
#include "comparison.h"
#include "file_io.h"
#include "input_files.h"
#include "midi_modes.h"
#include "options.h"
#include "problem_messages.h"
#include "program_edit.h"
#include "program_modes.h"
#include "program_loader.h"
#include "split_files.h"
#include "version.h"

namespace tev {

namespace {

// "--help" and "--version" answer before anything else is read, even before
// an unknown option is refused; the first of them before any "--" decides.
// Returns -1 when neither is present.
int answerHelpOrVersion(int argc, const char* const* argv, Sink& out) {
  const int endOfOptions = findEndOfOptions(argc, argv);
  for (int i = 1; i < endOfOptions; ++i) {
    if (!argv[i]) continue;
    if (takesValue(argv[i])) {
      ++i;
      continue;
    }
    const std::optional<LongOption> option = findLongOption(argv[i]);
    if (option == LongOption::kHelp) {
      out.put(renderUsage(argc > 0 && argv[0] ? argv[0] : "tev"));
      return 0;
    }
    if (option == LongOption::kVersion) {
      out.printf("TEV %s\n", kVersion);
      return 0;
    }
  }
  return -1;
}

RunLinkTable linkTableOf(const CommandLine& line, const InputBytes& read) {
  return RunLinkTable(line.linkFileName,
                      read.linkTableFromStandardInput ? &*read.linkTableFromStandardInput : nullptr);
}

bool readInputs(const CommandLine& line, std::FILE* in, size_t maxBytes, Sink& err,
                InputBytes& read) {
  if (readInputFiles(line, in, maxBytes, read)) return true;
  err.put(renderProblemMessage(cannotOpenInput(line.dumpFileName), line.programName,
                               {line.dumpFileName}));
  return false;
}

// The modes of one program: the listing, --json and --dot, of the program
// that the first `kMaxFileBytes` bytes of `input` hold.
int convertProgram(const CommandLine& line, const Bytes& input, RunLinkTable& linkTable, Sink& out,
                   Sink& err) {
  const LoadedProgram loaded =
      loadProgram(Bytes(input.data(), std::min(input.size(), kMaxFileBytes)), linkTable);
  if (line.mode == Mode::kRoutingGraph) return runRoutingGraphMode(out, err, line, loaded);
  if (line.options.json) return runJsonMode(out, err, line, readRunCommentFacts(line), loaded);
  return runListingMode(out, err, line, readRunCommentFacts(line), loaded);
}

// --all, --list and --split: the file read whole, up to 16 MiB.
int convertBank(const CommandLine& line, std::FILE* in, Sink& out, Sink& err) {
  const char* tool = line.programName.c_str();
  InputBytes read;
  if (!readInputs(line, in, kMaxBankBytes + 1, err, read)) return 1;
  if (read.dump.size() > kMaxBankBytes) {
    err.printf("%s: ERROR: input file %s is larger than 16 MiB.\n", tool, line.dumpFileName.c_str());
    return 1;
  }
  Bank bank;
  readBank(Bytes(read.dump.data(), read.dump.size()), bank);
  const bool holdsProgram = holdsProgramDump(bank);
  if (line.mode == Mode::kSplit) {
    if (!holdsProgram) {
      err.printf("%s: ERROR: %s holds no QMX-7400 program dump.\n", tool, line.dumpFileName.c_str());
      return 1;
    }
    return writeSplitFiles(out, err, line.programName, bank, line.splitDirectory);
  }

  RunLinkTable linkTable = linkTableOf(line, read);
  // A file without a program dump message is converted as a single file
  // (it may still hold a dump from its start).
  if (line.mode == Mode::kAll && !holdsProgram)
    return convertProgram(line, bank.bytes, linkTable, out, err);
  const BankRun run{line.programName, line.options, readRunCommentFacts(line),
                    {line.dumpFileName, line.linkFileName}};
  if (line.mode == Mode::kList) return writeBankContents(out, err, run, bank, linkTable);
  if (line.options.json) return writeJsonOfBank(out, err, run, bank, linkTable);
  return writeAllListings(out, err, run, bank, linkTable);
}

// --set and --set-file: the dump with the assignments applied, to standard
// output; nothing at all when one of them cannot be taken.
int editProgramFile(const CommandLine& line, std::FILE* in, Sink& out, Sink& err) {
  const char* tool = line.programName.c_str();
  if (out.isTerminal()) {
    err.printf("%s: ERROR: --set writes a binary program dump; redirect standard output to a "
               "file (%s --set ... %s > edited.syx).\n",
               tool, tool, line.dumpFileName.c_str());
    return 1;
  }
  std::vector<Assignment> assignments;
  for (const EditSource& source : line.edits) {
    if (!source.isFile) {
      assignments.push_back({source.text, "--set"});
      continue;
    }
    std::string text;
    if (!readRegularFile(source.text, kMaxFileBytes + 1, text)) {
      err.printf("%s: ERROR: cannot read assignment file %s.\n", tool, source.text.c_str());
      return 1;
    }
    // A file cut at the limit could end inside an assignment.
    if (text.size() > kMaxFileBytes) {
      err.printf("%s: ERROR: assignment file %s is larger than 64,000 bytes.\n", tool,
                 source.text.c_str());
      return 1;
    }
    for (Assignment& a : readAssignments(text, source.text)) assignments.push_back(std::move(a));
  }
  InputBytes read;
  if (!readInputs(line, in, kMaxFileBytes + 1, err, read)) return 1;
  // A larger file could not be written back whole.
  if (read.dump.size() > kMaxFileBytes) {
    err.printf("%s: ERROR: %s is larger than 64,000 bytes; it is not edited.\n", tool,
               line.dumpFileName.c_str());
    return 1;
  }
  const Bytes input(read.dump.data(), read.dump.size());
  RunLinkTable linkTable = linkTableOf(line, read);
  const LoadedProgram loaded = loadProgram(input, linkTable);
  if (!isEditable(loaded)) {
    writeProblemMessages(err, loaded, line.programName, {line.dumpFileName});
    err.printf("%s: ERROR: %s is not edited.\n", tool, line.dumpFileName.c_str());
    return 1;
  }
  const EditOutcome edited = editProgram(input, loaded, assignments, linkTable);
  if (!edited.isEdited()) {
    err.printf("%s: ERROR: %s; nothing was written.\n", tool, edited.refusal.c_str());
    return 1;
  }
  out.put(std::string_view(reinterpret_cast<const char*>(edited.bytes.data()), edited.bytes.size()));
  return 0;
}

int runCommandLine(const CommandLine& line, std::FILE* in, Sink& out, Sink& err, MidiSystem* midi) {
  switch (line.mode) {
    case Mode::kListing:
    case Mode::kRoutingGraph: {
      InputBytes read;
      if (!readInputs(line, in, kMaxFileBytes, err, read)) return 1;
      RunLinkTable linkTable = linkTableOf(line, read);
      return convertProgram(line, Bytes(read.dump.data(), read.dump.size()), linkTable, out, err);
    }
    case Mode::kDiff: return runComparison(line, in, out, err);
    case Mode::kAll:
    case Mode::kList:
    case Mode::kSplit: return convertBank(line, in, out, err);
    case Mode::kSet: return editProgramFile(line, in, out, err);
    case Mode::kPorts:
    case Mode::kReceive:
    case Mode::kSend:
      return runMidiMode(line, in, out, err, midi,
                         [&](Sink& edited) { return editProgramFile(line, in, edited, err); });
  }
  return 1;
}

}  // namespace

int run(int argc, const char* const* argv, Sink& out, Sink& err) {
  return run(argc, argv, stdin, out, err);
}

int run(int argc, const char* const* argv, std::FILE* in, Sink& out, Sink& err) {
  return run(argc, argv, in, out, err, nullptr);
}

int run(int argc, const char* const* argv, std::FILE* in, Sink& out, Sink& err, MidiSystem* midi) {
  out.setHtmlEscape(false);
  int answered = answerHelpOrVersion(argc, argv, out);
  if (answered >= 0) return answered;
  const int troubleStatus = outputFailureStatus(argc, argv);
  try {
    CommandLine line;
    if (!parseCommandLine(argc, argv, out, err, line)) return troubleStatus;
    return runCommandLine(line, in, out, err, midi);
  } catch (const std::bad_alloc&) {
    out.setHtmlEscape(false);
    err.put("tev: out of memory\n");
    return troubleStatus;
  }
}

int outputFailureStatus(int argc, const char* const* argv) {
  return hasLongOption(argc, argv, LongOption::kDiff) ? kComparisonTrouble : 1;
}

}  // namespace tev
