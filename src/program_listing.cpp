/*
 * Writes a program's listing in a fixed order: problem lines first, then the decoder's
 * diagnostics, then, only for a decoded program, the header block and lines, the modules and, for
 * a user algorithm, the linkage section. The page frame wraps all of it when a CGI page is asked
 * for. How the program part ended decides the exit status and whether the footer block and page
 * end are written.
 */
#include "program_listing.h"

#include "linkage.h"
#include "listing.h"
#include "listing_format.h"
#include "problem_messages.h"

namespace tev {

ListingEnd writeProgramListing(Sink& out, const RunOptions& options, const ListingSources& sources,
                               const LoadedProgram& loaded,
                               std::vector<ListedValue>* listedValues) {
  for (const Problem& problem : loaded.problems) out.put(renderProblemLine(problem));
  if (!loaded.holdsDump) return ListingEnd::kFailed;
  const Program& program = loaded.program;
  // What the decoder met, a fatal error included (none when the structure
  // is unknown: nothing was decoded).
  writeDiagnostics(out, program);
  if (!loaded.isDecoded()) return ListingEnd::kStopped;

  const ProgramTexts& texts = *loaded.texts;
  if (options.withCommentBlocks)
    writeHeaderBlock(out, sources.facts, program.names, options.withDisplayBox);
  writeHeaderLines(out, program);
  writeModules(out, program, texts, options.verbose, listedValues);

  // Any load problem (a dump cut short, say) still lets the listing run to its end but marks it
  // failed.
  bool failed = !loaded.problems.empty();
  if (program.layout.isUser) {
    if (options.withCommentBlocks)
      out.printf("\n%s\n# User algorithm input linkage\n%s\n", kSeparatorLine, kSeparatorLine);
    else
      out.put("\n");
    // A linkage section that cannot be written also marks the listing failed without stopping it.
    if (!writeLinkageSection(out, program, texts,
                             sources.savedAlgorithmTexts.find(program.layout.number),
                             options.saveAlgorithmTextFile, sources.files))
      failed = true;
  }
  return failed ? ListingEnd::kFailed : ListingEnd::kFinished;
}

void startPage(Sink& out, const RunOptions& options) {
  if (!options.cgiPage) return;
  out.put(kCgiPagePrologue);
  out.setHtmlEscape(true);
}

void endPage(Sink& out, const RunOptions& options) {
  if (!options.cgiPage) return;
  out.setHtmlEscape(false);
  out.put(kCgiPageEpilogue);
}

int writeListing(Sink& out, const RunOptions& options, const ListingSources& sources,
                 const LoadedProgram& loaded,
                 std::vector<ListedValue>* listedValues) {
  startPage(out, options);
  const ListingEnd end = writeProgramListing(out, options, sources, loaded, listedValues);
  // A stopped listing gets no footer and no page epilogue, but escaping is still switched off so
  // that later output is written as it stands.
  if (end == ListingEnd::kStopped) {
    out.setHtmlEscape(false);
    return 1;
  }
  if (options.withCommentBlocks) writeFooterBlock(out, sources.facts);
  endPage(out, options);
  return end == ListingEnd::kFinished ? 0 : 1;
}

}  // namespace tev
