#include "run.h"

#include <new>
#include <optional>
#include <vector>

#include "comment_blocks.h"
#include "dump_header.h"
#include "file_io.h"
#include "linkage.h"
#include "options.h"

namespace tev {

namespace {

constexpr const char* kPagePrologue =
    "Content-type: text/html\n\n<html>\n<head>\n<title>TEV Output</title>\n</head>\n<body>\n<pre>\n";
constexpr const char* kPageEpilogue = "\n</pre>\n</body>\n</html>\n";
constexpr const char* kVersionLine = "TEV 1.01\n";

// "--help" and "--version" answer before anything else is read, even before
// an unknown option is refused; the first of them before any "--" decides.
// Returns -1 when neither is present.
int answerHelpOrVersion(int argc, const char* const* argv, Sink& out) {
  const int endOfOptions = findEndOfOptions(argc, argv);
  for (int i = 1; i < endOfOptions; ++i) {
    if (!argv[i]) continue;
    const std::optional<LongOption> option = findLongOption(argv[i]);
    if (option == LongOption::kHelp) {
      out.put(usageText(argc > 0 && argv[0] ? argv[0] : "tev"));
      return 0;
    }
    if (option == LongOption::kVersion) {
      out.put(kVersionLine);
      return 0;
    }
  }
  return -1;
}

void printFooter(Run& run, const std::string& fileName) {
  Sink& out = run.out;
  out.printf("\n%s\n%s\n# END OF PROGRAM\n%s\n", hSep, hSep, hSep);
  std::string fn = getShortenedFileName(fileName);
  if (getCommentedDataFromOneOfTwoFile(out, fn, "use", nullptr, "\n#   Usage:"))
    out.printf("#\n%s\n", hSep);
  out.printf("# Produced by \"TEV v%1.2f\" by ", static_cast<double>(progVersion));
  out.put("the TEV project.\n");
  out.printf("%s\n", hSep);
}

int runSequence(Run& run, int argc, const char* const* argv) {
  std::string fileName, algFileName;
  getCmdLineArgs(run, argc, argv, fileName, algFileName);

  std::vector<uint8_t> buff;
  if (!readFileBytes(fileName, kMaxFileBytes, buff)) {
    run.err.printf("%s: ERROR: cannot open input file %s.\n", run.programName.c_str(),
                   fileName.c_str());
    return 1;
  }

  if (run.opt.doCGIoutput) {
    run.out.put(kPagePrologue);
    run.out.setHtmlEscape(true);
  }

  // A file may start with a 10-byte message (ending in 0xF7) before the dump.
  const Bytes file(buff.data(), buff.size());
  const size_t headerOffset = file.at(9) == 0xF7 ? 10 : 0;
  int status = 0;
  if (file.at(headerOffset + 6) == 0x42 && file.at(headerOffset + 5) == 0x41) {
    Program program;
    int Unumber = doTEV(run, file.from(headerOffset), fileName, algFileName, program);
    if (Unumber != 0) {
      if (run.opt.doExternalHeaderFiles)
        run.out.printf("\n%s\n# User algorithm input linkage\n%s\n", hSep, hSep);
      else
        run.out.put("\n");
      doTEValgorithm(run, program.modules, fileName, algFileName, Unumber,
                     run.opt.doAlgorithmDump);
    }
  } else {
    run.out.put("# ERROR: This is not a valid QMX-7400 SYSEX Program Dump file \n");
    status = 1;
  }

  if (run.opt.doExternalHeaderFiles) printFooter(run, fileName);
  if (run.opt.doCGIoutput) {
    run.out.setHtmlEscape(false);
    run.out.put(kPageEpilogue);
  }
  return status;
}

}  // namespace

int run(int argc, const char* const* argv, Sink& out, Sink& err) {
  out.setHtmlEscape(false);
  int answered = answerHelpOrVersion(argc, argv, out);
  if (answered >= 0) return answered;

  Run state(out, err);
  try {
    return runSequence(state, argc, argv);
  } catch (const FatalError& e) {
    out.setHtmlEscape(false);
    return e.status;
  } catch (const std::bad_alloc&) {
    out.setHtmlEscape(false);
    err.put("tev: out of memory\n");
    return 1;
  }
}

}  // namespace tev
