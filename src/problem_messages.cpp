/*
 * Turns every Problem and program Diagnostic into text in three forms: one-line listing comments,
 * sentences for standard error, and the camelCase kind names that the JSON documents and the page
 * use. renderProblemSentence is the hub. It escapes every text that comes from a file, the command
 * line or a program, then picks a sentence by kind. It hands the file-and-bank editing kinds to
 * renderFileAndBankEditSentence and the refusal kinds to renderEditRefusal, and both of these call
 * back into it to word a cause. renderProblemMessage wraps a sentence with the tool name, a prefix
 * and a line end, and RepeatedMessages and writeProblemMessages put those messages into a Sink.
 * writeProblemReport handles one loaded program and mixes standard-error messages, diagnostics and
 * listing lines in the order the loader met the problems.
 */
#include "problem_messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "display_texts.h"
#include "parameter_definition.h"
#include "file_access.h"
#include "listing_format.h"
#include "utf8.h"

namespace tev {

namespace {

// printf into a string of any length: file names have none.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Measures first with a null buffer and size 0, then writes into a string of exactly that length.
// The va_list is copied before the first vsnprintf because that call consumes it and it cannot be
// read a second time. A negative count, which means an encoding error, gives an empty string. The
// second call is given size+1 so that the terminating NUL lands in the slot std::string keeps past
// its last character.
std::string formatted(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  va_list again;
  va_copy(again, ap);
  const int n = std::vsnprintf(nullptr, 0, format, ap);
  va_end(ap);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}



// 64028 -> "64,028".
std::string renderThousands(long n) {
  std::string digits = std::to_string(n);
  // Inserts a comma every three digits counting from the right, and stops before a leading sign.
  // Traces: "64028" has size 5, so a comma goes in at 2, giving "64,028". "-1234" becomes
  // "-1,234". "-123" stays as it is because digits[0] is the sign.
  for (size_t at = digits.size(); at > 3 && digits[at - 4] != '-'; at -= 3)
    digits.insert(at - 3, ",");
  return digits;
}

// What an option's value is, for the message when it is missing.
const char* describeOptionValue(const std::string& option) {
  // Only the options named here get their own wording; every other option that lacks its value is
  // told it needs "a value".
  if (option == "--receive" || option == "--send")
    return "a MIDI port (its number or a part of its name, as --ports lists it)";
  if (option == "--timeout") return "a number of seconds";
  if (option == "--gap") return "a number of milliseconds";
  if (option == "--midi-api") return "alsa or jack";
  if (option == "--program") return "a program's position in the file (as --list numbers it)";
  return "a value";
}

// The values an option takes, for the message when it is given another.
const char* describeAcceptedValue(const std::string& option) {
  // The ranges here are wording only and check nothing. Any option not named gets "another value".
  if (option == "--timeout") return "a number of seconds above 0 and at most 86400";
  if (option == "--gap") return "a number of milliseconds from 0 to 60000";
  if (option == "--midi-api") return "alsa or jack";
  if (option == "--program") return "a program's position in the file, from 1 (as --list numbers it)";
  return "another value";
}

}  // namespace

// Walks the text one UTF-8 character at a time. A malformed byte counts as a character of length 1
// and is always escaped. Control characters are escaped byte by byte, and every other well-formed
// character is copied unchanged. The output is therefore copied characters plus ASCII escapes, so
// escaping it a second time changes nothing. Example: "a", tab, "b", then byte 0x1b gives
// a\tb\x1b.
std::string escapeControlCharacters(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    const Utf8Sequence character = readUtf8Sequence(text);
    const size_t length = character.isWellFormed ? character.length : 1;
    const unsigned char first = static_cast<unsigned char>(text[0]);
    // C0 controls, DEL, and the C1 controls (U+0080 to U+009F, which some
    // terminals obey as escape sequences).
    const bool isControl = first < 0x20 || first == 0x7F ||
                           (length == 2 && first == 0xC2 &&
                            static_cast<unsigned char>(text[1]) < 0xA0);
    // A C1 control arrives as the two bytes C2 80 through C2 9F, and both bytes are escaped, so
    // U+0085 shows as \xc2\x85.
    if (character.isWellFormed && !isControl) {
      shown.append(text.substr(0, length));
    } else {
      // NUL and tab get short forms. Every other byte gets \x and two lowercase hex digits.
      for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0) {
          shown += "\\0";
        } else if (c == '\t') {
          shown += "\\t";
        } else {
          shown += formatted("\\x%02x", c);
        }
      }
    }
    // Advances by the character's length, or by a single byte when the character is malformed, so
    // the loop always makes progress.
    text.remove_prefix(length);
  }
  return shown;
}

// Counts up to 60 characters before escaping, with a malformed byte counting as one character. The
// escaped excerpt can therefore be longer than 60 bytes. The cut always falls between characters,
// never inside a UTF-8 sequence, and "..." is added only when text was left out.
std::string renderInputExcerpt(std::string_view text) {
  constexpr size_t kMostCharacters = 60;
  size_t end = 0;
  for (size_t characters = 0; end < text.size() && characters < kMostCharacters; ++characters) {
    const Utf8Sequence character = readUtf8Sequence(text.substr(end));
    end += character.isWellFormed ? character.length : 1;
  }
  std::string excerpt = escapeControlCharacters(text.substr(0, end));
  if (end < text.size()) excerpt += "...";
  return excerpt;
}

// One report line per change, such as "Dly2 Delay: 0.425 -> 0.500". An empty old or new text shows
// as "" so neither side of the arrow is blank. A carried value reports only its kept new text.
std::string renderEditChange(const EditChange& change) {
  auto shown = [](const std::string& text) {
    return text.empty() ? std::string("\"\"") : escapeControlCharacters(text);
  };
  std::string line = escapeControlCharacters(change.what) + ": ";
  if (change.isCarried)
    return line + shown(change.newText) + " kept, carried to the word the distortion switch "
                                          "now selects\n";
  line += shown(change.oldText) + " -> " + shown(change.newText);
  if (change.isMovedWithAnother()) line += " (moved with " + change.movedWith + ")";
  return line + "\n";
}

// Looks up the parameter's definition by index. An index past the program's parameters gives an
// empty title and type instead of failing. Every line goes through a 256-byte buffer, so snprintf
// cuts anything longer. Kinds that the switch does not name give an empty string.
std::string renderDiagnosticMessage(const Program& program, const Diagnostic& d) {
  char line[256];
  const ParameterDefinition* def =
      d.parameter < program.parameters.size() ? program.parameters[d.parameter].definition : nullptr;
  const std::string_view title = def ? def->title : std::string_view();
  const std::string_view type = def ? def->typeName : std::string_view();
  switch (d.kind) {
    case DiagnosticKind::kUnsupportedValueType:
      std::snprintf(line, sizeof line, "ERROR: %.*s:%.*s not supported.",
                    static_cast<int>(title.size()), title.data(), static_cast<int>(type.size()),
                    type.data());
      return line;
    case DiagnosticKind::kTiedValueOutOfRange:
      // Prints the five recorded values and the position as eight hex digits. The position is
      // narrowed to 32 bits first so that %08x gets an unsigned int.
      std::snprintf(line, sizeof line,
                    "# Data error in parameter %.*s?? tid(%ld->%ld) vid(%ld,%ld) [%ld]@[%08x]",
                    static_cast<int>(title.size()), title.data(), d.values[0], d.values[1],
                    d.values[2], d.values[3], d.values[4],
                    static_cast<unsigned>(static_cast<uint32_t>(d.at)));
      return line;
    case DiagnosticKind::kBlockSizeMismatch:
      std::snprintf(line, sizeof line, "mismatch: buff+pp = 0x%08lx paramSysexPointer = 0x%08lx",
                    static_cast<unsigned long>(d.at), static_cast<unsigned long>(d.values[0]));
      return line;
    case DiagnosticKind::kProgramDoesNotMatchAlgorithm:
      // Three lines: the error line between two lines that hold only "#". renderDiagnostic adds
      // the last line end.
      return "#\n# ERROR: This QMX Program does not match its algorithm.\n#";
    case DiagnosticKind::kDumpCutShort:
      return "# ERROR: The program dump is cut short; values past its end are shown as 0.";
  }
  return std::string();
}

// The diagnostic as a whole line, in the form that writeProblemReport puts it.
std::string renderDiagnostic(const Program& program, const Diagnostic& d) {
  return renderDiagnosticMessage(program, d) + "\n";
}

// The stable names that the JSON documents and the page use. Three of them differ from their
// enumerator: kLinkTableCannotOpen, kStructureUnknown and kDoesNotMatchAlgorithm. Renaming an
// enumerator needs no change here, but changing a string changes what the documents' readers see.
// A value that the switch does not name gets "".
const char* nameOfProblemKind(ProblemKind kind) {
  switch (kind) {
    case ProblemKind::kCannotOpenInput: return "cannotOpenInput";
    case ProblemKind::kNotADump: return "notADump";
    case ProblemKind::kLinkTableNotNamed: return "linkTableNotNamed";
    case ProblemKind::kLinkTableCannotOpen: return "linkTableCannotBeOpened";
    case ProblemKind::kLinkTableNotValid: return "linkTableNotValid";
    case ProblemKind::kLinkTableCutShort: return "linkTableCutShort";
    case ProblemKind::kStructureUnknown: return "algorithmStructureUnknown";
    case ProblemKind::kLinkTableOfAnotherAlgorithm: return "linkTableOfAnotherAlgorithm";
    case ProblemKind::kDoesNotMatchAlgorithm: return "programDoesNotMatchAlgorithm";
    case ProblemKind::kDumpCutShort: return "dumpCutShort";
    case ProblemKind::kUnknownOption: return "unknownOption";
    case ProblemKind::kOptionsClash: return "optionsClash";
    case ProblemKind::kAssignmentMissing: return "assignmentMissing";
    case ProblemKind::kAssignmentFileMissing: return "assignmentFileMissing";
    case ProblemKind::kSplitNeedsDirectory: return "splitNeedsDirectory";
    case ProblemKind::kOptionNeedsValue: return "optionNeedsValue";
    case ProblemKind::kOptionValueRefused: return "optionValueRefused";
    case ProblemKind::kNoDumpFileNamed: return "noDumpFileNamed";
    case ProblemKind::kDiffNeedsTwoFiles: return "diffNeedsTwoFiles";
    case ProblemKind::kBankTooLarge: return "bankTooLarge";
    case ProblemKind::kHoldsNoProgramDump: return "holdsNoProgramDump";
    case ProblemKind::kDirectoryMissing: return "directoryMissing";
    case ProblemKind::kDirectoryUnusable: return "directoryUnusable";
    case ProblemKind::kNotADirectory: return "notADirectory";
    case ProblemKind::kSplitFileExists: return "splitFileExists";
    case ProblemKind::kSplitFileUnwritable: return "splitFileUnwritable";
    case ProblemKind::kSplitFileNotRenamed: return "splitFileNotRenamed";
    case ProblemKind::kSplitDumpCutShort: return "splitDumpCutShort";
    case ProblemKind::kAlgorithmTextFileUnwritable: return "algorithmTextFileUnwritable";
    case ProblemKind::kRoutingNotInDump: return "routingNotInDump";
    case ProblemKind::kBinaryToTerminal: return "binaryToTerminal";
    case ProblemKind::kAssignmentFileUnreadable: return "assignmentFileUnreadable";
    case ProblemKind::kAssignmentFileTooLarge: return "assignmentFileTooLarge";
    case ProblemKind::kDumpTooLargeToEdit: return "dumpTooLargeToEdit";
    case ProblemKind::kNotEdited: return "notEdited";
    case ProblemKind::kAssignmentRefused: return "assignmentRefused";
    case ProblemKind::kLinkageMismatch: return "linkageMismatch";
    case ProblemKind::kEditedProgramDoesNotLoad: return "editedProgramDoesNotLoad";
    case ProblemKind::kEditedDumpTooLarge: return "editedDumpTooLarge";
    case ProblemKind::kOutputTooLarge: return "outputTooLarge";
    case ProblemKind::kListingTooLarge: return "listingTooLarge";
    case ProblemKind::kListingLineRefused: return "listingLineRefused";
    case ProblemKind::kJsonDocumentRefused: return "jsonDocumentRefused";
    case ProblemKind::kRebuiltBankTooLarge: return "rebuiltBankTooLarge";
    case ProblemKind::kBaseNotUsable: return "baseNotUsable";
    case ProblemKind::kBaseOfAnotherAlgorithm: return "baseOfAnotherAlgorithm";
    case ProblemKind::kBaseWithoutRebuild: return "baseWithoutRebuild";
    case ProblemKind::kBaseTakesOneProgram: return "baseTakesOneProgram";
    case ProblemKind::kBaseCannotOpen: return "baseCannotOpen";
    case ProblemKind::kBaseTooLarge: return "baseTooLarge";
    case ProblemKind::kBaseProgramCountDiffers: return "baseProgramCountDiffers";
    case ProblemKind::kValuesNotInListing: return "valuesNotInListing";
    case ProblemKind::kBytesNotInDocument: return "bytesNotInDocument";
    case ProblemKind::kMidiProgramMissing: return "midiProgramMissing";
    case ProblemKind::kMidiProgramUnreachable: return "midiProgramUnreachable";
    case ProblemKind::kMidiApiMissing: return "midiApiMissing";
    case ProblemKind::kMidiSystemsNotStarted: return "midiSystemsNotStarted";
    case ProblemKind::kMidiPortNotFound: return "midiPortNotFound";
    case ProblemKind::kMidiPortAmbiguous: return "midiPortAmbiguous";
    case ProblemKind::kMidiPortNotOpened: return "midiPortNotOpened";
    case ProblemKind::kPortsReadsNoFile: return "portsReadsNoFile";
    case ProblemKind::kReceiveToFileNamed: return "receiveToFileNamed";
    case ProblemKind::kReceiveToTerminal: return "receiveToTerminal";
    case ProblemKind::kReceivedDumpCutShort: return "receivedDumpCutShort";
    case ProblemKind::kReceivedDumpTooLong: return "receivedDumpTooLong";
    case ProblemKind::kReceiveBankFull: return "receiveBankFull";
    case ProblemKind::kMidiInputOverflow: return "midiInputOverflow";
    case ProblemKind::kMidiInputGone: return "midiInputGone";
    case ProblemKind::kNoDumpReceived: return "noDumpReceived";
    case ProblemKind::kSendFileHoldsNoDump: return "sendFileHoldsNoDump";
    case ProblemKind::kSendDumpCutShort: return "sendDumpCutShort";
    case ProblemKind::kMidiOutputGone: return "midiOutputGone";
    case ProblemKind::kMidiSendFailed: return "midiSendFailed";
    case ProblemKind::kOutOfMemory: return "outOfMemory";
    case ProblemKind::kLibraryMissing: return "libraryMissing";
    case ProblemKind::kLibraryNotFound: return "libraryNotFound";
    case ProblemKind::kLibraryUnusable: return "libraryUnusable";
    case ProblemKind::kLibraryForeign: return "libraryForeign";
    case ProblemKind::kLibraryNewer: return "libraryNewer";
    case ProblemKind::kLibraryProgramMissing: return "libraryProgramMissing";
    case ProblemKind::kFindTermRefused: return "findTermRefused";
    case ProblemKind::kImportFileSkipped: return "importFileSkipped";
    case ProblemKind::kImportTooLarge: return "importTooLarge";
    case ProblemKind::kExportTooLarge: return "exportTooLarge";
    case ProblemKind::kStandardInputReadTwice: return "standardInputReadTwice";
    case ProblemKind::kOutputIsInput: return "outputIsInput";
    case ProblemKind::kEditNeedsProgramChoice: return "editNeedsProgramChoice";
    case ProblemKind::kProgramNotInBank: return "programNotInBank";
    case ProblemKind::kBankProgramNotEdited: return "bankProgramNotEdited";
    case ProblemKind::kProgramLacksTargets: return "programLacksTargets";
    case ProblemKind::kAssignmentTakenByNoProgram: return "assignmentTakenByNoProgram";
  }
  return "";
}

namespace {

// Example: position 3, name "Pad", file bank.syx gives "program 3 (Pad) of bank.syx". The name in
// brackets is left out when it is empty.
std::string renderProgramOfBank(const char* program, const ProblemSubject& subject) {
  std::string text = program + std::to_string(subject.position);
  if (!subject.programName.empty()) text += " (" + subject.programName + ")";
  return text + " of " + subject.fileName;
}

}  // namespace

// Position 0 means the file holds a single program, so the file name alone names it.
std::string renderProblemSubject(const ProblemSubject& subject) {
  if (subject.position == 0) return subject.fileName;
  return renderProgramOfBank("program ", subject);
}

// The same words with a capital P, as a listing comment line that heads one program of a bank.
std::string renderProgramHeading(const ProblemSubject& subject) {
  return "# " + renderProgramOfBank("Program ", subject) + "\n";
}

// Only seven kinds have a listing comment line. Every other kind returns "" here and is said on
// standard error or as a diagnostic.
std::string renderProblemListingMessage(const Problem& problem) {
  switch (problem.kind) {
    // Both with the blank before the line end that the first version wrote.
    case ProblemKind::kNotADump: return "# ERROR: This is not a valid QMX-7400 SYSEX Program Dump file ";
    case ProblemKind::kStructureUnknown: return "# ERROR: Cannot determine algorithm structure. ";
    case ProblemKind::kLinkTableCannotOpen:
      return "# ERROR: Cannot open algorithm link table file [" + problem.fileName + "]";
    case ProblemKind::kLinkTableNotValid:
      return "# ERROR: Cannot validate midi buffer data in file [" + problem.fileName + "]";
    case ProblemKind::kLinkTableCutShort:
      return "# ERROR: Algorithm link table file [" + problem.fileName + "] is cut short";
    case ProblemKind::kAlgorithmTextFileUnwritable:
      return "# ERROR: can't open algorithm output file [" + problem.fileName + "].";
    case ProblemKind::kLinkageMismatch:
      // This line starts with a blank before the "#", unlike the others.
      return " # " + problem.text + " doesn't match " + problem.secondText;
    default: break;  // said on standard error only, or among the diagnostics
  }
  return std::string();
}

// The line end is added only when there is text, so a caller can put the result unconditionally
// and write nothing for kinds without a listing line.
std::string renderProblemLine(const Problem& problem) {
  std::string line = renderProblemListingMessage(problem);
  if (!line.empty()) line += '\n';
  return line;
}

// The three kinds that writeProblemReport writes as full tool-prefixed messages, not as listing
// lines.
bool isSaidOnlyOnStandardError(const Problem& problem) {
  return problem.kind == ProblemKind::kCannotOpenInput ||
         problem.kind == ProblemKind::kLinkTableNotNamed ||
         problem.kind == ProblemKind::kLinkTableOfAnotherAlgorithm;
}

// Returns the wording without a closing full stop so that callers can append "; nothing was
// written." or a bank subject. Each step of the mutual recursion with renderProblemSentence moves
// to the problem itself or to its cause, so the recursion ends.
std::string renderEditRefusal(const Problem& problem) {
  // The assignment and its place come from the user's files: shown, never
  // obeyed by the terminal.
  if (problem.kind == ProblemKind::kAssignmentRefused)
    return escapeControlCharacters(problem.fileName) + ": " + renderInputExcerpt(problem.text) +
           ": " + escapeControlCharacters(problem.secondText);
  // For any other kind, the problem's own file is used as the subject, and only the trailing stop
  // is dropped.
  if (problem.kind != ProblemKind::kEditedProgramDoesNotLoad) {
    std::string sentence = renderProblemSentence(problem, {problem.fileName});
    if (!sentence.empty() && sentence.back() == '.') sentence.pop_back();
    return sentence;
  }
  const ProblemSubject edited("the edited program");
  // With no recorded cause, the kNotADump sentence is used for "the edited program".
  std::string cause = renderProblemSentence(
      problem.causes.empty() ? Problem(ProblemKind::kNotADump) : problem.causes.front(), edited);
  if (!cause.empty() && cause.back() == '.') cause.pop_back();
  return "the edits would give a program that does not load: " + cause;
}

// ---- Files and banks in editing --------------------------------------------

namespace {

// Whether the problem is a note that the edit of a bank goes on after.
bool isFileOrBankEditNote(const Problem& problem) {
  // These are the notes after which a bank edit goes on. renderProblemMessage gives them a "note:"
  // prefix instead of "ERROR:".
  return problem.kind == ProblemKind::kProgramLacksTargets ||
         (problem.kind == ProblemKind::kBankProgramNotEdited && problem.number == 1);
}

// A sentence without its closing full stop, to go on after it.
std::string withoutFullStop(std::string sentence) {
  // Drops only one trailing full stop, so the sentence can continue after a semicolon.
  if (!sentence.empty() && sentence.back() == '.') sentence.pop_back();
  return sentence;
}

std::string countOfPrograms(long count) {
  // Singular at exactly 1: "1 program dump", "3 program dumps".
  return count == 1 ? "1 program dump" : formatted("%ld program dumps", count);
}

std::string countOfListedPrograms(long count) {
  // The same rule as countOfPrograms, for what a listing or document holds: "1 program", "2
  // programs".
  return count == 1 ? "1 program" : formatted("%ld programs", count);
}

// The texts go into these sentences as they are. renderShownSentence escapes the finished sentence
// when it goes to standard error through renderProblemMessage.
std::string renderFileAndBankEditSentence(const Problem& problem, const ProblemSubject& subject) {
  const std::string who = renderProblemSubject(subject);
  const char* w = who.c_str();
  const char* file = problem.fileName.c_str();
  switch (problem.kind) {
    case ProblemKind::kStandardInputReadTwice:
      return formatted("standard input can be read only once, and both %s and %s name it.",
                       problem.text.c_str(), problem.secondText.c_str());
    case ProblemKind::kOutputIsInput: {
      // Standard input is named as such. Any other input is named by its file name.
      const std::string input = isStandardInputName(problem.fileName)
                                    ? std::string("the same file as standard input")
                                    : "input file " + problem.fileName + " itself";
      // A nonzero number adds the clause explaining that the file is already empty.
      return formatted("standard output is %s%s; nothing was read or written (write to "
                       "another file).", input.c_str(),
                       problem.number ? ", which is empty now (a \">\" onto it empties it before "
                                        "the run starts)" : "");
    }
    case ProblemKind::kEditNeedsProgramChoice:
      return formatted("%s holds %s; name the one to edit with --program N (1 to %ld), or edit "
                       "every one that has what the assignments name with --all; nothing was "
                       "written.", file, countOfPrograms(problem.number).c_str(), problem.number);
    case ProblemKind::kProgramNotInBank:
      // Example: a file of 5 dumps with --program 7 gives "bank.syx holds 5 program dumps;
      // --program takes 1 to 5, not 7.", and a file of one dump gives "takes 1, not 2." The inner
      // formatted temporary lives until the end of the full expression, so its c_str stays valid
      // during the outer call.
      return formatted("%s holds %s; --program takes %s, not %ld.", file,
                       countOfPrograms(problem.secondNumber).c_str(),
                       problem.secondNumber == 1 ? "1" : formatted("1 to %ld", problem.secondNumber).c_str(),
                       problem.number);
    case ProblemKind::kBankProgramNotEdited: {
      const Problem cause = problem.causes.empty() ? Problem(ProblemKind::kNotADump) : problem.causes.front();
      // The note form. Example: the cause "x is larger than 64,000 bytes; it is not edited." loses
      // its stop and its "; it is not edited" ending, then gets "; it is left as it was." The size
      // check leaves a sentence that is only that ending untouched.
      if (problem.number == 1) {
        std::string sentence = withoutFullStop(renderProblemSentence(cause, subject));
        const std::string notEdited = "; it is not edited";
        if (sentence.size() > notEdited.size() &&
            sentence.compare(sentence.size() - notEdited.size(), notEdited.size(), notEdited) == 0)
          sentence.resize(sentence.size() - notEdited.size());
        return sentence + "; it is left as it was.";
      }
      // The refusal form: the program, the refusal in editor wording, and the fact that nothing
      // was written.
      return who + ": " + renderEditRefusal(cause) + "; nothing was written.";
    }
    case ProblemKind::kProgramLacksTargets:
      // A number of 1 picks the singular wording "that assignment leaves".
      return formatted("%s has no %s; %s it as it was.", w, renderInputExcerpt(problem.text).c_str(),
                       problem.number == 1 ? "that assignment leaves"
                                                                     : "those assignments leave");
    case ProblemKind::kAssignmentTakenByNoProgram:
      // Both the assignment and what it names are cut to 60 characters by renderInputExcerpt.
      return formatted("%s: %s: no program of %s has %s; nothing was written.", file,
                       renderInputExcerpt(problem.text).c_str(), w,
                       renderInputExcerpt(problem.secondText).c_str());
    default: break;
  }
  return std::string();
}

}  // namespace

// All five texts are escaped once up front, so each case formats only shown text. Every case reads
// the fields that problem.h lists for its kind. The editing kinds at the end are delegated with
// the raw subject.
std::string renderProblemSentence(const Problem& problem, const ProblemSubject& subject) {
  // Every text from a file or the command line is escaped before it is
  // formatted: a NUL would cut the message short, a control byte would
  // reach the terminal.
  const std::string who = escapeControlCharacters(renderProblemSubject(subject));
  const std::string fileShown = escapeControlCharacters(problem.fileName);
  const std::string textShown = escapeControlCharacters(problem.text);
  const std::string secondShown = escapeControlCharacters(problem.secondText);
  const std::string thirdShown = escapeControlCharacters(problem.thirdText);
  const char* w = who.c_str();
  const char* file = fileShown.c_str();
  const char* text = textShown.c_str();
  switch (problem.kind) {
    case ProblemKind::kCannotOpenInput: return formatted("cannot open input file %s.", w);
    case ProblemKind::kNotADump:
      return formatted("%s is not a valid QMX-7400 SYSEX Program Dump file.", w);
    case ProblemKind::kLinkTableNotNamed:
      return formatted("%s is on user algorithm U%ld, and no algorithm link table file is named.",
                       w, problem.number);
    case ProblemKind::kLinkTableCannotOpen:
      return formatted("cannot determine the algorithm structure of %s: cannot open algorithm "
                       "link table file [%s].", w, file);
    case ProblemKind::kLinkTableNotValid:
      return formatted("cannot determine the algorithm structure of %s: [%s] is not a valid "
                       "algorithm link table file.", w, file);
    case ProblemKind::kLinkTableCutShort:
      return formatted("cannot determine the algorithm structure of %s: algorithm link table "
                       "file [%s] is cut short.", w, file);
    case ProblemKind::kStructureUnknown:
      return formatted("cannot determine the algorithm structure of %s.", w);
    // Subject position 0 means the file is one program, so the sentence starts directly.
    case ProblemKind::kLinkTableOfAnotherAlgorithm: {
      // A file of one program is named by the link table alone; a bank's
      // program needs its place first.
      const std::string place = subject.position == 0 ? std::string() : who + ": ";
      return formatted("%sthe program declares %ld parameter words, but the modules of algorithm "
                       "link table file [%s] hold %ld; the table may belong to another user "
                       "algorithm.", place.c_str(), problem.number, file, problem.secondNumber);
    }
    case ProblemKind::kDoesNotMatchAlgorithm:
      return formatted("the program in %s does not match its algorithm.", w);
    case ProblemKind::kDumpCutShort:
      return formatted("the program dump in %s is cut short; its values past the end are read "
                       "as 0.", w);
    case ProblemKind::kUnknownOption: return formatted("unknown option %s.", text);
    case ProblemKind::kOptionsClash:
      return formatted("%s cannot be combined with %s.", text, secondShown.c_str());
    case ProblemKind::kAssignmentMissing:
      return formatted("%s needs an assignment (TARGET=VALUE).", text);
    case ProblemKind::kAssignmentFileMissing:
      return formatted("%s needs a file of assignments.", text);
    case ProblemKind::kOptionNeedsValue:
      // When secondText is set, it names the modes that take the value, already escaped. Otherwise
      // the wording comes per option from describeOptionValue.
      return formatted("%s needs %s.", text,
                       problem.secondText.empty() ? describeOptionValue(problem.text)
                                                  : secondShown.c_str());
    case ProblemKind::kOptionValueRefused:
      return formatted("%s needs %s, not %s.", text, describeAcceptedValue(problem.text),
                       secondShown.c_str());
    case ProblemKind::kSplitNeedsDirectory:
      return formatted("--split needs the directory to write into, then the bank file%s.",
                       problem.number ? " (--split <directory> <bank file>)" : "");
    case ProblemKind::kNoDumpFileNamed:
      // These two sentences end with their own line end. renderShownSentence leaves that line end
      // unescaped.
      return "Please specify a QMX-7400 sysex program dump file.\n";
    case ProblemKind::kDiffNeedsTwoFiles:
      return "--diff compares two program dump files; please name both.\n";
    case ProblemKind::kBankTooLarge: return formatted("input file %s is larger than 16 MiB.", file);
    case ProblemKind::kHoldsNoProgramDump:
      return formatted("%s holds no QMX-7400 program dump.", file);
    case ProblemKind::kDirectoryMissing: return formatted("directory %s does not exist.", file);
    case ProblemKind::kDirectoryUnusable:
      return formatted("cannot use directory %s: %s.", file, std::strerror(problem.systemError));
    case ProblemKind::kNotADirectory: return formatted("%s is not a directory.", file);
    case ProblemKind::kSplitFileExists:
      return formatted("%s already exists; nothing was written.", file);
    case ProblemKind::kSplitFileUnwritable:
      return formatted("cannot write %s: %s; nothing was written.", file,
                       std::strerror(problem.systemError));
    case ProblemKind::kSplitFileNotRenamed:
      return formatted("cannot write %s: %s; the files before it are written.", file,
                       std::strerror(problem.systemError));
    case ProblemKind::kSplitDumpCutShort:
      return formatted("the program dump in %s is cut short; it is not written.", w);
    case ProblemKind::kAlgorithmTextFileUnwritable:
      return formatted("%s: cannot write algorithm text file %s.", w, file);
    case ProblemKind::kLinkageMismatch:
      return formatted("the linkage of %s stops where %s doesn't match %s.", w, text,
                       secondShown.c_str());
    case ProblemKind::kRoutingNotInDump:
      return formatted("%s is on factory algorithm F%ld, whose routing is not in the dump.", w,
                       problem.number);
    case ProblemKind::kBinaryToTerminal:
      // text is the tool name and secondText is the mode's option. For example, "--from-listing",
      // "tev" and "p.txt" give "(tev --from-listing p.txt > prog.syx)".
      if (!problem.secondText.empty())
        return formatted("%s writes a binary program dump; redirect standard output to a file "
                         "(%s %s %s > prog.syx).", secondShown.c_str(), text,
                         secondShown.c_str(), w);
      return formatted("--set writes a binary program dump; redirect standard output to a file "
                       "(%s --set ... %s > edited.syx).", text, w);
    case ProblemKind::kAssignmentFileUnreadable:
      return formatted("cannot read assignment file %s.", file);
    case ProblemKind::kAssignmentFileTooLarge:
      return formatted("assignment file %s is larger than 64,000 bytes.", file);
    case ProblemKind::kDumpTooLargeToEdit:
      return formatted("%s is larger than 64,000 bytes; it is not edited.", w);
    case ProblemKind::kNotEdited: return formatted("%s is not edited.", w);
    case ProblemKind::kAssignmentRefused:
    case ProblemKind::kEditedProgramDoesNotLoad:
      // Both kinds share renderEditRefusal's wording and get the closing clause here.
      return renderEditRefusal(problem) + "; nothing was written.";
    case ProblemKind::kEditedDumpTooLarge:
      return formatted("the edited file would be %s bytes, more than the 64,000 a program file "
                       "may hold; nothing was written.", renderThousands(problem.number).c_str());
    case ProblemKind::kOutputTooLarge:
      // secondNumber 1 selects the bank limit and the word "bank". Otherwise the one-program limit
      // applies.
      return formatted("the file written would be %s bytes, more than the %s a %s file may hold; "
                       "nothing was written.", renderThousands(problem.number).c_str(),
                       problem.secondNumber ? "16 MiB (16,777,216 bytes)" : "64,000",
                       problem.secondNumber ? "bank" : "program");
    case ProblemKind::kListingTooLarge:
      if (problem.secondNumber == 1) return formatted("document %s is larger than 16 MiB.", file);
      // secondNumber 1 means a JSON document. Otherwise a number of 64000 picks the one-program
      // listing wording, and any other number picks the bank wording.
      return problem.number == 64000
                 ? formatted("listing %s of one program is larger than 64,000 bytes.", file)
                 : formatted("listing %s is larger than 16 MiB.", file);
    case ProblemKind::kListingLineRefused:
      return formatted("%s:%ld: %s; nothing was written.", file, problem.number, text);
    case ProblemKind::kJsonDocumentRefused: {
      // Both texts hold the document's own text cut and escaped already
      // (renderInputExcerpt); escaping again changes nothing.
      const std::string place =
          problem.text.empty() ? std::string() : escapeControlCharacters(problem.text) + ": ";
      // A number of -1 marks a place past what was read, and then no byte position is given.
      const std::string byte =
          problem.number >= 0 ? formatted(" (at byte %ld)", problem.number) : std::string();
      return formatted("%s: %s%s%s; nothing was written.", file, place.c_str(),
                       escapeControlCharacters(problem.secondText).c_str(), byte.c_str());
    }
    case ProblemKind::kRebuiltBankTooLarge:
      return formatted("the programs of %s would make a file of %s bytes, more than the 16 MiB "
                       "a bank file may hold; nothing was written.",
                       file, renderThousands(problem.number).c_str());
    // The first cause is worded with the base file as subject, its stop is dropped, and it is
    // joined after a colon. Without a cause the sentence ends at "used".
    case ProblemKind::kBaseNotUsable: {
      std::string cause;
      if (!problem.causes.empty()) {
        cause = renderProblemSentence(problem.causes.front(), {problem.fileName});
        if (!cause.empty() && cause.back() == '.') cause.pop_back();
        cause = ": " + cause;
      }
      return formatted("base dump %s cannot be used%s; nothing was written.", file, cause.c_str());
    }
    case ProblemKind::kBaseOfAnotherAlgorithm:
      return formatted("base dump %s is on algorithm %s, the %s on %s; nothing was written.",
                       file, text, problem.secondNumber == 1 ? "document" : "listing",
                       secondShown.c_str());
    case ProblemKind::kBaseWithoutRebuild:
      return problem.number ? "--base needs the dump whose other bytes to keep (--base DUMP)."
                            : "--base goes with --from-listing or --from-json.";
    case ProblemKind::kBaseTakesOneProgram:
      if (problem.secondNumber == 1)
        return formatted("--base takes a document of one program; %s holds %ld; nothing was "
                         "written.", file, problem.number);
      return formatted("--base takes the listing of one program; %s lists %ld; nothing was "
                       "written.", file, problem.number);
    case ProblemKind::kBaseCannotOpen:
      return formatted("cannot open base dump %s; nothing was written.", file);
    case ProblemKind::kBaseTooLarge:
      // A limit equal to kMaxFileBytes means the base was read as one program. Any other limit
      // means it was read as a bank.
      return problem.number == static_cast<long>(kMaxFileBytes)
                 ? formatted("base dump %s of one program is larger than 64,000 bytes; nothing "
                             "was written.", file)
                 : formatted("base dump %s is larger than 16 MiB; nothing was written.", file);
    case ProblemKind::kBaseProgramCountDiffers:
      // A thirdText of "document" selects the JSON-document wording instead of the listing
      // wording.
      if (problem.thirdText == "document")
        return formatted("%s holds %s, base dump %s holds %s; a bank's document is read back on "
                         "the bank it was made of; nothing was written.", file,
                         countOfListedPrograms(problem.number).c_str(), secondShown.c_str(),
                         countOfPrograms(problem.secondNumber).c_str());
      return formatted("%s lists %s, base dump %s holds %s; a bank's listing is read back on "
                       "the bank it lists; nothing was written.", file,
                       countOfListedPrograms(problem.number).c_str(), secondShown.c_str(),
                       countOfPrograms(problem.secondNumber).c_str());
    case ProblemKind::kValuesNotInListing: {
      std::string sentence;
      // Either count may be zero, and then its part is left out. Example: number 1 and
      // secondNumber 2 give "1 value not in the listing ... of its type, and 2 listed values whose
      // text ... took the lowest of them; --base DUMP takes them from a dump."
      if (problem.number > 0)
        sentence = formatted("%ld value%s not in the listing (a bypassed module's, or without "
                             "text) took the lowest raw value of %s type",
                             problem.number, problem.number == 1 ? "" : "s",
                             problem.number == 1 ? "its" : "their");
      if (problem.secondNumber > 0)
        sentence += formatted("%s%ld listed value%s whose text several raw values show took the "
                              "lowest of them", sentence.empty() ? "" : ", and ",
                              problem.secondNumber, problem.secondNumber == 1 ? "" : "s");
      return sentence + "; --base DUMP takes them from a dump.";
    }
    case ProblemKind::kBytesNotInDocument:
      return formatted("%s does not hold every byte of %s dump (name bytes shown as \"`\" or "
                       "left out, or a dump cut short): they are not written; --base DUMP takes "
                       "them from the dump.",
                       file, problem.number == 1 ? "its program's" : "its programs'");
    case ProblemKind::kMidiProgramMissing:
      return "--ports, --receive and --send need tev-midi, which is neither beside tev nor on "
             "the PATH (it is built where RtMidi is installed; Debian: librtmidi-dev).";
    case ProblemKind::kMidiProgramUnreachable:
      return "--ports, --receive and --send are the work of tev-midi, which this program does "
             "not reach.";
    case ProblemKind::kMidiApiMissing: return formatted("this tev has no %s MIDI.", text);
    case ProblemKind::kMidiSystemsNotStarted:
      return formatted("no MIDI system could start (%s).", text);
    case ProblemKind::kMidiPortNotFound: {
      // number 1 means an input and secondNumber 1 means the port was named by its number. An
      // empty thirdText says that the system has no ports of that direction.
      const char* port = problem.number ? "input" : "output";
      const std::string there =
          problem.thirdText.empty() ? formatted("there are no MIDI %ss", port)
                                    : formatted("the %ss are %s", port, thirdShown.c_str());
      return formatted("no MIDI %s %s %s (%s); %s.", port,
                       problem.secondNumber ? "number" : "matches", text,
                       secondShown.c_str(), there.c_str());
    }
    case ProblemKind::kMidiPortAmbiguous:
      return formatted("%s matches more than one MIDI %s (%s): %s; name one by its number or "
                       "more of its name.", text, problem.number ? "input" : "output",
                       secondShown.c_str(), thirdShown.c_str());
    case ProblemKind::kMidiPortNotOpened:
      return formatted("cannot open MIDI %s %s (%s): %s.", problem.number ? "input" : "output",
                       text, secondShown.c_str(), thirdShown.c_str());
    case ProblemKind::kPortsReadsNoFile: return formatted("--ports reads no file (%s).", file);
    case ProblemKind::kReceiveToFileNamed:
      return formatted("--receive writes to standard output, not to %s; redirect it (%s "
                       "--receive %s >%s).", file, text, secondShown.c_str(), file);
    case ProblemKind::kReceiveToTerminal:
      return formatted("--receive writes binary program dumps; redirect standard output to a "
                       "file (%s --receive %s > prog.syx).", text, secondShown.c_str());
    case ProblemKind::kReceivedDumpCutShort:
      return formatted("a program dump was cut short after %ld bytes; it is left out.",
                       problem.number);
    case ProblemKind::kReceivedDumpTooLong:
      return formatted("a program dump passed %ld bytes, more than the 64,000 a dump may hold; "
                       "it is left out.", problem.number);
    case ProblemKind::kReceiveBankFull:
      return formatted("the programs received reach the bank limit of 16 MiB; the capture stops "
                       "after %ld program%s.", problem.number, problem.number == 1 ? "" : "s");
    case ProblemKind::kMidiInputOverflow:
      return formatted("MIDI bytes came faster than they could be taken, and some were lost; the "
                       "capture stops after %ld program%s.", problem.number,
                       problem.number == 1 ? "" : "s");
    case ProblemKind::kMidiInputGone:
      return formatted("MIDI input %s went away after %ld whole program%s.", text, problem.number,
                       problem.number == 1 ? "" : "s");
    case ProblemKind::kNoDumpReceived:
      // A positive number means other messages kept coming before the silence. %g prints 5 as "5"
      // and 2.5 as "2.5", and only exactly 1 takes the singular.
      if (problem.number > 0)
        return formatted("no program dump came from %s: other messages came for %ld second%s, then "
                         "the line was silent for %g second%s.", text, problem.number,
                         problem.number == 1 ? "" : "s", problem.seconds, problem.seconds == 1 ? "" : "s");
      return formatted("no program dump came from %s in %g second%s.", text, problem.seconds,
                       problem.seconds == 1 ? "" : "s");
    case ProblemKind::kSendFileHoldsNoDump:
      return formatted("%s holds no QMX-7400 program dump; nothing was sent.", file);
    case ProblemKind::kSendDumpCutShort:
      return formatted("program dump %ld of %s is cut short (it has no closing 0xF7); nothing "
                       "was sent.", problem.number, file);
    case ProblemKind::kMidiOutputGone:
      return formatted("MIDI output %s went away after %ld of %ld program%s.", text,
                       problem.number, problem.secondNumber,
                       problem.secondNumber == 1 ? "" : "s");
    case ProblemKind::kMidiSendFailed:
      return formatted("cannot send program %ld of %ld to %s: %s.", problem.number,
                       problem.secondNumber, text, secondShown.c_str());
    case ProblemKind::kOutOfMemory:
      return "out of memory: the run needs more memory than the system gives it; it stops here.";
    case ProblemKind::kLibraryMissing:
      return "the program library (--import, --find, lib:N) is not built into this program.";
    case ProblemKind::kLibraryNotFound:
      return "no program library: name one with --library FILE or TEV_LIBRARY (neither "
             "XDG_DATA_HOME nor HOME is set).";
    case ProblemKind::kLibraryUnusable:
      // These texts are escaped a second time. The first escaping left nothing to escape, so the
      // output is the same.
      return formatted("cannot use the program library %s: %s.", escapeControlCharacters(file).c_str(),
                       escapeControlCharacters(text).c_str());
    case ProblemKind::kLibraryForeign:
      return formatted("%s is not a TEV program library; it is left as it is.",
                       escapeControlCharacters(file).c_str());
    case ProblemKind::kLibraryNewer:
      return formatted("the program library %s is of version %ld, newer than this tev's %ld; it "
                       "is left as it is.",
                       escapeControlCharacters(file).c_str(), problem.number, problem.secondNumber);
    case ProblemKind::kLibraryProgramMissing:
      return formatted("the program library %s holds no program %s.",
                       escapeControlCharacters(file).c_str(), escapeControlCharacters(text).c_str());
    case ProblemKind::kFindTermRefused:
      return formatted("--find %s: %s; the terms are name~TEXT, name=TEXT, algorithm=F2 (or U5), "
                       "has=MODULE, 'MODULE TITLE OP TEXT' (OP one of = != < <= > >=), sound=N, "
                       "near=N, copies>N (or = < <= >= !=), tag=TAG, from~TEXT.",
                       renderInputExcerpt(problem.text).c_str(),
                       escapeControlCharacters(problem.secondText).c_str());
    case ProblemKind::kImportFileSkipped: {
      // number: 0 no program dump, 1 a dump cut short, 2 the cause says why.
      const std::string subjectShown = escapeControlCharacters(who);
      // The cause sentence uses the same subject and is escaped again, which changes nothing in
      // text that is already escaped.
      if (problem.number == 1)
        return formatted("the program dump in %s is cut short; it is skipped.", subjectShown.c_str());
      if (problem.number == 2 && !problem.causes.empty())
        return escapeControlCharacters(renderProblemSentence(problem.causes.front(), subject)) +
               " It is skipped.";
      return formatted("%s holds no QMX-7400 program dump, listing or JSON document; it is "
                       "skipped.", subjectShown.c_str());
    }
    case ProblemKind::kImportTooLarge:
      return formatted("%s is larger than 16 MiB; it is skipped.", escapeControlCharacters(file).c_str());
    case ProblemKind::kExportTooLarge:
      return formatted("the %ld programs found make more than a bank file of 16 MiB; nothing was "
                       "written.", problem.number);
    // The editing kinds are worded by renderFileAndBankEditSentence with the subject as given.
    case ProblemKind::kStandardInputReadTwice:
    case ProblemKind::kOutputIsInput:
    case ProblemKind::kEditNeedsProgramChoice:
    case ProblemKind::kProgramNotInBank:
    case ProblemKind::kBankProgramNotEdited:
    case ProblemKind::kProgramLacksTargets:
    case ProblemKind::kAssignmentTakenByNoProgram: return renderFileAndBankEditSentence(problem, subject);
  }
  // Reached by an out-of-range kind value, which is worded as "".
  return std::string();
}

namespace {

// The sentence with every byte that a terminal would obey escaped, whatever
// part it came from (a bank program's name, say); only the line ends some
// sentences close with stay.
std::string renderShownSentence(const Problem& problem, const ProblemSubject& subject) {
  // Escapes everything except the trailing run of line ends. Example: "x\n" gives escaped "x"
  // followed by "\n". For an empty sentence or one made only of line ends, find_last_not_of gives
  // npos, and adding 1 wraps to 0, so the whole sentence is kept as the suffix.
  const std::string sentence = renderProblemSentence(problem, subject);
  const size_t end = sentence.find_last_not_of('\n') + 1;
  return escapeControlCharacters(std::string_view(sentence).substr(0, end)) + sentence.substr(end);
}

}  // namespace

std::string renderUsagePointer(const std::string& tool) {
  // Example with tool "tev": "tev: the options and their values: tev --help".
  return tool + ": the options and their values: " + tool + " --help\n";
}

// There are three prefixes. The two rebuild notes get only the tool name, the editing notes get
// "note:", and every other kind gets "ERROR:". Example: "tev: ERROR: unknown option -q." followed
// by a line end.
std::string renderProblemMessage(const Problem& problem, const std::string& tool,
                                 const ProblemSubject& subject) {
  // A note, not an error.
  if (problem.kind == ProblemKind::kValuesNotInListing || problem.kind == ProblemKind::kBytesNotInDocument)
    return tool + ": " + renderShownSentence(problem, subject) + "\n";
  if (isFileOrBankEditNote(problem)) return tool + ": note: " + renderShownSentence(problem, subject) + "\n";
  return tool + ": ERROR: " + renderShownSentence(problem, subject) + "\n";
}

void RepeatedMessages::put(std::string_view message) {
  // Past kMostRepeatedMessages written messages, further ones are only counted, for finish to
  // report.
  if (said_ < kMostRepeatedMessages) {
    ++said_;
    err_.put(message);
  } else {
    ++unsaid_;
  }
}

void RepeatedMessages::put(const Problem& problem, const ProblemSubject& subject) {
  // Renders only while under the limit, so messages past it cost no formatting. The string
  // overload is what counts said_.
  if (said_ < kMostRepeatedMessages)
    put(renderProblemMessage(problem, tool_, subject));
  else
    ++unsaid_;
}

void RepeatedMessages::finish() {
  // Writes the tally only when something was held back, for example "tev: ... and 1,234 more like
  // these." An empty tool_ drops the prefix. Both counters are then reset so the same object can
  // serve the next batch.
  if (unsaid_ > 0)
    err_.put((tool_.empty() ? "" : tool_ + ": ") + "... and " + renderThousands(static_cast<long>(unsaid_)) + " more like these.\n");
  said_ = 0;
  unsaid_ = 0;
}

void writeProblemMessages(Sink& err, const LoadedProgram& loaded, const std::string& tool,
                          const ProblemSubject& subject, bool firstOnly) {
  // Takes the loaded program's problems in the order the loader met them.
  writeProblemMessages(err, loaded.problems, tool, subject, firstOnly);
}

void writeProblemMessages(Sink& err, const Problems& problems, const std::string& tool,
                          const ProblemSubject& subject, bool firstOnly) {
  for (size_t i = 0; i < problems.size(); ++i) {
    const Problem& p = problems[i];
    // A problem that is part of the previous one is skipped, because the message before it already
    // says both.
    if (p.isPartOfPrevious) continue;
    err.put(renderProblemMessage(p, tool, subject));
    // firstOnly stops after the first message actually written. Skipped problems do not count
    // toward it.
    if (firstOnly) return;
  }
}

}  // namespace tev

namespace tev {

void writeProblemReport(Sink& err, const LoadedProgram& loaded, const std::string& tool,
                        const ProblemSubject& subject) {
  const Program& program = loaded.program;
  // Keeps the loader's order. Each problem is written as a full message, as diagnostics, or as a
  // listing line.
  for (const Problem& p : loaded.problems) {
    if (isSaidOnlyOnStandardError(p)) {
      err.put(renderProblemMessage(p, tool, subject));
    } else if (p.kind == ProblemKind::kDoesNotMatchAlgorithm) {
      // A mismatch with the algorithm is told by every diagnostic of the program, in the order
      // they were recorded.
      for (const Diagnostic& d : program.diagnostics) err.put(renderDiagnostic(program, d));
    } else if (p.kind == ProblemKind::kDumpCutShort) {
      // Uses the last diagnostic, so program.diagnostics must not be empty when a kDumpCutShort
      // problem is present.
      err.put(renderDiagnostic(program, program.diagnostics.back()));
    } else {
      // Kinds without listing wording give an empty line from renderProblemLine, so nothing is put
      // for them.
      err.put(renderProblemLine(p));
    }
  }
}

}  // namespace tev
