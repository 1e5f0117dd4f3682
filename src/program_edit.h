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
// MODULE is a module as the listing names it ("Dly2", "HPFA", or with the
// chip marker of a two-chip program as listed: "iComp", "iiDly"), or its
// short name with "#k" for its k-th module of that name ("Dly#2"), or "@k"
// for the k-th module of the listing.  TITLE is the parameter's title in the
// verbose listing, with "#k" for its k-th parameter of that title (the
// reverbs repeat some); the master volume and the master mix have a blank
// title, so "MVol=0" names theirs, and a module listed with one value and no
// title ("HPFA  (80Hz)", "Dist (Bypass)") takes "HPFA=100Hz" for it.  Names
// and titles are matched without regard to letter case or surrounding
// blanks.  A controller source without a name is listed as "cc[1,100]" and
// typed back so: the parameter's own source when it has such a one, else the
// lowest source without a name.
//
// An edit keeps every other value the listing shows.  The distortion switch
// decides which word of the master volume's block is shown (dump_layout.h):
// when an assignment moves it, the shown volume is carried to the word now
// shown.  A tied value moves with its tying value (Reverb Size moves RT60),
// and is reported as such.
//
// What changed is reported as values (EditChange): the texts of the program
// before and after the edits compared, in listing order, so a value that
// moved with another is found as well as the ones assigned.  An edit that
// would make the file larger than TEV reads (64,000 bytes) is refused.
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
// chip marker, and "#k" after a title its module repeats; the module alone
// for a module of one parameter ("HPFA"), as the listing names it.
std::string renderAssignmentTarget(const Program& program, const ProgramTexts& texts,
                                   size_t parameter);

// The controller that moves a parameter, as its listed text shows it and an
// assignment takes it back: "EXP[-16dB,+15dB]", "cc[1,100]" for a source
// without a name; "none" without one.
std::string renderControllerText(const ParameterTexts& texts);

// The slot that holds parameter `parameter`, "fk1" to "fk3" (the first of
// several); "" when none does.
std::string renderSlotOf(const Program& program, size_t parameter);

// The assignments of a --set-file text: one a line; blank lines and lines
// whose first character other than a blank is "#" are left out.
std::vector<Assignment> readAssignments(std::string_view text, const std::string& fileName);

// One change an edit made, in the listing's own texts.
struct EditChange {
  // "Comp Ratio" (as renderAssignmentTarget names it), "Pch Level cc" for
  // its controller, "name", or "fk1" to "fk3".
  std::string what;
  // The texts before and after: a value as listed (a tied value may show
  // ""), a controller as "EXP[-16dB,+15dB]" or "cc[1,100]" for a source
  // without a name, a slot as the target it names; "none" for no controller
  // or slot.
  std::string oldText;
  std::string newText;
  // A value that moved with another: that value's target ("Dist Type");
  // empty for one assigned.
  std::string movedWith;
  // The master volume carried to the word the distortion switch now selects:
  // it shows the same text (oldText == newText).
  bool isCarried = false;

  bool isMovedWithAnother() const { return !movedWith.empty(); }
};

struct EditOutcome {
  std::vector<uint8_t> bytes;  // the whole input, edited, when every assignment was taken
  LoadedProgram program;       // those bytes loaded again
  std::vector<EditChange> changes;  // in listing order; empty when nothing shows a change
  // Else why not: the first assignment refused, or the edited program that
  // would not load.
  std::optional<Problem> refusal;
  bool isEdited() const { return !refusal; }
};

// Whether a loaded program may be edited: decoded, and without a problem
// (an edit could not tell a value it sets from one past a cut or misread).
bool isEditable(const LoadedProgram& loaded);

// Why `text` cannot stand in a name field (the program name, the
// algorithm's name field, the Quick Key names): more than 20 characters, or
// one outside printable ASCII; "" when it can.  `what` names the field in
// the reason ("a program name").
std::string refuseNameField(std::string_view text, std::string_view what);

// Applies `assignments` in order to the program of `input` (the bytes it was
// loaded from; `loaded` must be editable): a tied value takes its row from
// the edits before it.  Setting a value to the text it shows changes no
// byte.  The edited program is loaded again on `linkTable` and refused if
// that shows a problem, or when it would be larger than 64,000 bytes.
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
