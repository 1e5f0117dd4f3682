#include "options.h"

#include <cctype>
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

void applyLongOption(RunOptions& options, LongOption option) {
  switch (option) {
    case LongOption::kDot: options.routingGraph = true; break;
    case LongOption::kJson: options.json = true; break;
    case LongOption::kHelp:
    case LongOption::kVersion:
    case LongOption::kDiff:
    case LongOption::kAll:
    case LongOption::kList:
    case LongOption::kSplit: break;
  }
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
       "   A file name of \"-\" reads standard input; \"--\" ends the options.\n"
       "   --help = this text; --version = the version.\n\n"
       "See read.me! file distributed with this program for more help.\n\n"
       "TEV ";
  s += kVersion;
  s += ", QMX-7400 program dump converter.\n\n";
  return s;
}

namespace {

BankMode bankModeOf(LongOption option) {
  switch (option) {
    case LongOption::kAll: return BankMode::kAll;
    case LongOption::kList: return BankMode::kList;
    case LongOption::kSplit: return BankMode::kSplit;
    default: return BankMode::kNone;
  }
}

// The bank mode of the long options before `endOfOptions`, and the
// directory of --split.  A bank mode goes with no other one and with none of
// the modes of one program (--dot, --json, --diff), except --json with --all:
// one document of every program.  False, after the message and the usage
// text, when two such options clash or --split has no directory.
bool readBankMode(int argc, const char* const* argv, int endOfOptions, Sink& out, Sink& err,
                  CommandLine& line) {
  const char* bankOption = nullptr;     // the first bank mode given
  const char* programOption = nullptr;  // the first mode of one program given but --json
  const char* jsonOption = nullptr;     // --json, if given
  for (int i = 1; i < endOfOptions; ++i) {
    const char* a = argv[i];
    if (!a) continue;
    const std::optional<LongOption> option = findLongOption(a);
    if (!option) continue;
    const BankMode mode = bankModeOf(*option);
    const bool isJson = option == LongOption::kJson;
    const bool isProgramMode = option == LongOption::kDot || option == LongOption::kDiff;
    const char* clash = nullptr;
    if (mode != BankMode::kNone) {
      if (line.bankMode != BankMode::kNone && line.bankMode != mode) clash = bankOption;
      if (jsonOption && mode != BankMode::kAll) clash = jsonOption;
      if (programOption) clash = programOption;
    } else if ((isProgramMode || (isJson && line.bankMode != BankMode::kAll)) && bankOption) {
      clash = bankOption;
    }
    if (clash) {
      err.printf("%s: ERROR: %s cannot be combined with %s.\n", line.programName.c_str(), a,
                 clash);
      out.put(renderUsage(line.programName));
      return false;
    }
    if (isProgramMode && !programOption) programOption = a;
    if (isJson) jsonOption = a;
    if (mode == BankMode::kNone) continue;
    if (!bankOption) bankOption = a;
    line.bankMode = mode;
    if (mode != BankMode::kSplit) continue;
    if (i + 1 >= argc || !argv[i + 1]) {
      err.printf("%s: ERROR: --split needs the directory to write into.\n",
                 line.programName.c_str());
      out.put(renderUsage(line.programName));
      return false;
    }
    line.splitDirectory = argv[++i];
  }
  return true;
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
  if (!readBankMode(argc, argv, endOfOptions, out, err, line)) return false;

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
      // Refused above unless it is one of kLongOptions; the bank modes are
      // read apart.
      if (const std::optional<LongOption> option = findLongOption(a))
        applyLongOption(line.options, *option);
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

  if (names == 0) {
    err.printf("%s: ERROR: Please specify a QMX-7400 sysex program dump file.\n\n",
               line.programName.c_str());
    out.put(renderUsage(line.programName));
    return false;
  }
  return true;
}

}  // namespace tev
