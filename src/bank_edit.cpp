#include "bank_edit.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "file_access.h"

namespace tev {

namespace {

// Bytes of the file handed on as they stand, a piece at a time: the sink
// holds what it is given until it writes, and a stretch of the file before
// program N can be most of 16 MiB.
void putUnchanged(Sink& out, const uint8_t* data, size_t size) {
  constexpr size_t kPieceBytes = 64 * 1024;
  for (size_t at = 0; at < size; at += kPieceBytes)
    out.put(std::string_view(reinterpret_cast<const char*>(data + at), std::min(kPieceBytes, size - at)));
}

// What became of one program of the bank.
enum class ProgramFate {
  kLeft,     // not chosen, or left as it was: its bytes are written as read
  kEdited,   // the edit's bytes are written in its place
  kRefused,  // the edit ends; the message is said
};

class BankEditor {
 public:
  BankEditor(const Bank& bank, const BankEdit& edit, RunLinkTable& linkTable, Sink& err)
      : bank_(bank),
        edit_(edit),
        linkTable_(linkTable),
        err_(err),
        notes_(err, edit.toolName),
        isTaken_(edit.assignments.size(), false),
        namedBy_(edit.assignments.size()) {}

  // The first pass: every chosen program edited, its notes said, nothing
  // kept.  False after the message that ends the edit.
  bool check();
  // The second: the file written with the edited programs in place.
  bool write(Sink& out);

 private:
  bool isChosen(const BankProgram& p) const {
    return edit_.choice.isEveryProgram || p.position == edit_.choice.position;
  }
  ProgramFate editProgramOf(const BankProgram& p, bool isChecking, EditOutcome& outcome);
  // A refusal ends the edit: the notes before it are counted up first.
  void say(const Problem& problem, const ProblemSubject& subject) {
    notes_.finish();
    err_.put(renderProblemMessage(problem, edit_.toolName, subject));
  }

  const Bank& bank_;
  const BankEdit& edit_;
  RunLinkTable& linkTable_;
  Sink& err_;
  RepeatedMessages notes_;  // of the programs left as they were
  // For each assignment: whether a program took it, and what it named in a
  // program that lacks it.
  std::vector<bool> isTaken_;
  std::vector<std::string> namedBy_;
  // The size of the file as the second pass will write it.
  size_t outputBytes_ = 0;
};

ProgramFate BankEditor::editProgramOf(const BankProgram& p, bool isChecking, EditOutcome& outcome) {
  const Bytes message = messageBytes(bank_, p);
  const LoadedProgram loaded = loadProgram(programBytes(bank_, p), linkTable_);
  const ProblemSubject subject(edit_.bankFileName, p.position, loaded.program.names.programName);
  const bool isWhole = message.size() <= kMaxFileBytes;
  if (!isWhole || !isEditable(loaded)) {
    const Problems causes =
        isWhole ? loaded.problems : Problems{Problem(ProblemKind::kDumpTooLargeToEdit)};
    if (edit_.choice.isEveryProgram) {
      if (isChecking) {
        Problem left(ProblemKind::kBankProgramNotEdited, edit_.bankFileName, 1);
        left.causes = causes;
        notes_.put(left, subject);
      }
      return ProgramFate::kLeft;
    }
    notes_.finish();
    writeProblemMessages(err_, causes, edit_.toolName, subject);
    if (isWhole) say(Problem(ProblemKind::kNotEdited), subject);
    return ProgramFate::kRefused;
  }

  std::vector<Assignment> taken;
  std::string lacking;
  long lackingCount = 0;
  for (size_t i = 0; i < edit_.assignments.size(); ++i) {
    const Assignment& a = edit_.assignments[i];
    std::string named;
    if (!edit_.choice.isEveryProgram || hasAssignmentTarget(loaded, a, named)) {
      taken.push_back(a);
      isTaken_[i] = true;
      continue;
    }
    if (namedBy_[i].empty()) namedBy_[i] = named;
    lacking += (lacking.empty() ? "" : ", ") + named;
    ++lackingCount;
  }
  if (isChecking && lackingCount > 0) {
    Problem lacks(ProblemKind::kProgramLacksTargets, edit_.bankFileName, lackingCount);
    lacks.text = lacking;
    notes_.put(lacks, subject);
  }
  if (taken.empty()) return ProgramFate::kLeft;

  outcome = editProgram(message, loaded, taken, linkTable_);
  if (!outcome.isEdited()) {
    Problem refused(ProblemKind::kBankProgramNotEdited, edit_.bankFileName);
    refused.causes.push_back(std::move(*outcome.refusal));
    say(refused, subject);
    return ProgramFate::kRefused;
  }
  if (isChecking) outputBytes_ = outputBytes_ + outcome.bytes.size() - message.size();
  if (!isChecking && edit_.report) edit_.report(subject, outcome);
  return ProgramFate::kEdited;
}

bool BankEditor::check() {
  outputBytes_ = bank_.bytes.size();
  BankProgramReader programs(bank_);
  size_t count = 0;
  for (BankProgram p; programs.next(p);) {
    ++count;
    if (!isChosen(p)) continue;
    EditOutcome outcome;
    if (editProgramOf(p, true, outcome) == ProgramFate::kRefused) return false;
  }
  if (count == 0) {
    say(Problem(ProblemKind::kHoldsNoProgramDump, edit_.bankFileName), {edit_.bankFileName});
    return false;
  }
  if (!edit_.choice.isEveryProgram && edit_.choice.position > count) {
    say(Problem(ProblemKind::kProgramNotInBank, edit_.bankFileName,
                static_cast<long>(edit_.choice.position), static_cast<long>(count)),
        {edit_.bankFileName});
    return false;
  }
  notes_.finish();
  for (size_t i = 0; i < edit_.assignments.size(); ++i) {
    if (isTaken_[i]) continue;
    Problem untaken(ProblemKind::kAssignmentTakenByNoProgram, edit_.assignments[i].origin);
    untaken.text = edit_.assignments[i].text;
    untaken.secondText = namedBy_[i];
    say(untaken, {edit_.bankFileName});
    return false;
  }
  // A file TEV could not read again is not written: names that grow by a
  // few bytes in each of thousands of programs can carry a full bank past
  // its limit.
  if (const std::optional<Problem> tooLarge = findOutputTooLarge(outputBytes_, count)) {
    say(*tooLarge, {edit_.bankFileName});
    return false;
  }
  return true;
}

bool BankEditor::write(Sink& out) {
  const Bytes& file = bank_.bytes;
  size_t written = 0;
  BankProgramReader programs(bank_);
  for (BankProgram p; programs.next(p);) {
    if (!isChosen(p)) continue;
    EditOutcome outcome;
    const ProgramFate fate = editProgramOf(p, false, outcome);
    // The same bytes edit the same way in both passes: a refusal here would
    // have ended the first.
    if (fate == ProgramFate::kRefused) return false;
    if (fate == ProgramFate::kLeft) continue;
    putUnchanged(out, file.data() + written, p.message.offset - written);
    putUnchanged(out, outcome.bytes.data(), outcome.bytes.size());
    written = p.message.offset + p.message.length;
  }
  putUnchanged(out, file.data() + written, file.size() - written);
  return true;
}

}  // namespace

int writeEditedBank(const Bank& bank, const BankEdit& edit, RunLinkTable& linkTable, Sink& out,
                    Sink& err) {
  BankEditor editor(bank, edit, linkTable, err);
  if (!editor.check()) return 1;
  return editor.write(out) ? 0 : 1;
}

}  // namespace tev
