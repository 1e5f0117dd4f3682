// Every refusal and finding of a run as a value: a kind and its facts.
//
// Loading a program, reading a link table, the command line, size limits,
// splitting a bank, editing and the files a run writes all report what goes
// wrong this way, never as text.  problem_messages is the one place that words
// a problem: as the listing's comment lines, as one-line messages on standard
// error, and as the names the JSON documents and the page use.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tev {

enum class ProblemKind {
  // Loading a program (program_loader.h).
  kCannotOpenInput,  // fileName: an input file that cannot be read
  kNotADump,         // the input holds no QMX-7400 program dump
  // The program is on a user algorithm and the run names no link table
  // (number: the U number).
  kLinkTableNotNamed,
  kLinkTableCannotOpen,  // fileName: the link table
  kLinkTableNotValid,    // no link table message where one must start
  kLinkTableCutShort,    // its records run to the end without the end mark
  // The layout cannot be determined: after a link table problem, or for an
  // algorithm number that names no algorithm, or a table of more modules
  // than a program holds.  isPartOfPrevious when a link table problem just
  // before it is the reason.
  kStructureUnknown,
  // The program states more parameter words than the modules of the link
  // table hold: the table is most likely another user algorithm's.
  // number: the stated count; secondNumber: the table's; fileName: the table.
  kLinkTableOfAnotherAlgorithm,
  // The dump holds fewer words than its modules need; decoding stopped at
  // `offset`.  The listing ends there.
  kDoesNotMatchAlgorithm,
  // The module blocks run past the end of the dump's bytes (at `offset`);
  // the values there read as 0.
  kDumpCutShort,

  // The command line (text: the option as given).
  kUnknownOption,
  kOptionsClash,        // text clashes with secondText, which came first
  kAssignmentMissing,   // --set without its assignment
  kAssignmentFileMissing,  // --set-file without its file name
  kSplitNeedsDirectory,    // number 1: the bank file is missing too
  // text needs a value, or (secondText) one of the modes that take it.
  kOptionNeedsValue,
  kOptionValueRefused,     // text's value secondText is not one it takes
  kNoDumpFileNamed,
  kDiffNeedsTwoFiles,

  // Banks (fileName: the bank file).
  kBankTooLarge,         // more than 16 MiB
  kHoldsNoProgramDump,

  // --split (fileName: the directory or the file; systemError: errno).
  kDirectoryMissing,
  kDirectoryUnusable,
  kNotADirectory,
  kSplitFileExists,
  kSplitFileUnwritable,   // nothing was written
  kSplitFileNotRenamed,   // the files before it are written
  // A program dump message shorter than its own count of parameter words
  // says: it is not written (number: its position; text: its program name).
  kSplitDumpCutShort,

  // The linkage section stops at a link record of another module (text: the
  // record's module, secondText: the module listed there).
  kLinkageMismatch,
  // -a: U<number>.atx cannot be written (fileName: its name).
  kAlgorithmTextFileUnwritable,
  // --dot of a program on factory algorithm F<number>.
  kRoutingNotInDump,

  // Editing (--set, --set-file).
  kBinaryToTerminal,           // fileName: the dump file
  kAssignmentFileUnreadable,   // fileName: the assignment file
  kAssignmentFileTooLarge,
  kDumpTooLargeToEdit,         // fileName: the dump file
  kNotEdited,                  // after the problems that keep it from loading
  // An assignment that cannot be taken: text is the refusal as worded by
  // the editor (fileName: where it was written; text: the assignment;
  // secondText: the reason); nothing is written.
  kAssignmentRefused,
  // The edited program would not load (causes: its first problem).
  kEditedProgramDoesNotLoad,
  // The edited file would be larger than TEV reads (number: its size in
  // bytes); nothing is written.
  kEditedDumpTooLarge,
  // A dump or bank a run would write is larger than TEV reads back (number:
  // its size in bytes; secondNumber 1: a file of several programs, whose
  // limit is 16 MiB); nothing is written.
  kOutputTooLarge,

  // Rebuilding a dump (--from-listing, --from-json; fileName: the listing or
  // document; secondNumber 1 where it is a document).
  kListingTooLarge,       // number: the limit in bytes
  // A line that cannot be taken (number: the line; text: why, with the
  // valid texts where a value is refused); nothing is written.
  kListingLineRefused,
  // text: the place in the document ("programs[0].slots[1]", empty for the
  // whole); secondText: why; number: the byte, or -1 past the reading.
  kJsonDocumentRefused,
  // The dumps of a document would make a larger file than a bank may be
  // (number: its size in bytes); nothing is written.
  kRebuiltBankTooLarge,
  kBaseNotUsable,         // fileName: the base dump; causes: its problems
  kBaseOfAnotherAlgorithm,  // text: the base's algorithm; secondText: the listing's
  kBaseWithoutRebuild,    // --base without --from-listing or --from-json
  kBaseTakesOneProgram,   // a bank listing with --base
  kBaseCannotOpen,        // fileName: the base dump, which cannot be read
  kBaseTooLarge,          // fileName: the base dump; number: the limit in bytes
  // A listing of a bank on a base bank of another count of programs
  // (number: the listing's; secondNumber: the base's; thirdText "document"
  // when a JSON document holds them).
  kBaseProgramCountDiffers,
  // Not a refusal: values the listing does not show took the lowest raw
  // value of their type (number: how many), and listed values whose text
  // several raw values show took the lowest of those (secondNumber).
  kValuesNotInListing,
  // Not a refusal: programs of a document that shows it did not hold every
  // byte of their dump (name bytes that do not print or were left out, a
  // dump cut short), rebuilt without those bytes (number: how many).
  kBytesNotInDocument,

  // The MIDI modes (midi_modes.h).
  kMidiProgramMissing,  // tev-midi is neither beside tev nor on the PATH
  // tev-midi's MIDI modes are not reached from this program.
  kMidiProgramUnreachable,
  kMidiApiMissing,          // --midi-api names a system not built in (text: its name)
  kMidiSystemsNotStarted,   // text: why each failed ("ALSA: ...; JACK: ...")
  // No port matches the one named (text: as named; secondText: the MIDI
  // system; thirdText: the ports there are, "1 name, 2 name", empty for
  // none; number: 1 for an input, 0 for an output; secondNumber: 1 when it
  // is named by its number).
  kMidiPortNotFound,
  // Several ports match the one named (text, secondText, number as above;
  // thirdText: the ports that match).
  kMidiPortAmbiguous,
  // A port cannot be opened (text: its name; secondText: the MIDI system;
  // thirdText: why; number: 1 for an input, 0 for an output).
  kMidiPortNotOpened,
  kPortsReadsNoFile,        // fileName: the first file named
  // --receive with a file named (fileName: the file; text: the tool;
  // secondText: the port as named).
  kReceiveToFileNamed,
  // --receive with standard output on a terminal (text: the tool;
  // secondText: the port as named).
  kReceiveToTerminal,
  kReceivedDumpCutShort,    // number: the bytes that came; it is left out
  kReceivedDumpTooLong,     // number: the bytes it had when it passed the limit; left out
  kReceiveBankFull,         // number: the programs taken before the stop
  kMidiInputOverflow,       // number: the programs taken before the stop
  kMidiInputGone,           // text: the port; number: the whole programs taken
  // No program dump came before the silence that ends a receive (text: the
  // port; seconds: the timeout; number: the whole seconds that other
  // messages kept coming before it, 0 when nothing came).
  kNoDumpReceived,
  kSendFileHoldsNoDump,     // fileName: the file to send; nothing was sent
  // fileName: the file to send; number: the dump's place; nothing was sent.
  kSendDumpCutShort,
  // text: the port; number: the programs sent; secondNumber: of how many.
  kMidiOutputGone,
  // text: the port; secondText: why; number: the program's place;
  // secondNumber: of how many.
  kMidiSendFailed,

  kOutOfMemory,

  // The program library (library/library_modes.h).  fileName: the library.
  kLibraryMissing,       // this program is built without it
  kLibraryNotFound,      // no --library, $TEV_LIBRARY, $XDG_DATA_HOME or $HOME
  kLibraryUnusable,      // it cannot be opened or read (text: why)
  kLibraryForeign,       // a file that is not a TEV program library; left as it is
  kLibraryNewer,         // number: its schema version; secondNumber: the newest known
  kLibraryProgramMissing,  // text: "lib:N", a number the library does not hold
  kFindTermRefused,      // text: the term; secondText: what is wrong with it
  kImportFileSkipped,    // fileName: the file; causes: why (one problem)
  kImportTooLarge,       // fileName: a file past 16 MiB
  kExportTooLarge,       // number: the programs found; more than a bank file holds

  // Files and banks in editing (--set, --set-file).
  // Standard input named twice where an assignment file reads it (text and
  // secondText: the first two that name it).
  kStandardInputReadTwice,
  // Standard output is one of the run's input files (fileName: as named,
  // "-" for standard input; number 1: the file is empty, as a ">" onto it
  // leaves it).  Nothing is read or written.
  kOutputIsInput,
  // --set on a file of several program dumps without --program or --all
  // (fileName: the file; number: how many).
  kEditNeedsProgramChoice,
  // --program N past the file's programs (fileName: the file; number: N;
  // secondNumber: how many it holds).
  kProgramNotInBank,
  // A bank's program that the edit cannot take (said of the program; causes:
  // the refused assignment, or with number 1 the problem that keeps it from
  // loading: then it is a note, and the program stays as it was).
  kBankProgramNotEdited,
  // A note: a program of the bank lacks what some assignments of --all
  // name; they leave it as it was (said of the program; text: what it lacks).
  kProgramLacksTargets,
  // An assignment of --all that no program of the bank can take (fileName:
  // where it was written; text: the assignment; secondText: what it names).
  kAssignmentTakenByNoProgram,
};

struct Problem {
  Problem() = default;
  explicit Problem(ProblemKind problemKind, std::string file = std::string(), long first = 0,
                   long second = 0)
      : kind(problemKind), fileName(std::move(file)), number(first), secondNumber(second) {}

  ProblemKind kind{};
  std::string fileName;
  std::string text;
  std::string secondText;
  std::string thirdText;
  long offset = 0;
  long number = 0;
  long secondNumber = 0;
  double seconds = 0;     // a span of time the message states
  int systemError = 0;  // errno of a failed file operation
  // A structure error caused by the link table problem just before it: the
  // messages say them as one.
  bool isPartOfPrevious = false;
  std::vector<Problem> causes;  // the problems behind this one
};

using Problems = std::vector<Problem>;

}  // namespace tev
