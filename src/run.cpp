#include "run.h"

#include <new>
#include <optional>
#include <vector>

#include "comparison.h"
#include "conversion.h"
#include "file_io.h"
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

int convert(int argc, const char* const* argv, Sink& out, Sink& err) {
  CommandLine line;
  if (!parseCommandLine(argc, argv, out, err, line)) return 1;

  std::vector<uint8_t> bytes;
  if (!readFileBytes(line.dumpFileName, kMaxFileBytes, bytes)) {
    err.printf("%s: ERROR: cannot open input file %s.\n", line.programName.c_str(),
               line.dumpFileName.c_str());
    return 1;
  }
  const Bytes file(bytes.data(), bytes.size());
  if (line.options.routingGraph)
    return writeRoutingGraphOfFile(out, err, file, line.programName, line.dumpFileName,
                                   line.linkFileName);
  if (line.options.json)
    return writeJsonOfFile(out, err, line.options, file, line.dumpFileName, line.linkFileName);
  return writeListingOfFile(out, line.options, file, line.dumpFileName, line.linkFileName);
}

}  // namespace

int run(int argc, const char* const* argv, Sink& out, Sink& err) {
  out.setHtmlEscape(false);
  int answered = answerHelpOrVersion(argc, argv, out);
  if (answered >= 0) return answered;
  const bool comparing = hasLongOption(argc, argv, LongOption::kDiff);
  try {
    return comparing ? runComparison(argc, argv, out, err) : convert(argc, argv, out, err);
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
