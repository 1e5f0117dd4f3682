/*
 * Turns the argument vector into a CommandLine in one pass. Bare words and a lone "-" become file
 * names, single-dash groups become option letters, and "--" words are looked up in kLongOptions
 * and passed to ModeReader.read. read keeps the first occurrence of each option, merges mode pairs
 * through combinedMode and stops at the first problem; finish runs after the loop, once the mode
 * is settled. parseCommandLine then reports a single problem, in a fixed priority: an unknown
 * option first, then the reader's problem, then file-name checks. renderUsage builds the help text
 * on its own.
 */
#include "options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "file_access.h"
#include "version.h"

namespace tev {

void applyOptionLetter(RunOptions& options, char letter) {
  // The cast to unsigned char keeps toupper defined for bytes above 0x7F. Every letter only sets
  // or only clears its flag, so repeating a letter or giving it in either case changes nothing
  // more.
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'A': options.saveAlgorithmTextFile = true; break;
    case 'C': options.cgiPage = true; break;
    case 'N': options.withCommentBlocks = false; break;
    case 'P': options.withDisplayBox = false; break;
    case 'V': options.verbose = true; break;
    default: break;
  }
}

std::string renderUsage(const std::string& programName) {
  const char* name = programName.c_str();
  std::string s;
  s += "Usage: ";
  s += name;
  s += " <options> <program dump sysex file> <algorithm link file>\n\n";
  s += "This program takes the program dump sysex file and displays its\n"
       "TEV output to the screen.  Use redirection (\">\") to create a\n"
       "TEV file.  Example:\n   \"";
  s += name;
  s += " myprog.syx >myprog.tev\"\n\n";
  s += "The program dump sysex file is REQUIRED.\n"
       "The Algorithm link file is REQUIRED if the QMX program uses a user algorithm.\n"
       "   OPTIONS (none of these are required):\n"
       "     -v = (V)erbose output.\n"
       "     -n = (N)o header or footer comments.\n"
       "     -p = (P)rogram name in header instead of \"screen dump.\"\n"
       "     -c = (C)GI web page output.\n"
       "     -a = (A)lgorithm text file produced during processing.\n\n";
  // The modes after the first version: long options, before the letters.
  s += "   OTHER OUTPUT, in place of the listing:\n"
       "     --json = JSON document of the program (schema tev-program/1);\n"
       "              with --all, of every program of the file.\n"
       "     --dot = routing of the user algorithm as a Graphviz DOT graph.\n"
       "             Example: \"";
  s += name;
  s += " --dot myprog.syx U5.lnk | dot -Tsvg >routing.svg\"\n"
       "   BANKS (files of many program dumps, read whole up to 16 MiB):\n"
       "     --all = every program dump in the file, one listing after another.\n"
       "     --list = a table of contents of the file's program dumps.\n"
       "     --split <directory> = each program dump to its own file in <directory>.\n"
       "             Example: \"";
  s += name;
  s += " --list backup.syx\"\n"
       "   COMPARING two program dumps (status 0 same, 1 different, 2 trouble):\n"
       "     --diff = the differences of A and B, in listing order; with --json as JSON.\n"
       "             Example: \"";
  s += name;
  s += " --diff mine.syx theirs.syx [<link file> [<link file of B>]]\"\n"
       "   EDITING a program by the texts its listing shows (the dump to standard output):\n"
       "     --set <assignment> = one change, repeatable:\n"
       "         name=TEXT             the program name (at most 20 characters)\n"
       "         MODULE TITLE=TEXT     a value as listed, or raw:N for its raw word\n"
       "         MODULE TITLE cc=SOURCE[LOWER,UPPER]   its controller, or cc=none\n"
       "         fk1=MODULE TITLE      a slot (fk1 to fk3), or fk1=none\n"
       "       MODULE as listed (Dly2A), SHORTNAME#k or @k; TITLE as -v lists it (#k: k-th).\n"
       "     --set-file <file> = one assignment a line; \"#\" starts a comment line;\n"
       "         \"-\" reads standard input, and a pipe or <(...) is read as well.\n"
       "     --program <N> = in a bank, edit program N alone (as --list numbers it).\n"
       "     --all = in a bank, edit every program that has what is named.\n"
       "       The whole file is written, only the edited programs changed.\n"
       "             Example: \"";
  s += name;
  s += " --set 'Dly2 Delay=0.500' --set 'name=Night Lead' prog.syx >new.syx\"\n"
       "   FROM A LISTING back to its program dump (to standard output):\n"
       "     --from-listing = read a TEV listing in any form (an --all listing gives the bank).\n"
       "     --from-json = read a JSON document of a program (schema tev-program/1).\n"
       "     --base <dump file> = take what the listing does not show from that dump.\n"
       "             Example: \"";
  s += name;
  s += " --from-listing prog.tev --base prog.syx >new.syx\"\n"
       "   TALKING TO THE DEVICE over MIDI (its MIDI OUT and IN to the computer's):\n"
       "     --ports = the MIDI inputs and outputs there are, numbered.\n"
       "     --receive <port> = the program dump that the device sends (started from\n"
       "         its front panel) to standard output; with --all, every program until\n"
       "         the line is silent for --timeout <seconds> (default 60).\n"
       "     --send <port> <file> = the file's program dump to the device; with --all,\n"
       "         every one of a bank; with --program <N>, program N; with --set,\n"
       "         the edited program (--set with --all: every program).  Each message\n"
       "         takes its time on the cable, then --gap <ms> (default 100).\n"
       "     --midi-api <alsa|jack> = the MIDI system (default: the first with ports).\n"
       "       <port> is a number from --ports or a part of a name.  Ctrl-C: status 130.\n"
       "             Example: \"";
  s += name;
  s += " --receive 1 >prog.syx\", then \"";
  s += name;
  s += " --set 'name=Mine' --send 2 prog.syx\"\n"
       "   THE PROGRAM LIBRARY (one SQLite file: --library <file>, else $TEV_LIBRARY,\n"
       "   else $XDG_DATA_HOME/tev/library.sqlite):\n"
       "     --import <path>... = files and folders of dumps, banks, listings and\n"
       "         JSON documents into the library; each program once, every copy noted.\n"
       "     --find <term> = the library's programs where every term holds:\n"
       "         name~TEXT  name=TEXT  algorithm=F2  has=MODULE  from~TEXT  tag=TAG\n"
       "         sound=N (same values)  near=N (3 values apart at most)  copies>1\n"
       "         'MODULE TITLE OP TEXT' with OP = != < <= > >= ('Dly2 Delay>=0.400')\n"
       "     --export = with --find, the programs as one bank file (--split <dir>: each).\n"
       "     --tag <tag>, --untag <tag> = with --find, tag or untag the programs.\n"
       "     lib:N names library program N wherever a dump file goes.\n"
       "             Example: \"";
  s += name;
  s += " --import ~/backups\", then \"";
  s += name;
  s += " --find 'Dly2 Delay>=0.400'\"\n"
       "   A file name of \"-\" reads standard input; \"--\" ends the options.\n"
       "   --help = this text; --version = the version.\n\n"
       "See read.me! file distributed with this program for more help.\n\n"
       "TEV ";
  s += kVersion;
  s += ", QMX-7400 program dump converter.\n\n";
  return s;
}

namespace {

// A linear scan for an exact match, so "--json=1" or "--JSON" finds no rule and is reported as
// unknown.
const LongOptionRule* findLongOption(std::string_view arg) {
  for (const LongOptionRule& rule : kLongOptions)
    if (rule.name == arg) return &rule;
  return nullptr;
}

// A mode with no entry in kModeRules gets the first entry, kListing's rule: JSON taken, --base
// refused. kPorts, kReceive and kSend are such modes; finish refuses --json with them on its own.
const ModeRule& ruleOf(Mode mode) {
  for (const ModeRule& rule : kModeRules)
    if (rule.mode == mode) return rule;
  return kModeRules[0];
}

// More programs than a bank of 16 MiB can hold.
constexpr size_t kMostProgramPosition = 16 * 1024 * 1024;

bool isMidiMode(Mode mode) { return mode == Mode::kPorts || mode == Mode::kReceive || mode == Mode::kSend; }

// An option of a mode whose standard output is binary (an edit, a rebuilt
// dump, a receive) or that talks to the device, or one only such modes take.
bool belongsToBinaryOrMidiMode(const LongOptionRule& rule) {
  // Options such as --timeout or --base count here even when the mode they belong to is never
  // chosen.
  switch (rule.option) {
    case LongOption::kSet:
    case LongOption::kSetFile:
    case LongOption::kProgram:
    case LongOption::kFromListing:
    case LongOption::kFromJson:
    case LongOption::kBase:
    case LongOption::kPorts:
    case LongOption::kReceive:
    case LongOption::kSend:
    case LongOption::kTimeout:
    case LongOption::kGap:
    case LongOption::kMidiApi: return true;
    default: return false;
  }
}

// The modes that go together, as one: --receive and --send take --all (every
// program), --send takes --set (the edited program is sent), and --set takes
// --all (every program of a bank edited).
std::optional<Mode> combinedMode(Mode a, Mode b) {
  // The pair is matched in either order, and pairs can chain: "--set A --all --send 2" gives kSet
  // from kSet and kAll, then kSend from kSet and kSend.
  const auto isPair = [a, b](Mode x, Mode y) { return (a == x && b == y) || (a == y && b == x); };
  if (isPair(Mode::kReceive, Mode::kAll)) return Mode::kReceive;
  if (isPair(Mode::kSet, Mode::kAll)) return Mode::kSet;
  if (isPair(Mode::kSend, Mode::kAll) || isPair(Mode::kSend, Mode::kSet)) return Mode::kSend;
  // --find with --split: the matching programs exported one file each.
  if (isPair(Mode::kFind, Mode::kSplit)) return Mode::kFind;
  return std::nullopt;
}

// `text` as a number from `lowest` (itself allowed or not) to `highest`.
bool readNumber(const char* text, double lowest, bool isLowestAllowed, double highest, double& value) {
  // strtod must consume the whole text. "5s" (trailing text), "" (no digits), "inf" and "nan" are
  // all refused.
  char* end = nullptr;
  const double number = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(number)) return false;
  // Example: --timeout passes lowest 0 as not allowed, so "0" is refused and "0.5" accepted. --gap
  // allows 0. "90000" is above the timeout's 86400 and is refused.
  if (number < lowest || (number == lowest && !isLowestAllowed) || number > highest) return false;
  value = number;
  return true;
}

// The long options as they come: the mode, --json, --base, the MIDI
// settings and the options' values.  Only the first problem counts.
class ModeReader {
 public:
  // Writes straight into `line`, which must outlive the reader.
  explicit ModeReader(CommandLine& line) : line_(line) {}

  // `value` is the next argument, or null when there is none.
  void read(const LongOptionRule& rule, const char* given, const char* value) {
    // Once a problem is held, later options are ignored completely, including any mode they would
    // choose.
    if (problem_) return;
    if (rule.takesValue && !value) return needs(given, rule.option);
    switch (rule.option) {
      case LongOption::kBase: line_.baseFileName = value; return;
      case LongOption::kJson:
        if (!json_) json_ = given;
        if (modeOption_ && !ruleOf(line_.mode).takesJson) return clash(given, modeOption_);
        line_.options.json = true;
        return;
      case LongOption::kTimeout:
        if (!timeout_) timeout_ = given;
        if (!readNumber(value, 0, false, 86400, line_.midi.timeoutSeconds)) return refuseValue(given, value);
        return;
      case LongOption::kGap:
        if (!gap_) gap_ = given;
        if (!readNumber(value, 0, true, 60000, line_.midi.gapMilliseconds)) return refuseValue(given, value);
        return;
      case LongOption::kProgram: {
        if (!program_) program_ = given;
        // A position as --list numbers it: digits alone, from 1.
        size_t position = 0;
        // The loop stops as soon as the position passes the limit, so a long digit string cannot
        // overflow. A non-digit jumps straight past the limit. "007" gives 7, while "0", "", "-1"
        // and "3a" are refused.
        for (const char* c = value; *c && position <= kMostProgramPosition; ++c)
          position = *c >= '0' && *c <= '9' ? position * 10 + static_cast<size_t>(*c - '0')
                                            : kMostProgramPosition + 1;
        if (position == 0 || position > kMostProgramPosition) return refuseValue(given, value);
        line_.chosenProgram = position;
        return;
      }
      // Neither --library nor --base records its first use, so a repeated one simply overwrites
      // the earlier value.
      case LongOption::kLibrary: line_.library.file = value; return;
      case LongOption::kExport:
        if (!export_) export_ = given;
        line_.library.isExporting = true;
        return;
      case LongOption::kTag:
      case LongOption::kUntag:
        // --tag and --untag share tag_, so finish reports whichever came first when --find is
        // missing.
        if (!tag_) tag_ = given;
        (rule.option == LongOption::kTag ? line_.library.tagsAdded : line_.library.tagsRemoved)
            .push_back(value);
        return;
      case LongOption::kMidiApi: {
        if (!api_) api_ = given;
        std::string api = value;
        // The check ignores case: "ALSA" is accepted and stored as "alsa".
        for (char& c : api) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (api != "alsa" && api != "jack") return refuseValue(given, value);
        line_.midi.api = api;
        return;
      }
      default: break;
    }
    // Options that choose no mode (--help, --version and the value options handled above) end
    // here.
    if (!rule.chosenMode) return;
    const Mode mode = *rule.chosenMode;
    if (rule.option == LongOption::kAll) {
      if (!all_) all_ = given;
      // isWholeBank is set for --all in any mode. Only the MIDI modes read it.
      line_.midi.isWholeBank = true;
    }
    if ((rule.option == LongOption::kSet || rule.option == LongOption::kSetFile) && !edit_) edit_ = given;
    if (isMidiMode(mode) && !midiOption_) midiOption_ = given;
    // A repeated mode option, such as a second --set, is not a clash: its value is added to the
    // same mode. Example: "--list --dot" clashes, naming "--dot" and the earlier "--list".
    const std::optional<Mode> combined = modeOption_ ? combinedMode(line_.mode, mode) : std::nullopt;
    if (modeOption_ && mode != line_.mode && !combined) return clash(given, modeOption_);
    if (!modeOption_ && json_ && !ruleOf(mode).takesJson) return clash(given, json_);
    // modeOption_ keeps the first option that chose a mode, even after a combination changes the
    // mode.
    if (!modeOption_) modeOption_ = given;
    line_.mode = combined ? *combined : mode;
    // Each mode option's value lands in its own field. --set and --set-file share edits, told
    // apart by isFile, so their command-line order is kept. Repeated --find terms accumulate.
    if (rule.option == LongOption::kSplit)
      line_.splitDirectory = value;
    else if (rule.option == LongOption::kSet || rule.option == LongOption::kSetFile)
      line_.edits.push_back({rule.option == LongOption::kSetFile, value});
    else if (rule.option == LongOption::kReceive || rule.option == LongOption::kSend)
      line_.midi.port = value;
    else if (rule.option == LongOption::kFind)
      line_.library.terms.push_back(value);
  }

  // The settings that only some modes take, once the mode is settled.
  void finish() {
    // Runs after the loop because a setting's validity depends on the final mode, which a later
    // option may change.
    if (problem_) return;
    const Mode mode = line_.mode;
    if (json_ && isMidiMode(mode)) return clash(json_, midiOption_);
    if (program_ && all_) return clash(program_, all_);
    if (export_ && json_) return clash(export_, json_);
    // --find with --split always exports, whether or not --export was given.
    if (mode == Mode::kFind && !line_.splitDirectory.empty()) line_.library.isExporting = true;
    // --all with an edit edits every program (and --send sends them all).
    line_.isEditingEveryProgram = all_ != nullptr && edit_ != nullptr;
    // The first misplaced setting, in table order, is reported. With a mode option present, it
    // clashes with that option. Example: "--gap 5 --receive 1" names "--gap" against "--receive".
    // With no mode option, the mode is still kListing: "--timeout 5 x.syx" gives kOptionNeedsValue
    // with "--timeout" and "--receive".
    const struct {
      const char* option;
      bool isInPlace;
      const char* modes;
    } settings[] = {
        {timeout_, mode == Mode::kReceive, "--receive"},
        {gap_, mode == Mode::kSend, "--send"},
        {api_, isMidiMode(mode), "--ports, --receive or --send"},
        {program_, mode == Mode::kSet || mode == Mode::kSend, "--set, --set-file or --send"},
        {export_, mode == Mode::kFind, "--find"},
        {tag_, mode == Mode::kFind, "--find"},
    };
    for (const auto& setting : settings) {
      if (!setting.option || setting.isInPlace) continue;
      if (modeOption_) return clash(setting.option, modeOption_);
      problem_.emplace(ProblemKind::kOptionNeedsValue);
      problem_->text = setting.option;
      problem_->secondText = setting.modes;
      return;
    }
  }

  std::optional<Problem>& problem() { return problem_; }

 private:
  void clash(const char* given, const char* earlier) {
    problem_.emplace(ProblemKind::kOptionsClash);
    problem_->text = given;
    problem_->secondText = earlier;
  }

  // kSplit and kBase return before the option text is recorded. kBase also passes 1 as its third
  // argument. The other cases name the option as given.
  void needs(const char* given, LongOption option) {
    switch (option) {
      case LongOption::kSplit: problem_.emplace(ProblemKind::kSplitNeedsDirectory); return;
      case LongOption::kBase: problem_.emplace(ProblemKind::kBaseWithoutRebuild, std::string(), 1); return;
      case LongOption::kSet: problem_.emplace(ProblemKind::kAssignmentMissing); break;
      case LongOption::kSetFile: problem_.emplace(ProblemKind::kAssignmentFileMissing); break;
      default: problem_.emplace(ProblemKind::kOptionNeedsValue); break;
    }
    problem_->text = given;
  }

  void refuseValue(const char* given, const char* value) {
    problem_.emplace(ProblemKind::kOptionValueRefused);
    problem_->text = given;
    problem_->secondText = value;
  }

  CommandLine& line_;
  const char* modeOption_ = nullptr;  // the first option that chose the mode
  const char* json_ = nullptr;        // the first of each of these options
  const char* all_ = nullptr;
  const char* edit_ = nullptr;
  const char* timeout_ = nullptr;
  const char* gap_ = nullptr;
  const char* api_ = nullptr;
  const char* program_ = nullptr;
  const char* export_ = nullptr;
  const char* tag_ = nullptr;         // the first of --tag and --untag
  const char* midiOption_ = nullptr;  // the first of --ports, --receive, --send
  std::optional<Problem> problem_;
};

// An assignment file read from standard input takes all of it: nothing else
// may name "-" then.
std::optional<Problem> findStandardInputReadTwice(const CommandLine& line) {
  // Only applies when some --set-file reads "-". Two --set-file "-" entries also count as two
  // readers.
  const bool isAssignmentFileStandardInput =
      std::any_of(line.edits.begin(), line.edits.end(), [](const EditSource& edit) {
        return edit.isFile && isStandardInputName(edit.text);
      });
  if (!isAssignmentFileStandardInput) return std::nullopt;
  std::vector<std::string> readers;
  for (const EditSource& edit : line.edits)
    if (edit.isFile && isStandardInputName(edit.text)) readers.push_back("--set-file -");
  // File name 0 is the dump; every later name is labelled as a link table file, including the
  // second file of --diff. Example: "--set-file - -" gives "--set-file -" against "the dump file
  // -".
  for (size_t i = 0; i < line.fileNames.size(); ++i)
    if (isStandardInputName(line.fileNames[i]))
      readers.push_back(i == 0 ? "the dump file -" : "the link table file -");
  if (isStandardInputName(line.baseFileName)) readers.push_back("--base -");
  if (readers.size() < 2) return std::nullopt;
  Problem problem(ProblemKind::kStandardInputReadTwice);
  problem.text = readers[0];
  problem.secondText = readers[1];
  return problem;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  // With no argv[0], messages and the usage text use "tev".
  line.programName = argc > 0 && argv[0] ? argv[0] : "tev";
  ModeReader modes(line);
  std::optional<Problem> unknownOption;
  bool isEndOfOptions = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!a) continue;
    const std::string_view arg(a);
    // Only the first "--" ends the options. A later "--" is taken as a file name.
    if (!isEndOfOptions && arg == "--") {
      isEndOfOptions = true;
      continue;
    }
    // A lone "-" is a file name: standard input.
    const bool isOption = !isEndOfOptions && arg.size() > 1 && arg[0] == '-';
    if (!isOption) {
      // The first name is the dump and the second the link table. Every name is also kept in
      // fileNames, where --diff and --import read them.
      if (line.fileNames.empty()) line.dumpFileName = a;
      if (line.fileNames.size() == 1) line.linkFileName = a;
      line.fileNames.push_back(a);
      continue;
    }
    // Each letter of a group is applied in turn, so "-vn" sets verbose and clears the comment
    // blocks. Unknown letters are ignored.
    if (arg[1] != '-') {
      for (const char* c = a + 1; *c; ++c) applyOptionLetter(line.options, *c);
      continue;
    }
    const LongOptionRule* rule = findLongOption(arg);
    if (!rule) {
      // A mistyped long option must not be read as a group of letters (an
      // "a" in it would overwrite an algorithm text file), so it ends the
      // run before any file is touched.
      if (!unknownOption) {
        unknownOption.emplace(ProblemKind::kUnknownOption);
        unknownOption->text = a;
      }
      continue;
    }
    // The argument after an option that takes a value is that value,
    // whatever it looks like.
    const char* value = rule->takesValue && i + 1 < argc ? argv[i + 1] : nullptr;
    if (rule->takesValue) ++i;
    // The first --help or --version answers, whatever else stands there.
    if (line.request == Request::kRun && rule->option == LongOption::kHelp)
      line.request = Request::kHelp;
    if (line.request == Request::kRun && rule->option == LongOption::kVersion)
      line.request = Request::kVersion;
    // Set as soon as --diff is seen, so even a failed parse of a --diff command line returns 2.
    if (rule->option == LongOption::kDiff) line.troubleStatus = 2;
    if (belongsToBinaryOrMidiMode(*rule)) line.namesBinaryOrMidiMode = true;
    modes.read(*rule, a, value);
  }
  // Mode-dependent checks must follow the whole loop; calling finish earlier would judge settings
  // against a mode a later option could still change.
  modes.finish();

  // --ports and --receive read no file.
  // --find reads the library alone.
  const bool readsAFile =
      line.mode != Mode::kPorts && line.mode != Mode::kReceive && line.mode != Mode::kFind;
  // Only one problem is kept, in this order. An unknown option outranks everything, so a mistyped
  // option is always what gets reported.
  if (unknownOption)
    line.problem = std::move(unknownOption);
  else if (modes.problem())
    line.problem = std::move(modes.problem());
  else if (!line.baseFileName.empty() && !ruleOf(line.mode).takesBase)
    line.problem.emplace(ProblemKind::kBaseWithoutRebuild);
  else if (line.fileNames.empty() && line.mode == Mode::kSplit)
    line.problem.emplace(ProblemKind::kSplitNeedsDirectory, std::string(), 1);
  else if (line.fileNames.empty() && readsAFile)
    line.problem.emplace(ProblemKind::kNoDumpFileNamed);
  else if (line.mode == Mode::kDiff && line.fileNames.size() < 2)
    line.problem.emplace(ProblemKind::kDiffNeedsTwoFiles);
  else if (auto twice = findStandardInputReadTwice(line))
    line.problem = std::move(twice);
  return line;
}

}  // namespace tev
