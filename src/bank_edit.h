// Editing programs of a bank (--set with --program N or --all): each program
// dump message is edited as a file holding it alone is (program_edit.h), and
// the whole file comes out with only the edited messages changed: the other
// messages and every byte between messages stay as they were.
//
// Nothing is written when an assignment cannot be taken: a first pass edits
// every chosen program and keeps nothing but what it found; the second edits
// them again and writes the file as it goes.  Memory stays at one program
// besides the file, whatever the number of programs.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "bank_reader.h"
#include "problem_messages.h"
#include "program_edit.h"
#include "sink.h"

namespace tev {

// Which programs an edit of a bank changes.
struct BankEditChoice {
  size_t position = 0;           // --program N: that program, from 1
  bool isEveryProgram = false;   // --all: every program that has what is named
};

// Called for each program as it is written edited, in file order: the
// program as messages name it and its edit.  Where the change report of each
// program goes, led by renderProblemSubject(program).
using EditedProgramReport =
    std::function<void(const ProblemSubject& program, const EditOutcome& edit)>;

struct BankEdit {
  const std::string& toolName;
  const std::string& bankFileName;
  const std::vector<Assignment>& assignments;
  BankEditChoice choice;
  EditedProgramReport report;  // may be empty
};

// Edits the programs of `bank` that `edit` chooses, on `linkTable`, and
// writes the whole file to `out`; notes and refusals go to `err`.  Returns
// the status: 0, or 1 with nothing written to `out`.
//
// With --program N that program must load and take every assignment.  With
// --all a program takes the assignments that name what it has; one note on
// `err` for each program that lacks something named, and for each that does
// not load (its bytes stay); an assignment that no program takes, or that a
// program with its target refuses, ends the edit.
int writeEditedBank(const Bank& bank, const BankEdit& edit, RunLinkTable& linkTable, Sink& out,
                    Sink& err);

}  // namespace tev
