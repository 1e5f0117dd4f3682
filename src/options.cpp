#include "options.h"

#include <cctype>

#include "comment_blocks.h"

namespace tev {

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
  if (auto line = getSingleLineFromFile("tev.dat")) {
    for (char c : *line) setOptionByChar(run.opt, c);
  }
  run.programName = argc > 0 && argv[0] ? argv[0] : "tev";

  int names = 0;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!a) continue;
    if (a[0] == '-') {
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
