#include "conversion.h"

#include "algorithm_layout.h"
#include "comment_blocks.h"
#include "decode.h"
#include "display_texts.h"
#include "linkage.h"
#include "listing.h"
#include "listing_format.h"

namespace tev {

namespace {

// Algorithm numbers from this one on are the factory algorithms F1 to F36.
constexpr int kFirstFactoryAlgorithm = 64;
// Some devices send a 10-byte message, ending in 0xF7, before the dump.
constexpr size_t kLeadingMessageBytes = 10;

// Whether the listing went on to its end or stopped at a fatal error (then
// without footer block and page end).
enum class ProgramEnd { kFinished, kStopped };

ProgramEnd writeProgram(Sink& out, const RunOptions& options, const CommentFacts& facts,
                        const Bytes& dump, const std::string& dumpFileName,
                        const std::string& linkFileName) {
  std::optional<AlgorithmLayout> layout = readAlgorithmLayout(out, dump, linkFileName);
  if (!layout) {
    out.put(kStructureErrorLine);
    return ProgramEnd::kStopped;
  }

  const Program program = decodeProgram(dump, std::move(*layout));
  writeDiagnostics(out, program);
  if (program.doesNotMatchAlgorithm) return ProgramEnd::kStopped;

  const ProgramTexts texts = renderProgramTexts(program);
  if (options.withCommentBlocks)
    writeHeaderBlock(out, facts, program.names, options.withDisplayBox);
  writeHeaderLines(out, program);
  writeModules(out, program, texts, options.verbose);

  if (program.layout.isUser) {
    if (options.withCommentBlocks)
      out.printf("\n%s\n# User algorithm input linkage\n%s\n", kSeparatorLine, kSeparatorLine);
    else
      out.put("\n");
    writeLinkageSection(out, program, texts, dumpFileName, options.saveAlgorithmTextFile);
  }
  return ProgramEnd::kFinished;
}

}  // namespace

std::optional<AlgorithmLayout> readAlgorithmLayout(Sink& out, const Bytes& dump,
                                                   const std::string& linkFileName) {
  const int number = decodeAlgorithmNumber(dump);
  if (number >= kFirstFactoryAlgorithm)
    return factoryAlgorithmLayout(number - kFirstFactoryAlgorithm + 1);
  LinkTable table;
  const LinkTableProblem problem = readLinkTable(linkFileName, table);
  out.put(renderLinkTableProblem(problem, linkFileName));
  if (problem != LinkTableProblem::kNone) return std::nullopt;
  return userAlgorithmLayout(number + 1, table);
}

int writeListingOfFile(Sink& out, const RunOptions& options, const Bytes& file,
                       const std::string& dumpFileName, const std::string& linkFileName) {
  if (options.cgiPage) {
    out.put(kCgiPagePrologue);
    out.setHtmlEscape(true);
  }

  const Bytes dump = file.from(file.at(kLeadingMessageBytes - 1) == 0xF7 ? kLeadingMessageBytes : 0);
  const CommentFacts facts = options.withCommentBlocks ? readCommentFacts(dumpFileName) : CommentFacts();
  int status = 0;
  if (isProgramDump(dump)) {
    if (writeProgram(out, options, facts, dump, dumpFileName, linkFileName) == ProgramEnd::kStopped) {
      out.setHtmlEscape(false);
      return 1;
    }
  } else {
    out.put(kNotADumpLine);
    status = 1;
  }

  if (options.withCommentBlocks) writeFooterBlock(out, facts);
  if (options.cgiPage) {
    out.setHtmlEscape(false);
    out.put(kCgiPageEpilogue);
  }
  return status;
}

}  // namespace tev
