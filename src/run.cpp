#include "run.h"

#include <new>
#include <optional>
#include <vector>

#include "bank.h"
#include "comparison.h"
#include "conversion.h"
#include "file_io.h"
#include "input_files.h"
#include "options.h"
#include "routing_graph.h"
#include "version.h"

namespace tev {

namespace {

// "--help" and "--version" answer before anything else is read, even before
// an unknown option is refused; the first of them before any "--" decides.
// Returns -1 when neither is present.
int answerHelpOrVersion(int argc, const char* const* argv, Sink& out) {
  const int endOfOptions = findEndOfOptions(argc, argv);
  for (int i = 1; i < endOfOptions; ++i) {
    if (!argv[i]) continue;
    if (takesValue(argv[i])) {
      ++i;
      continue;
    }
    const std::optional<LongOption> option = findLongOption(argv[i]);
    if (option == LongOption::kHelp) {
      out.put(renderUsage(argc > 0 && argv[0] ? argv[0] : "tev"));
      return 0;
    }
    if (option == LongOption::kVersion) {
      out.printf("TEV %s\n", kVersion);
      return 0;
    }
  }
  return -1;
}

int convert(int argc, const char* const* argv, std::FILE* in, Sink& out, Sink& err) {
  CommandLine line;
  if (!parseCommandLine(argc, argv, out, err, line)) return 1;
  if (line.bankMode != BankMode::kNone) return runBankMode(line, in, out, err);

  InputBytes read;
  if (!readInputFiles(line, in, kMaxFileBytes, read)) {
    err.printf("%s: ERROR: cannot open input file %s.\n", line.programName.c_str(),
               line.dumpFileName.c_str());
    return 1;
  }
  const Bytes dump(read.dump.data(), read.dump.size());
  const DumpSource source = sourceOf(line, read);
  if (line.options.routingGraph)
    return writeRoutingGraphOfFile(out, err, dump, line.programName, source.dumpFileName,
                                   source.linkFileName, source.linkTableFromStandardInput);
  if (line.options.json) return writeJsonOfFile(out, err, line.options, dump, source);
  return writeListingOfFile(out, line.options, dump, source);
}

}  // namespace

int run(int argc, const char* const* argv, Sink& out, Sink& err) {
  return run(argc, argv, stdin, out, err);
}

int run(int argc, const char* const* argv, std::FILE* in, Sink& out, Sink& err) {
  out.setHtmlEscape(false);
  int answered = answerHelpOrVersion(argc, argv, out);
  if (answered >= 0) return answered;
  const bool comparing = hasLongOption(argc, argv, LongOption::kDiff);
  try {
    return comparing ? runComparison(argc, argv, in, out, err) : convert(argc, argv, in, out, err);
  } catch (const std::bad_alloc&) {
    out.setHtmlEscape(false);
    err.put("tev: out of memory\n");
    return comparing ? kComparisonTrouble : 1;
  }
}

int outputFailureStatus(int argc, const char* const* argv) {
  return hasLongOption(argc, argv, LongOption::kDiff) ? kComparisonTrouble : 1;
}

}  // namespace tev
