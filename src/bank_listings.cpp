#include "bank_listings.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "display_texts.h"
#include "file_io.h"
#include "json_writer.h"
#include "linkage.h"
#include "problem_messages.h"
#include "program_json.h"

namespace tev {

namespace {

constexpr const char* kNoAlgorithm = "?";

ProblemSubject subjectOf(const BankRun& run, const BankProgram& p, const LoadedProgram& loaded) {
  return {run.bankFileName, p.position, loaded.program.names.programName};
}

// One line on standard error for a program that failed: its first problem,
// or the algorithm text file that -a could not write.
void reportFailure(Sink& err, const BankRun& run, const BankProgram& p, const LoadedProgram& loaded,
                   bool textFileSaved) {
  const ProblemSubject subject = subjectOf(run, p, loaded);
  if (!loaded.problems.empty()) {
    writeProblemMessages(err, loaded, run.toolName, subject, true);
  } else if (!textFileSaved) {
    err.put(renderProblemMessage(Problem(ProblemKind::kAlgorithmTextFileUnwritable,
                                         renderAlgorithmTextFileName(loaded.program)),
                                 run.toolName, subject));
  }
}

struct ContentsRow {
  std::string position, programName, algorithm, quickKeyNames, notes;
};

// The row of a program as the listing's header lines name it.  A program on
// a user algorithm is named without its link table.
ContentsRow renderContentsRow(const LoadedProgram& loaded) {
  const Program& program = loaded.program;
  ContentsRow row;
  row.programName = program.names.programName;
  row.algorithm = program.layout.number > 0 ? renderAlgorithmName(program) : kNoAlgorithm;
  row.quickKeyNames = program.names.quickKeyNames;
  return row;
}

// The problems that fail a program in the table of contents: all but the
// missing link table of a user algorithm, which a table does not need.
bool failsContents(const LoadedProgram& loaded) {
  return !loaded.problems.empty() && !loaded.hasProblem(ProblemKind::kLinkTableNotNamed);
}

void appendNote(std::string& notes, std::string_view note) {
  if (!notes.empty()) notes += ", ";
  notes += note;
}

std::string renderCount(size_t n, const char* singular, const char* plural) {
  return std::to_string(n) + " " + (n == 1 ? singular : plural);
}

// A line of left-aligned columns (the first right-aligned), two blanks
// apart, without trailing blanks.
std::string renderColumns(const std::vector<std::string_view>& cells, const std::vector<size_t>& widths) {
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += "  ";
    if (i == 0) line.append(widths[0] - std::min(widths[0], cells[0].size()), ' ');
    line += cells[i];
    if (i > 0) line.append(widths[i] - std::min(widths[i], cells[i].size()), ' ');
  }
  line.erase(line.find_last_not_of(' ') + 1);
  line += '\n';
  return line;
}

}  // namespace

int writeAllListings(Sink& out, Sink& err, const BankRun& run, const Bank& bank,
                     RunLinkTable& linkTable) {
  const std::vector<BankProgram> programs = findBankPrograms(bank);
  int status = 0;
  startPage(out, run.options);
  for (const BankProgram& p : programs) {
    const LoadedProgram loaded = loadProgram(programBytes(bank, p), linkTable);
    if (p.position > 1) out.put("\n");
    out.put(renderProgramHeading(subjectOf(run, p, loaded)));
    const ListingEnd end = writeProgramListing(
        out, run.options, {run.facts, run.savedAlgorithmTexts, run.files}, loaded);
    if (end != ListingEnd::kStopped && run.options.withCommentBlocks) writeFooterBlock(out, run.facts);
    if (end == ListingEnd::kFinished) continue;
    status = 1;
    reportFailure(err, run, p, loaded, end != ListingEnd::kFailed || !loaded.problems.empty());
  }
  endPage(out, run.options);
  return status;
}

int writeJsonOfBank(Sink& out, Sink& err, const BankRun& run, const Bank& bank,
                    RunLinkTable& linkTable) {
  const std::vector<BankProgram> programs = findBankPrograms(bank, true);
  const bool withFacts = run.options.withCommentBlocks;
  JsonDocumentWriter writer(
      out, {run.bankFileName, run.linkFileName, withFacts ? &run.facts : nullptr});
  int status = 0;
  for (const BankProgram& p : programs) {
    const LoadedProgram loaded = loadProgram(programBytes(bank, p), linkTable);
    const bool saved =
        !run.options.saveAlgorithmTextFile || !saveAlgorithmTextFileOf(loaded, run.files);
    writeProgramEntry(writer, {p.position, bank.messages[p.message].isTruncated, p.sameAs}, loaded);
    if (loaded.problems.empty() && saved) continue;
    status = 1;
    reportFailure(err, run, p, loaded, saved);
  }
  writer.finish();
  return status;
}

int writeBankContents(Sink& out, Sink& err, const BankRun& run, const Bank& bank,
                      RunLinkTable& linkTable) {
  const std::vector<BankProgram> programs = findBankPrograms(bank, true);
  int status = programs.empty() ? 1 : 0;
  std::vector<ContentsRow> rows;
  rows.reserve(programs.size());
  for (const BankProgram& p : programs) {
    // A duplicate shows what the first of its kind shows, and failed with it.
    ContentsRow row;
    if (p.sameAs) {
      row = rows[p.sameAs - 1];
    } else {
      const LoadedProgram loaded = loadProgram(programBytes(bank, p), linkTable);
      row = renderContentsRow(loaded);
      if (failsContents(loaded)) {
        status = 1;
        reportFailure(err, run, p, loaded, true);
      }
    }
    row.position = std::to_string(p.position);
    row.notes.clear();
    if (p.sameAs) appendNote(row.notes, "same as " + std::to_string(p.sameAs));
    if (bank.messages[p.message].isTruncated) appendNote(row.notes, "truncated");
    rows.push_back(std::move(row));
  }

  const ContentsRow header{"#", "Program", "Algorithm", "Quick Keys", "Notes"};
  auto cellsOf = [](const ContentsRow& r) {
    return std::vector<std::string_view>{r.position, r.programName, r.algorithm, r.quickKeyNames,
                                         r.notes};
  };
  std::vector<size_t> widths;
  for (std::string_view cell : cellsOf(header)) widths.push_back(cell.size());
  for (const ContentsRow& r : rows) {
    const std::vector<std::string_view> cells = cellsOf(r);
    for (size_t i = 0; i < widths.size(); ++i) widths[i] = std::max(widths[i], cells[i].size());
  }

  if (!rows.empty()) out.put(renderColumns(cellsOf(header), widths));
  for (const ContentsRow& r : rows) out.put(renderColumns(cellsOf(r), widths));
  out.printf("%s, %s\n", renderCount(programs.size(), "program", "programs").c_str(),
             renderCount(bank.messages.size() - programs.size(), "other message", "other messages")
                 .c_str());
  if (programs.empty())
    err.put(renderProblemMessage(Problem(ProblemKind::kHoldsNoProgramDump, run.bankFileName),
                                 run.toolName, {run.bankFileName}));
  return status;
}

}  // namespace tev
