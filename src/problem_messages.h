// The problems of loading a program (program_loader.h) in words: as the
// listing's comment lines, and as one-line messages on standard error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "program_edit.h"
#include "program_loader.h"
#include "sink.h"

namespace tev {

// A decoder's finding as the listing prints it, and without its last line
// end, as the JSON documents give it.
std::string renderDiagnostic(const Program& program, const Diagnostic& diagnostic);
std::string renderDiagnosticMessage(const Program& program, const Diagnostic& diagnostic);

// The kind's name in the JSON documents and the page: one spelling each,
// as the program schema's messages name them.
const char* nameOfProblemKind(ProblemKind kind);

// The listing's lines for a problem ("# ERROR: ..."), or "" for one the
// listing does not print: those said only on standard error, and the
// decoder's findings, which the listing prints among its diagnostics.
std::string renderProblemLine(const Problem& problem);

// The same without its line end, as the JSON documents give it.
std::string renderProblemListingMessage(const Problem& problem);

// Whether the listing leaves the problem to standard error.
bool isSaidOnlyOnStandardError(const Problem& problem);

// What a message calls the program: its file, or a program of a bank file
// ("program 3 (Chorus Echo) of backup.syx").
struct ProblemSubject {
  // A file of one program is named by the file alone.
  ProblemSubject(std::string file) : fileName(std::move(file)) {}
  ProblemSubject(std::string file, size_t place, std::string name)
      : fileName(std::move(file)), position(place), programName(std::move(name)) {}

  std::string fileName;
  size_t position = 0;      // among a bank's programs from 1; 0 for a file of one
  std::string programName;  // a bank program's, as the listing shows it
};

// "backup.syx", or "program 3 (Chorus Echo) of backup.syx".
std::string renderProblemSubject(const ProblemSubject& subject);

// "# Program 3 (Chorus Echo) of backup.syx\n": where a bank program's listing
// starts, named as its messages name it.
std::string renderProgramHeading(const ProblemSubject& subject);

// What a problem says, without the tool's name and mark: "cannot open input
// file x.syx."
std::string renderProblemSentence(const Problem& problem, const ProblemSubject& subject);

// `text` as a message shows it: well-formed UTF-8 kept as it is, control
// characters and bytes outside UTF-8 escaped visibly ("\0", "\t",
// "\x1b"), so that no byte of a user's file reaches the terminal raw.  A
// backslash stays as it is: escaping twice changes nothing.
std::string escapeControlCharacters(std::string_view text);

// A user's input as a message quotes it: escaped, and cut to its first 60
// characters with "..." after them.
std::string renderInputExcerpt(std::string_view text);

// One line for standard error: "Comp Ratio: 4:1 -> 3:1\n", a tied value
// with " (moved with Dist Type)" after it, the carried master volume as
// "MVol: 0 kept, carried to ...".  A bank's driver puts the program in front.
std::string renderEditChange(const EditChange& change);

// Why an edit was refused, in a sentence without the tool's name: for an
// assignment "edits.txt:3: Dly2 Delay=9: no value shows ...", else what the
// problem says of its file.
std::string renderEditRefusal(const Problem& problem);

// "<tool>: the usage: <tool> --help\n": after a refused command line in
// the modes whose standard output is binary or whose progress is shown.
std::string renderUsagePointer(const std::string& tool);

// "<tool>: ERROR: ...\n" for standard error.
std::string renderProblemMessage(const Problem& problem, const std::string& tool,
                                 const ProblemSubject& subject);

// The messages a mode says of each program of a bank, or of each change it
// makes: a bank of 16 MiB can hold millions of programs, and standard error
// must stay small.  The first kMostRepeatedMessages are said as they come,
// the rest only counted; finish() says how many more there were ("tev: ...
// and 2,396,740 more like these.") and starts the count again.
class RepeatedMessages {
 public:
  static constexpr size_t kMostRepeatedMessages = 10;

  // `tool` leads the count's line; empty for lines said without it (the
  // change lines of an edit).
  RepeatedMessages(Sink& err, std::string tool) : err_(err), tool_(std::move(tool)) {}
  RepeatedMessages(const RepeatedMessages&) = delete;
  RepeatedMessages& operator=(const RepeatedMessages&) = delete;

  // One message, its lines whole.
  void put(std::string_view message);
  void put(const Problem& problem, const ProblemSubject& subject);
  void finish();

 private:
  Sink& err_;
  std::string tool_;
  size_t said_ = 0;
  size_t unsaid_ = 0;
};

// The messages of every problem (a structure error after a link table
// problem is part of that one's message), or of the first only.
void writeProblemMessages(Sink& err, const Problems& problems, const std::string& tool,
                          const ProblemSubject& subject, bool firstOnly = false);
// The same for the problems of `loaded`.
void writeProblemMessages(Sink& err, const LoadedProgram& loaded, const std::string& tool,
                          const ProblemSubject& subject, bool firstOnly = false);

}  // namespace tev

namespace tev {

// What a mode without a listing (--json, --dot) says on standard error for
// a program: the listing's lines for its problems (all the diagnostics for a
// program that does not match its algorithm), and the messages of those the
// listing leaves to standard error.
void writeProblemReport(Sink& err, const LoadedProgram& loaded, const std::string& tool,
                        const ProblemSubject& subject);

}  // namespace tev
