#include "options.h"

#include <cctype>
#include <cstring>

#include "comment_blocks.h"

namespace tev {

std::optional<LongOption> findLongOption(std::string_view arg) {
  for (const LongOptionName& o : kLongOptions)
    if (o.name == arg) return o.option;
  return std::nullopt;
}

int findEndOfOptions(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] && std::strcmp(argv[i], "--") == 0) return i;
  return argc;
}

void setOptionByChar(RunOptions& opt, char flag_char) {
  switch (std::toupper(static_cast<unsigned char>(flag_char))) {
    case 'A': opt.doAlgorithmDump = 1; break;
    case 'C': opt.doCGIoutput = 1; break;
    case 'N': opt.doExternalHeaderFiles = 0; break;
    case 'P': opt.doScreenDump = 0; break;
    case 'V': opt.outputType = 1; break;
    default: break;
  }
}

std::string usageText(const std::string& programName) {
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
       "     -a = (A)lgorithm text file produced during processing.\n\n"
       "See read.me! file distributed with this program for more help.\n\n"
       "TEV 1.01, QMX-7400 program dump converter.\n\n";
  return s;
}

void errorOutWithUsage(Run& run) {
  run.out.put(usageText(run.programName));
  throw FatalError{1};
}

void getCmdLineArgs(Run& run, int argc, const char* const* argv, std::string& fileName,
                    std::string& algFileName) {
  run.programName = argc > 0 && argv[0] ? argv[0] : "tev";
  const int endOfOptions = findEndOfOptions(argc, argv);

  // A mistyped long option must not be read as a group of letters (an "a"
  // in it would overwrite an algorithm text file), so it ends the run before
  // any file is touched.
  for (int i = 1; i < endOfOptions; ++i) {
    const char* a = argv[i];
    if (a && std::strncmp(a, "--", 2) == 0 && !findLongOption(a)) {
      run.err.printf("%s: ERROR: unknown option %s.\n", run.programName.c_str(), a);
      errorOutWithUsage(run);
    }
  }

  if (auto line = getSingleLineFromFile("tev.dat")) {
    for (char c : *line) setOptionByChar(run.opt, c);
  }

  int names = 0;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!a || i == endOfOptions) continue;
    const bool isOption = i < endOfOptions && a[0] == '-';
    if (isOption && a[1] == '-') {
      // A long option of kLongOptions; --help and --version have answered before.
    } else if (isOption) {
      for (const char* c = a + 1; *c; ++c) setOptionByChar(run.opt, *c);
    } else if (names == 0) {
      fileName = a;
      ++names;
    } else if (names == 1) {
      algFileName = a;
      ++names;
    }
  }

  if (names == 0) {
    run.err.printf("%s: ERROR: Please specify a QMX-7400 sysex program dump file.\n\n",
                   run.programName.c_str());
    errorOutWithUsage(run);
  }
}

}  // namespace tev
