// Editing a program by the texts its listing shows (--set, --set-file): the
// assignments are checked and applied in order to the dump's bytes, and the
// whole input comes back with only the bytes they touch changed.
//
// An assignment is TARGET=VALUE, split at its first "=":
//   name=Night Lead            the program name: at most 20 printable ASCII
//                              characters, taken as written; the name field
//                              grows or shrinks and every later byte moves
//   MODULE TITLE=TEXT          a parameter's value by the text the listing
//                              shows (value_entry.h), or raw:N (raw:N,M for
//                              a two-word time) for its raw words
//   MODULE TITLE cc=SOURCE[LOWER,UPPER]
//                              the controller that moves it, as the listing
//                              shows it ("cc:" in front is allowed); SOURCE
//                              a controller number, chP, EXP, FS1, ... or
//                              raw:N; a parameter without one gets a new
//                              entry at the end of the controller table
//   MODULE TITLE cc=none       removes every controller entry that moves it
//   fk1=MODULE TITLE, fk1=none the first of the three slots (fk2, fk3 alike)
// MODULE is a module as the listing names it ("Dly2", "HPFA", without the
// chip marker of a two-chip program), or its short name with "#k" for its
// k-th module of that name ("Dly#2"), or "@k" for the k-th module of the
// listing.  TITLE is the parameter's title in the verbose listing, with
// "#k" for its k-th parameter of that title (the reverbs repeat some); the
// master volume and the master mix have a blank title, so "MVol=0" names
// theirs.  Names and titles are matched without regard to letter case or
// surrounding blanks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bytes.h"
#include "program_loader.h"

namespace tev {

struct Assignment {
  std::string text;    // as written: "Dly2 Delay=0.500"
  std::string origin;  // where it was written, for messages: "--set", "edits.txt:3"
};

// "MODULE TITLE" naming parameter `parameter` (an index in
// Program::parameters) in an assignment: the module as listed, without a
// chip marker, and "#k" after a title its module repeats.
std::string renderAssignmentTarget(const Program& program, const ProgramTexts& texts,
                                   size_t parameter);

// The assignments of a --set-file text: one a line; blank lines and lines
// whose first character other than a blank is "#" are left out.
std::vector<Assignment> readAssignments(std::string_view text, const std::string& fileName);

struct EditOutcome {
  std::vector<uint8_t> bytes;  // the whole input, edited, when every assignment was taken
  LoadedProgram program;       // those bytes loaded again
  // Else why not: the first assignment refused, or the edited program that
  // would not load.
  std::optional<Problem> refusal;
  bool isEdited() const { return !refusal; }
};

// Whether a loaded program may be edited: decoded, and without a problem
// (an edit could not tell a value it sets from one past a cut or misread).
bool isEditable(const LoadedProgram& loaded);

// Applies `assignments` in order to the program of `input` (the bytes it was
// loaded from; `loaded` must be editable): a tied value takes its row from
// the edits before it.  Setting a value to the text it shows changes no
// byte.  The edited program is loaded again on `linkTable` and refused if
// that shows a problem.
EditOutcome editProgram(const Bytes& input, const LoadedProgram& loaded,
                        const std::vector<Assignment>& assignments, RunLinkTable& linkTable);

// Whether `assignment` names what the editable program `loaded` holds: the
// name and the slots always, a parameter (its value or controller, or the
// one a slot takes) when the program has that module and title.  Else false,
// with `named` the "MODULE TITLE" it looked for.  An assignment that is no
// TARGET=VALUE counts as naming, so that editing it says what is wrong.
bool hasAssignmentTarget(const LoadedProgram& loaded, const Assignment& assignment,
                         std::string& named);

}  // namespace tev
