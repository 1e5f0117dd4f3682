#include "run_modes.h"

#include <algorithm>
#include <string_view>

#include "bank_edit.h"
#include "bank_listings.h"
#include "bank_reader.h"
#include "comparison.h"
#include "midi_modes.h"
#include "listing_rebuild.h"
#include "problem_messages.h"
#include "program_loader.h"
#include "program_modes.h"
#include "split_files.h"

namespace tev {

namespace {

RunLinkTable linkTableOf(const RunInputs& inputs) { return runLinkTableOf(inputs.file(1)); }

void report(Sink& err, const CommandLine& line, const Problem& problem) {
  err.put(renderProblemMessage(problem, line.programName, {line.dumpFileName}));
}

// The modes of one program: the listing, --json and --dot, of the program
// that the first `kMaxFileBytes` bytes of `input` hold.
int convertProgram(const CommandLine& line, const RunInputs& inputs, const Bytes& input,
                   RunLinkTable& linkTable, FileTarget& files, Sink& out, Sink& err) {
  const LoadedProgram loaded =
      loadProgram(Bytes(input.data(), std::min(input.size(), kMaxFileBytes)), linkTable);
  if (line.mode == Mode::kRoutingGraph) return runRoutingGraphMode(out, err, line, loaded);
  if (line.options.json) return runJsonMode(out, err, line, inputs, files, loaded);
  return runListingMode(out, err, line, inputs, files, loaded);
}

// --all, --list and --split: the file read whole, up to 16 MiB.
int convertBank(const CommandLine& line, const RunInputs& inputs, FileTarget& files, Sink& out,
                Sink& err) {
  const ByteBuffer& bytes = inputs.dump().bytes;
  if (bytes.size() > kMaxBankBytes) {
    report(err, line, Problem(ProblemKind::kBankTooLarge, line.dumpFileName));
    return 1;
  }
  Bank bank;
  readBank(Bytes(bytes.data(), bytes.size()), bank);
  const bool holdsProgram = holdsProgramDump(bank);
  if (line.mode == Mode::kSplit) {
    if (!holdsProgram) {
      report(err, line, Problem(ProblemKind::kHoldsNoProgramDump, line.dumpFileName));
      return 1;
    }
    return writeSplitFiles(out, err, line.programName, bank, line.dumpFileName,
                           line.splitDirectory, files);
  }

  RunLinkTable linkTable = linkTableOf(inputs);
  // A file without a program dump message is converted as a single file
  // (it may still hold a dump from its start).
  if (line.mode == Mode::kAll && !holdsProgram)
    return convertProgram(line, inputs, bank.bytes, linkTable, files, out, err);
  const BankRun run{line.programName,        line.options, line.dumpFileName, line.linkFileName,
                    inputs.facts,            inputs.savedAlgorithmTexts,       files};
  if (line.mode == Mode::kList) return writeBankContents(out, err, run, bank, linkTable);
  if (line.options.json) return writeJsonOfBank(out, err, run, bank, linkTable);
  return writeAllListings(out, err, run, bank, linkTable);
}

// The assignments in command-line order, those of each assignment file in
// its order; nothing after the message when a file cannot be used.
std::optional<std::vector<Assignment>> gatherAssignments(const CommandLine& line,
                                                         const RunInputs& inputs,
                                                         Problems& problems) {
  std::vector<Assignment> assignments;
  size_t fileIndex = 0;
  for (const EditSource& source : line.edits) {
    if (!source.isFile) {
      assignments.push_back({source.text, "--set"});
      continue;
    }
    const InputFile& file = inputs.assignmentFiles.at(fileIndex++);
    if (!file.isRead) {
      problems.emplace_back(ProblemKind::kAssignmentFileUnreadable, file.name);
      return std::nullopt;
    }
    // A file cut at the limit could end inside an assignment.
    if (file.bytes.size() > kMaxFileBytes) {
      problems.emplace_back(ProblemKind::kAssignmentFileTooLarge, file.name);
      return std::nullopt;
    }
    const std::string_view text(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
    for (Assignment& a : readAssignments(text, file.name)) assignments.push_back(std::move(a));
  }
  return assignments;
}

// --set with --program N or --all: the programs of a bank edited, the whole
// file to `edited`.
int writeEditedBankFile(const CommandLine& line, const RunInputs& inputs, Sink& edited, Sink& err) {
  Problems problems;
  const std::optional<std::vector<Assignment>> assignments = gatherAssignments(line, inputs, problems);
  const InputFile& dump = inputs.dump();
  if (assignments && !dump.isRead) problems.push_back(cannotOpenInput(line.dumpFileName));
  if (assignments && dump.isRead && dump.bytes.size() > kMaxBankBytes)
    problems.emplace_back(ProblemKind::kBankTooLarge, line.dumpFileName);
  if (!problems.empty()) {
    writeProblemMessages(err, problems, line.programName, {line.dumpFileName});
    return 1;
  }
  Bank bank;
  readBank(Bytes(dump.bytes.data(), dump.bytes.size()), bank);
  RunLinkTable linkTable = linkTableOf(inputs);
  // Each change line led by the program: "program 3 (Chorus Echo) of
  // backup.syx: Comp Ratio: 4:1 -> 3:1"; past a few, only counted.
  RepeatedMessages changes(err, std::string());
  const EditedProgramReport reportChanges = [&changes](const ProblemSubject& program,
                                                       const EditOutcome& outcome) {
    const std::string subject = renderProblemSubject(program);
    for (const EditChange& change : outcome.changes) changes.put(subject + ": " + renderEditChange(change));
  };
  const BankEdit edit{line.programName, line.dumpFileName, *assignments,
                      BankEditChoice{line.chosenProgram, line.isEditingEveryProgram}, reportChanges};
  const int status = writeEditedBank(bank, edit, linkTable, edited, err);
  changes.finish();
  return status;
}

// --set and --set-file: the edited file to `edited` (standard output, or
// what --send sends); nothing at all when one of the assignments cannot be
// taken.
int writeEditedFile(const CommandLine& line, const RunInputs& inputs, Sink& edited, Sink& err) {
  if (line.chosenProgram != 0 || line.isEditingEveryProgram)
    return writeEditedBankFile(line, inputs, edited, err);
  Problems problems;
  const std::optional<EditOutcome> outcome = editInputs(line, inputs, problems);
  if (!outcome) {
    writeProblemMessages(err, problems, line.programName, {line.dumpFileName});
    return 1;
  }
  edited.put(std::string_view(reinterpret_cast<const char*>(outcome->bytes.data()), outcome->bytes.size()));
  for (const EditChange& change : outcome->changes) err.put(renderEditChange(change));
  return 0;
}

int editProgramFile(const CommandLine& line, const RunInputs& inputs, Sink& out, Sink& err) {
  if (out.isTerminal()) {
    Problem problem(ProblemKind::kBinaryToTerminal, line.dumpFileName);
    problem.text = line.programName;
    report(err, line, problem);
    return 1;
  }
  return writeEditedFile(line, inputs, out, err);
}

// --from-listing and --from-json: the dump (or bank) to standard output;
// nothing at all when a line or a value cannot be taken.
int rebuildDumpFile(const CommandLine& line, const RunInputs& inputs, Sink& out, Sink& err) {
  const char* option = line.mode == Mode::kFromJson ? "--from-json" : "--from-listing";
  if (out.isTerminal()) {
    Problem problem(ProblemKind::kBinaryToTerminal, line.dumpFileName);
    problem.text = line.programName;
    problem.secondText = option;
    report(err, line, problem);
    return 1;
  }
  RunLinkTable linkTable = linkTableOf(inputs);
  const InputFile* base = inputs.base ? &*inputs.base : nullptr;
  // A listing's dumps are written as they are made, once every program is
  // known to rebuild.
  const RebuiltBytesOutput write = [&out](const uint8_t* data, size_t size) {
    out.put(std::string_view(reinterpret_cast<const char*>(data), size));
  };
  const RebuildOutcome rebuilt =
      line.mode != Mode::kFromJson ? rebuildFromListing(inputs.dump(), linkTable, base, write)
      : inputs.documentStream
          ? rebuildFromJson(*inputs.documentStream, inputs.dump().name, linkTable, base)
          : rebuildFromJson(inputs.dump(), linkTable, base);
  if (!rebuilt.isRebuilt()) {
    writeProblemMessages(err, rebuilt.problems, line.programName, {line.dumpFileName});
    return 1;
  }
  // What TEV could not read again is not written.
  {
    Bank written;
    readBank(Bytes(rebuilt.bytes.data(), rebuilt.bytes.size()), written);
    if (const std::optional<Problem> tooLarge =
            findOutputTooLarge(rebuilt.bytes.size(), countBankMessages(written).programs)) {
      report(err, line, *tooLarge);
      return 1;
    }
  }
  if (rebuilt.note) report(err, line, *rebuilt.note);
  write(rebuilt.bytes.data(), rebuilt.bytes.size());
  return 0;
}

}  // namespace

std::optional<EditOutcome> editInputs(const CommandLine& line, const RunInputs& inputs,
                                      Problems& problems) {
  const std::optional<std::vector<Assignment>> assignments = gatherAssignments(line, inputs, problems);
  if (!assignments) return std::nullopt;
  const InputFile& dump = inputs.dump();
  if (!dump.isRead) {
    problems.push_back(cannotOpenInput(line.dumpFileName));
    return std::nullopt;
  }
  if (dump.bytes.size() > kMaxBankBytes) {
    problems.emplace_back(ProblemKind::kBankTooLarge, line.dumpFileName);
    return std::nullopt;
  }
  // A file of several programs: which to edit is not guessed.
  {
    Bank bank;
    readBank(Bytes(dump.bytes.data(), dump.bytes.size()), bank);
    const size_t programs = countBankMessages(bank).programs;
    if (programs > 1) {
      problems.emplace_back(ProblemKind::kEditNeedsProgramChoice, line.dumpFileName,
                            static_cast<long>(programs));
      return std::nullopt;
    }
  }
  // A larger file could not be written back whole.
  if (dump.bytes.size() > kMaxFileBytes) {
    problems.emplace_back(ProblemKind::kDumpTooLargeToEdit, line.dumpFileName);
    return std::nullopt;
  }
  const Bytes input(dump.bytes.data(), dump.bytes.size());
  RunLinkTable linkTable = linkTableOf(inputs);
  const LoadedProgram loaded = loadProgram(input, linkTable);
  if (!isEditable(loaded)) {
    problems = loaded.problems;
    problems.emplace_back(ProblemKind::kNotEdited, line.dumpFileName);
    return std::nullopt;
  }
  EditOutcome edited = editProgram(input, loaded, *assignments, linkTable);
  if (!edited.isEdited()) {
    problems.push_back(std::move(*edited.refusal));
    return std::nullopt;
  }
  return edited;
}

int runMode(const CommandLine& line, const RunInputs& inputs, FileTarget& files, Sink& out,
            Sink& err, MidiSystem* midi) {
  if (line.mode == Mode::kPorts || line.mode == Mode::kReceive || line.mode == Mode::kSend) {
    // --send with --set sends what --set writes.
    const ProgramEdit edit = [&line, &inputs, &err](Sink& edited) {
      return writeEditedFile(line, inputs, edited, err);
    };
    return runMidiMode(line, inputs, out, err, midi, edit);
  }
  if (line.mode == Mode::kDiff) return runComparison(line, inputs, out, err);
  if (line.mode == Mode::kSet) return editProgramFile(line, inputs, out, err);
  if (line.mode == Mode::kFromListing || line.mode == Mode::kFromJson)
    return rebuildDumpFile(line, inputs, out, err);
  if (!inputs.dump().isRead) {
    report(err, line, cannotOpenInput(line.dumpFileName));
    return 1;
  }
  switch (line.mode) {
    case Mode::kListing:
    case Mode::kRoutingGraph: {
      RunLinkTable linkTable = linkTableOf(inputs);
      const ByteBuffer& bytes = inputs.dump().bytes;
      return convertProgram(line, inputs, Bytes(bytes.data(), bytes.size()), linkTable, files, out,
                            err);
    }
    case Mode::kAll:
    case Mode::kList:
    case Mode::kSplit: return convertBank(line, inputs, files, out, err);
    case Mode::kDiff:
    case Mode::kSet:
    case Mode::kFromListing:
    case Mode::kFromJson:
    case Mode::kPorts:
    case Mode::kReceive:
    case Mode::kSend: break;  // run above
    case Mode::kImport:
    case Mode::kFind: break;  // the library's (run.cpp)
  }
  return 1;
}

}  // namespace tev
