/*
 * Runs the three output modes on a program already loaded: the text listing, the JSON document and
 * the routing graph. Load problems are reported on the error sink, and each mode returns the exit
 * status.
 */
#include "program_modes.h"

#include "json_writer.h"
#include "linkage.h"
#include "problem_messages.h"
#include "program_json.h"
#include "routing_graph.h"

namespace tev {

int runListingMode(Sink& out, Sink& err, const CommandLine& line, const RunInputs& inputs,
                   FileTarget& files, const LoadedProgram& loaded,
                   std::vector<ListedValue>* listedValues) {
  // Problems meant only for standard error are reported there before the listing runs.
  for (const Problem& p : loaded.problems)
    if (isSaidOnlyOnStandardError(p))
      err.put(renderProblemMessage(p, line.programName, {line.dumpFileName}));
  return writeListing(out, line.options, {inputs.facts, inputs.savedAlgorithmTexts, files}, loaded,
                      listedValues);
}

int runJsonMode(Sink& out, Sink& err, const CommandLine& line, const RunInputs& inputs,
                FileTarget& files, const LoadedProgram& loaded) {
  writeProblemReport(err, loaded, line.programName, {line.dumpFileName});
  // A program that is not decoded gets no JSON document, and the mode fails.
  if (!loaded.isDecoded()) return 1;
  // Any load problem makes the status 1 even though the document is still written; an algorithm
  // text file that cannot be written does the same.
  int status = loaded.problems.empty() ? 0 : 1;
  if (line.options.saveAlgorithmTextFile) {
    if (const std::optional<Problem> problem = saveAlgorithmTextFileOf(loaded, files)) {
      err.put(renderProblemLine(*problem));
      status = 1;
    }
  }
  JsonDocumentWriter writer(out, {line.dumpFileName, line.linkFileName,
                                  line.options.withCommentBlocks ? &inputs.facts : nullptr});
  ProgramPlace place;
  place.isTruncated = loaded.isTruncatedMessage();
  writeProgramEntry(writer, place, loaded);
  writer.finish();
  return status;
}

int runRoutingGraphMode(Sink& out, Sink& err, const CommandLine& line, const LoadedProgram& loaded) {
  return writeRoutingGraph(out, err, loaded, line.programName, line.dumpFileName);
}

}  // namespace tev
