#include "bank_listings.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "display_texts.h"
#include "file_access.h"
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
void reportFailure(RepeatedMessages& failures, const BankRun& run, const BankProgram& p,
                   const LoadedProgram& loaded, bool textFileSaved) {
  const ProblemSubject subject = subjectOf(run, p, loaded);
  if (!loaded.problems.empty()) {
    Sink line;
    writeProblemMessages(line, loaded, run.toolName, subject, true);
    failures.put(line.text());
  } else if (!textFileSaved) {
    failures.put(Problem(ProblemKind::kAlgorithmTextFileUnwritable,
                         renderAlgorithmTextFileName(loaded.program)),
                 subject);
  }
}

void appendNote(std::string& notes, std::string_view note) {
  if (!notes.empty()) notes += ", ";
  notes += note;
}

struct ContentsRow {
  std::string position, programName, algorithm, quickKeyNames, notes;
};

// The rows of a bank's programs, one at a time, as the listing's header
// lines name each program, from what its dump says of itself: a program on
// a user algorithm is named without its link table.  A duplicate shows what
// the first of its kind shows; the names last rendered are kept for it, so
// a run of copies of one dump is rendered once.
class ContentsRows {
 public:
  const ContentsRow& render(const Bank& bank, const BankProgram& p) {
    const size_t first = p.sameAs ? p.sameAs : p.position;
    if (first != namesOf_) {
      const Program program = loadProgramNames(programBytes(bank, p));
      row_.programName = program.names.programName;
      row_.algorithm = program.layout.number > 0 ? renderAlgorithmName(program) : kNoAlgorithm;
      row_.quickKeyNames = program.names.quickKeyNames;
      namesOf_ = first;
    }
    row_.position = std::to_string(p.position);
    row_.notes.clear();
    if (p.sameAs) appendNote(row_.notes, "same as " + std::to_string(p.sameAs));
    if (p.message.isTruncated) appendNote(row_.notes, "truncated");
    return row_;
  }

 private:
  ContentsRow row_;
  size_t namesOf_ = 0;  // the position whose names row_ holds
};

// The problems that fail a program in the table of contents: all but the
// missing link table of a user algorithm, which a table does not need.
bool failsContents(const LoadedProgram& loaded) {
  return !loaded.problems.empty() && !loaded.hasProblem(ProblemKind::kLinkTableNotNamed);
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
  int status = 0;
  RepeatedMessages failures(err, run.toolName);
  startPage(out, run.options);
  BankProgramReader programs(bank);
  for (BankProgram p; programs.next(p);) {
    const LoadedProgram loaded = loadProgram(programBytes(bank, p), linkTable);
    if (p.position > 1) out.put("\n");
    out.put(renderProgramHeading(subjectOf(run, p, loaded)));
    const ListingEnd end = writeProgramListing(
        out, run.options, {run.facts, run.savedAlgorithmTexts, run.files}, loaded);
    if (end != ListingEnd::kStopped && run.options.withCommentBlocks) writeFooterBlock(out, run.facts);
    if (end == ListingEnd::kFinished) continue;
    status = 1;
    reportFailure(failures, run, p, loaded, end != ListingEnd::kFailed || !loaded.problems.empty());
  }
  endPage(out, run.options);
  failures.finish();
  return status;
}

int writeJsonOfBank(Sink& out, Sink& err, const BankRun& run, const Bank& bank,
                    RunLinkTable& linkTable) {
  const bool withFacts = run.options.withCommentBlocks;
  JsonDocumentWriter writer(
      out, {run.bankFileName, run.linkFileName, withFacts ? &run.facts : nullptr});
  int status = 0;
  RepeatedMessages failures(err, run.toolName);
  BankProgramReader programs(bank, true);
  for (BankProgram p; programs.next(p);) {
    const LoadedProgram loaded = loadProgram(programBytes(bank, p), linkTable);
    const bool saved =
        !run.options.saveAlgorithmTextFile || !saveAlgorithmTextFileOf(loaded, run.files);
    writeProgramEntry(writer, {p.position, p.message.isTruncated, p.sameAs}, loaded);
    if (loaded.problems.empty() && saved) continue;
    status = 1;
    reportFailure(failures, run, p, loaded, saved);
  }
  writer.finish();
  failures.finish();
  return status;
}

int writeBankContents(Sink& out, Sink& err, const BankRun& run, const Bank& bank,
                      RunLinkTable& linkTable) {
  const ContentsRow header{"#", "Program", "Algorithm", "Quick Keys", "Notes"};
  auto cellsOf = [](const ContentsRow& r) {
    return std::vector<std::string_view>{r.position, r.programName, r.algorithm, r.quickKeyNames,
                                         r.notes};
  };
  std::vector<size_t> widths;
  for (std::string_view cell : cellsOf(header)) widths.push_back(cell.size());

  // A first pass finds the widths of the columns and the programs that fail
  // (a duplicate fails with the first of its kind, which is loaded alone); a
  // second renders the rows again and prints them.  No row is kept.
  int status = holdsProgramDump(bank) ? 0 : 1;
  BankCounts counts;
  {
    RepeatedMessages failures(err, run.toolName);
    BankProgramReader programs(bank, true);
    ContentsRows rows;
    for (BankProgram p; programs.next(p);) {
      ++counts.programs;
      const std::vector<std::string_view> cells = cellsOf(rows.render(bank, p));
      for (size_t i = 0; i < widths.size(); ++i) widths[i] = std::max(widths[i], cells[i].size());
      if (p.sameAs) continue;
      const LoadedProgram loaded = loadProgram(programBytes(bank, p), linkTable);
      if (!failsContents(loaded)) continue;
      status = 1;
      reportFailure(failures, run, p, loaded, true);
    }
    counts.messages = programs.messagesRead();
    failures.finish();
  }
  if (holdsProgramDump(bank)) {
    out.put(renderColumns(cellsOf(header), widths));
    BankProgramReader programs(bank, true);
    ContentsRows rows;
    for (BankProgram p; programs.next(p);) out.put(renderColumns(cellsOf(rows.render(bank, p)), widths));
  }
  out.printf("%s, %s\n", renderCount(counts.programs, "program", "programs").c_str(),
             renderCount(counts.messages - counts.programs, "other message", "other messages")
                 .c_str());
  if (!holdsProgramDump(bank))
    err.put(renderProblemMessage(Problem(ProblemKind::kHoldsNoProgramDump, run.bankFileName),
                                 run.toolName, {run.bankFileName}));
  return status;
}

}  // namespace tev
