#include "options.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "comment_blocks.h"
#include "version.h"

namespace tev {

std::optional<LongOption> findLongOption(std::string_view arg) {
  for (const LongOptionName& o : kLongOptions)
    if (o.name == arg) return o.option;
  return std::nullopt;
}

bool takesValue(std::string_view arg) {
  for (const LongOptionName& o : kLongOptions)
    if (o.name == arg) return o.takesValue;
  return false;
}

bool hasLongOption(int argc, const char* const* argv, LongOption option) {
  const int endOfOptions = findEndOfOptions(argc, argv);
  for (int i = 1; i < endOfOptions; ++i) {
    if (!argv[i]) continue;
    if (findLongOption(argv[i]) == option) return true;
    if (takesValue(argv[i])) ++i;
  }
  return false;
}

int findEndOfOptions(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (!argv[i]) continue;
    if (std::strcmp(argv[i], "--") == 0) return i;
    if (takesValue(argv[i])) ++i;
  }
  return argc;
}

void applyOptionLetter(RunOptions& options, char letter) {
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
       "     --set-file <file> = one assignment a line; \"#\" starts a comment line.\n"
       "             Example: \"";
  s += name;
  s += " --set 'Dly2 Delay=0.500' --set 'name=Night Lead' prog.syx >new.syx\"\n"
       "   TALKING TO THE DEVICE over MIDI (its MIDI OUT and IN to the computer's):\n"
       "     --ports = the MIDI inputs and outputs there are, numbered.\n"
       "     --receive <port> = the program dump that the device sends (started from\n"
       "         its front panel) to standard output; with --all, every program until\n"
       "         the line is silent for --timeout <seconds> (default 60).\n"
       "     --send <port> <file> = the file's program dump to the device; with --all,\n"
       "         every one of a bank; with --set, the edited program.  Each message\n"
       "         takes its time on the cable, then --gap <ms> (default 100).\n"
       "     --midi-api <alsa|jack> = the MIDI system (default: the first with ports).\n"
       "       <port> is a number from --ports or a part of a name.  Ctrl-C: status 130.\n"
       "             Example: \"";
  s += name;
  s += " --receive 1 >prog.syx\", then \"";
  s += name;
  s += " --set 'name=Mine' --send 2 prog.syx\"\n"
       "   A file name of \"-\" reads standard input; \"--\" ends the options.\n"
       "   --help = this text; --version = the version.\n\n"
       "See read.me! file distributed with this program for more help.\n\n"
       "TEV ";
  s += kVersion;
  s += ", QMX-7400 program dump converter.\n\n";
  return s;
}

namespace {

// The mode a long option chooses, if it chooses one.
std::optional<Mode> modeOf(LongOption option) {
  switch (option) {
    case LongOption::kDot: return Mode::kRoutingGraph;
    case LongOption::kDiff: return Mode::kDiff;
    case LongOption::kAll: return Mode::kAll;
    case LongOption::kList: return Mode::kList;
    case LongOption::kSplit: return Mode::kSplit;
    case LongOption::kSet:
    case LongOption::kSetFile: return Mode::kSet;
    case LongOption::kPorts: return Mode::kPorts;
    case LongOption::kReceive: return Mode::kReceive;
    case LongOption::kSend: return Mode::kSend;
    case LongOption::kHelp:
    case LongOption::kVersion:
    case LongOption::kJson:
    case LongOption::kTimeout:
    case LongOption::kGap:
    case LongOption::kMidiApi: break;
  }
  return std::nullopt;
}

// The modes that go together, as one: --receive and --send take --all (every
// program), and --send takes --set (the edited program is sent).
std::optional<Mode> combinedMode(Mode a, Mode b) {
  const auto isPair = [a, b](Mode x, Mode y) { return (a == x && b == y) || (a == y && b == x); };
  if (isPair(Mode::kReceive, Mode::kAll)) return Mode::kReceive;
  if (isPair(Mode::kSend, Mode::kAll) || isPair(Mode::kSend, Mode::kSet)) return Mode::kSend;
  return std::nullopt;
}

bool isMidiMode(Mode mode) { return mode == Mode::kPorts || mode == Mode::kReceive || mode == Mode::kSend; }

// --json writes one program, every program of a bank, or a difference as
// JSON; a table of contents, split files and a graph have no JSON form.
bool hasJsonForm(Mode mode) { return mode == Mode::kListing || mode == Mode::kAll || mode == Mode::kDiff; }

void refuse(Sink& out, Sink& err, const CommandLine& line, const char* format, const char* a,
            const char* b = "") {
  err.printf(format, line.programName.c_str(), a, b);
  out.put(renderUsage(line.programName));
}

constexpr const char* kClashMessage = "%s: ERROR: %s cannot be combined with %s.\n";
constexpr const char* kSplitUsageMessage =
    "%s: ERROR: --split needs the directory to write into, then the bank file%s.\n";
constexpr const char* kValueMessage = "%s: ERROR: %s needs %s.\n";

// What the value of an option that takes one is, for the message when it is
// missing.
const char* describeValue(LongOption option) {
  switch (option) {
    case LongOption::kSet: return "an assignment (TARGET=VALUE)";
    case LongOption::kSetFile: return "a file of assignments";
    case LongOption::kReceive:
    case LongOption::kSend: return "a MIDI port (its number or a part of its name, as --ports lists it)";
    case LongOption::kTimeout: return "a number of seconds";
    case LongOption::kGap: return "a number of milliseconds";
    case LongOption::kMidiApi: return "alsa or jack";
    default: return "a value";
  }
}

// `text` as a number from `lowest` (itself allowed or not) to `highest`.
bool readNumber(const char* text, double lowest, bool isLowestAllowed, double highest, double& value) {
  char* end = nullptr;
  const double number = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(number)) return false;
  if (number < lowest || (number == lowest && !isLowestAllowed) || number > highest) return false;
  value = number;
  return true;
}

// The value of --receive, --send, --timeout, --gap or --midi-api into
// `line`.  False, after the message and the usage text, when it is not one
// the option takes.
bool readMidiValue(LongOption option, const char* value, Sink& out, Sink& err, CommandLine& line) {
  MidiRequest& midi = line.midi;
  switch (option) {
    case LongOption::kReceive:
    case LongOption::kSend: midi.port = value; return true;
    case LongOption::kTimeout:
      if (readNumber(value, 0, false, 86400, midi.timeoutSeconds)) return true;
      refuse(out, err, line, "%s: ERROR: --timeout needs a number of seconds above 0 and at most 86400, not %s.\n",
             value);
      return false;
    case LongOption::kGap:
      if (readNumber(value, 0, true, 60000, midi.gapMilliseconds)) return true;
      refuse(out, err, line, "%s: ERROR: --gap needs a number of milliseconds from 0 to 60000, not %s.\n", value);
      return false;
    case LongOption::kMidiApi: {
      std::string api = value;
      for (char& c : api) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (api == "alsa" || api == "jack") {
        midi.api = api;
        return true;
      }
      refuse(out, err, line, "%s: ERROR: --midi-api needs alsa or jack, not %s.\n", value);
      return false;
    }
    default: return true;
  }
}

// The first of each option that the MIDI modes take or refuse, as written.
struct MidiOptionsSeen {
  const char* mode = nullptr;  // the first of --ports, --receive, --send
  const char* all = nullptr;
  const char* edit = nullptr;  // the first --set or --set-file
  const char* json = nullptr;
  const char* timeout = nullptr;
  const char* gap = nullptr;
  const char* api = nullptr;
};

// The options that only the MIDI modes take, and those that clash with
// them once the mode is settled (--all and --set each go with a MIDI mode,
// but not both, and not with --json).  False, after the message naming them
// and the usage text, when one is out of place.
bool checkMidiOptions(const MidiOptionsSeen& seen, const char* modeOption, Sink& out, Sink& err,
                      CommandLine& line) {
  const Mode mode = line.mode;
  if (mode == Mode::kSend && seen.all && seen.edit) {
    refuse(out, err, line, kClashMessage, seen.edit, seen.all);
    return false;
  }
  if (seen.json && isMidiMode(mode)) {
    refuse(out, err, line, kClashMessage, seen.json, seen.mode);
    return false;
  }
  const struct {
    const char* option;
    bool isInPlace;
    const char* modes;
  } settings[] = {
      {seen.timeout, mode == Mode::kReceive, "--receive"},
      {seen.gap, mode == Mode::kSend, "--send"},
      {seen.api, isMidiMode(mode), "--ports, --receive or --send"},
  };
  for (const auto& s : settings) {
    if (!s.option || s.isInPlace) continue;
    if (modeOption)
      refuse(out, err, line, kClashMessage, s.option, modeOption);
    else
      refuse(out, err, line, kValueMessage, s.option, s.modes);
    return false;
  }
  return true;
}

// The mode of the long options before `endOfOptions`, --json, the directory
// of --split and the MIDI modes' settings.  One mode at most, given any
// number of times, or two that go together (combinedMode); --json only where
// the mode has a JSON form.  False, after the message naming both options
// and the usage text, when two options clash.
bool readMode(int argc, const char* const* argv, int endOfOptions, Sink& out, Sink& err,
              CommandLine& line) {
  const char* modeOption = nullptr;  // the first option that chose the mode
  const char* jsonOption = nullptr;
  MidiOptionsSeen midiSeen;
  for (int i = 1; i < endOfOptions; ++i) {
    const char* a = argv[i];
    if (!a) continue;
    const std::optional<LongOption> option = findLongOption(a);
    if (!option) continue;
    const std::optional<Mode> mode = modeOf(*option);
    const std::optional<Mode> combined = mode && modeOption ? combinedMode(line.mode, *mode) : std::nullopt;
    const bool isJson = option == LongOption::kJson;
    const char* clash = nullptr;
    if (isJson && modeOption && !hasJsonForm(line.mode)) clash = modeOption;
    if (mode && modeOption && *mode != line.mode && !combined) clash = modeOption;
    if (mode && !modeOption && jsonOption && !hasJsonForm(*mode)) clash = jsonOption;
    if (clash) {
      refuse(out, err, line, kClashMessage, a, clash);
      return false;
    }
    if (isJson) {
      jsonOption = a;
      line.options.json = true;
    }
    const char** seen = nullptr;
    switch (*option) {
      case LongOption::kPorts:
      case LongOption::kReceive:
      case LongOption::kSend: seen = &midiSeen.mode; break;
      case LongOption::kAll: seen = &midiSeen.all; break;
      case LongOption::kSet:
      case LongOption::kSetFile: seen = &midiSeen.edit; break;
      case LongOption::kJson: seen = &midiSeen.json; break;
      case LongOption::kTimeout: seen = &midiSeen.timeout; break;
      case LongOption::kGap: seen = &midiSeen.gap; break;
      case LongOption::kMidiApi: seen = &midiSeen.api; break;
      default: break;
    }
    if (seen && !*seen) *seen = a;
    if (option == LongOption::kAll) line.midi.isWholeBank = true;
    if (mode) {
      if (!modeOption) modeOption = a;
      line.mode = combined ? *combined : *mode;
    }
    if (!takesValue(a)) continue;
    if (i + 1 >= argc || !argv[i + 1] || i + 1 == endOfOptions) {
      if (option == LongOption::kSplit)
        refuse(out, err, line, kSplitUsageMessage, "");
      else
        refuse(out, err, line, kValueMessage, a, describeValue(*option));
      return false;
    }
    const char* value = argv[++i];
    if (option == LongOption::kSplit)
      line.splitDirectory = value;
    else if (mode == Mode::kSet)
      line.edits.push_back({option == LongOption::kSetFile, value});
    else if (!readMidiValue(*option, value, out, err, line))
      return false;
  }
  return checkMidiOptions(midiSeen, modeOption, out, err, line);
}

}  // namespace

bool parseCommandLine(int argc, const char* const* argv, Sink& out, Sink& err, CommandLine& line) {
  line = CommandLine();
  line.programName = argc > 0 && argv[0] ? argv[0] : "tev";
  const int endOfOptions = findEndOfOptions(argc, argv);

  // A mistyped long option must not be read as a group of letters (an "a"
  // in it would overwrite an algorithm text file), so it ends the run before
  // any file is touched.
  for (int i = 1; i < endOfOptions; ++i) {
    const char* a = argv[i];
    if (a && std::strncmp(a, "--", 2) == 0 && !findLongOption(a)) {
      err.printf("%s: ERROR: unknown option %s.\n", line.programName.c_str(), a);
      out.put(renderUsage(line.programName));
      return false;
    }
    if (a && takesValue(a)) ++i;
  }
  if (!readMode(argc, argv, endOfOptions, out, err, line)) return false;

  if (auto defaults = readFirstLine("tev.dat")) {
    for (char c : *defaults) applyOptionLetter(line.options, c);
  }

  int names = 0;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!a || i == endOfOptions) continue;
    // A lone "-" is a file name: standard input.
    const bool isOption = i < endOfOptions && a[0] == '-' && a[1] != '\0';
    if (isOption && a[1] == '-') {
      // Read above: every long option is a known one.
      if (takesValue(a)) ++i;
    } else if (isOption) {
      for (const char* c = a + 1; *c; ++c) applyOptionLetter(line.options, *c);
    } else {
      if (names == 0) line.dumpFileName = a;
      if (names == 1) line.linkFileName = a;
      line.fileNames.push_back(a);
      ++names;
    }
  }

  if (names == 0 && line.mode == Mode::kSplit) {
    refuse(out, err, line, kSplitUsageMessage, " (--split <directory> <bank file>)");
    return false;
  }
  // --ports and --receive read no file.
  if (names == 0 && line.mode != Mode::kPorts && line.mode != Mode::kReceive) {
    err.printf("%s: ERROR: Please specify a QMX-7400 sysex program dump file.\n\n",
               line.programName.c_str());
    out.put(renderUsage(line.programName));
    return false;
  }
  return true;
}

}  // namespace tev
