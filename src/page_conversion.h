// The browser page's conversions: a program's listing, JSON document and
// routing graph from one reading of its files and one load of the program,
// and a bank's table of contents from the bank as read, each output byte for
// byte what its command line prints; and what a file the user picked holds,
// told by the rules the command line reads files by.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "bank_reader.h"
#include "bytes.h"
#include "memory_files.h"
#include "program_edit.h"
#include "program_loader.h"
#include "sink.h"
#include "value_entry.h"

namespace tev {

// One output as a command line gives it: exit status, standard output and
// standard error.
struct CommandOutput {
  int status = 1;
  Sink out;
  Sink err;
};

// A value the listing shows, which the page lets the user change there.
struct PageValue {
  size_t offset = 0;   // of its listed text in the listing's standard output, in bytes
  size_t length = 0;
  size_t parameter = 0;  // index in Program::parameters
  std::string target;    // naming it in an assignment: "Dly2 Delay"
  std::string text;        // its own value's text: "0.425"
  std::string controller;  // "EXP[-16dB,+15dB]", or "" without one
  std::string slot;        // "fk2", or "" when no slot holds it
};

struct PageConversion {
  CommandOutput listing;       // `tev ARGS`
  CommandOutput json;          // `tev --json ARGS`
  CommandOutput routingGraph;  // `tev --dot ARGS`
  // The loaded program's problems, in the order met; empty when the command
  // line or the dump file could not be read (then each output's `err` says
  // why).
  std::vector<Problem> problems;
  // The listing holds the program's modules, not only the lines that say
  // why it cannot: the program was decoded.
  bool holdsListing = false;
  // Each value the listing shows, in listing order (none when it holds no
  // listing).
  std::vector<PageValue> values;
  // Where the program name stands in the listing's "Program Name" line, in
  // bytes of its standard output (a blank name: the blank column before the
  // line's comment); nameLength 0 when the listing has no such line.
  size_t nameOffset = 0;
  size_t nameLength = 0;
  // The program listed: after the assignments, when there were any.
  LoadedProgram loaded;
  // With assignments: the edited file as `tev --set` writes it, or the
  // messages `tev --set` prints when it refuses them (then no output is
  // made).
  std::vector<uint8_t> editedBytes;
  std::string editRefusal;
  // What the edit changed, in listing order (as tev --set reports it).
  std::vector<EditChange> editChanges;
  // The size of the dump file read, which an edit writes back whole.
  size_t dumpBytes = 0;
};

// Converts as `tev ARGS`, `tev --json ARGS` and `tev --dot ARGS` would, with
// `files` for the current directory, where `argv` (argv[0] the program name)
// holds option letters and file names but no long option.  The command line,
// "tev.dat", the dump, the link table and the side files are each read once;
// what the run writes (-a) stays in `files`.
// Non-empty `assignments` (program_edit.h) are applied first, as
// `tev --set A ... ARGS` applies them, and the edited dump is converted:
// its outputs are those of the edited file under the dump's name.
void convertForPage(int argc, const char* const* argv, MemoryFiles& files,
                    PageConversion& conversion,
                    const std::vector<std::string>& assignments = {});

// convertForPage without assignments, and without linking the editor: what
// the page's first module, which only lists, converts with.
void convertForPageListing(int argc, const char* const* argv, MemoryFiles& files,
                           PageConversion& conversion);

// The valid texts of the own value of `conversion.values[value]` as the
// program stands, at most `limit` of them (listValueChoices).
std::vector<ValueChoice> listPageValueChoices(const PageConversion& conversion, size_t value,
                                              size_t limit);

// What `tev --list FILE` prints, where `bank` is FILE read whole (at most
// kMaxBankBytes) and `toolName` is argv[0]: the bank's table of contents.
void listBankContents(const Bank& bank, const std::string& fileName, const std::string& toolName,
                      CommandOutput& output);

// What a file holds, as the command line would read it.
enum class FileContent {
  kOther,
  // A program dump: one `tev FILE` converts (binary or hex text), or a bank
  // whose messages `tev --all FILE` finds one among.
  kProgramDump,
  kLinkTable,  // a link table message where one must start, ending in its end mark
};

// What `file`, a whole file's bytes, holds.  Reads the whole file only when
// its first 64,000 bytes hold no dump and it is no larger than a bank.
FileContent findFileContent(const Bytes& file);

// Whether `tev --set` would take the program of `conversion` (as it stands,
// after its assignments) to edit: an editable program (isEditable) in a file
// it can write back whole.  The page offers no edit otherwise.
bool isPageEditable(const PageConversion& conversion);

// The valid texts of the own value of `conversion.values[value]`, described
// as a refused entry describes them ("0.000 to 25.755 in steps of 0.001",
// "Off, On"); empty when there is no such value.
std::string describePageValueChoices(const PageConversion& conversion, size_t value);

// Whether those texts are one run of numbers ("0.000 to 25.755 in steps of
// 0.001"), which the page offers as a text field rather than a list.
bool isPageValueOneRun(const PageConversion& conversion, size_t value);

}  // namespace tev
