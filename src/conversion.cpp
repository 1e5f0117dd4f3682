/*
 * Turns one program dump file into its listing or its JSON document. Both paths find the dump in
 * the file, raw or spelled as hex text. They resolve the algorithm layout, either a factory layout
 * by number or a user layout built from a link table read from a file or from standard input. They
 * then decode the program and render its texts. The listing writes its messages inline, while the
 * JSON path gathers them into a report for `err` and writes the document only when texts were
 * rendered.
 */
#include "conversion.h"

#include "algorithm_layout.h"
#include "comment_blocks.h"
#include "decode.h"
#include "display_texts.h"
#include "file_io.h"
#include "json_writer.h"
#include "linkage.h"
#include "listing.h"
#include "listing_format.h"
#include "name_fields.h"
#include "sysex_messages.h"

namespace tev {

namespace {

// Algorithm numbers from this one on are the factory algorithms F1 to F36.
constexpr int kFirstFactoryAlgorithm = 64;

// Whether the listing went on to its end (with or without a failure) or
// stopped at a fatal error (then without footer block and page end).
enum class ProgramEnd { kFinished, kFailed, kStopped };

// A missing layout or a dump that does not match its algorithm stops the listing after its
// messages. A dump cut short or a failed linkage section runs to the end but counts as failed.
ProgramEnd writeProgram(Sink& out, const RunOptions& options, const CommentFacts& facts,
                        const Bytes& dump, const DumpSource& source) {
  std::optional<AlgorithmLayout> layout =
      readAlgorithmLayout(out, dump, source.linkFileName, source.linkTableFromStandardInput);
  if (!layout) {
    out.put(kStructureErrorLine);
    return ProgramEnd::kStopped;
  }

  const Program program = decodeProgram(dump, std::move(*layout));
  // Diagnostics go out before the header, so they show even when a mismatch stops the listing
  // here.
  writeDiagnostics(out, program);
  if (program.doesNotMatchAlgorithm) return ProgramEnd::kStopped;

  bool failed = program.isCutShort;
  const ProgramTexts texts = renderProgramTexts(program);
  if (options.withCommentBlocks)
    writeHeaderBlock(out, facts, program.names, options.withDisplayBox);
  writeHeaderLines(out, program);
  writeModules(out, program, texts, options.verbose);

  // Only a user algorithm has an input linkage, headed by a separator with comment blocks and by a
  // blank line otherwise.
  if (program.layout.isUser) {
    if (options.withCommentBlocks)
      out.printf("\n%s\n# User algorithm input linkage\n%s\n", kSeparatorLine, kSeparatorLine);
    else
      out.put("\n");
    if (!writeLinkageSection(out, program, texts, source.dumpFileName, source.linkFileName,
                             options.saveAlgorithmTextFile))
      failed = true;
  }
  return failed ? ProgramEnd::kFailed : ProgramEnd::kFinished;
}

}  // namespace

// Numbers from 64 are factory algorithms (64 gives F1, 70 gives F7). Below that, the dump's number
// plus one names a user algorithm (0 gives 1), whose layout needs a valid link table.
std::optional<AlgorithmLayout> readAlgorithmLayout(
    const Bytes& dump, const std::string& linkFileName,
    const std::vector<uint8_t>* linkTableFromStandardInput, LinkTableProblem& problem) {
  problem = LinkTableProblem::kNone;
  const int number = decodeAlgorithmNumber(dump);
  if (number >= kFirstFactoryAlgorithm)
    return factoryAlgorithmLayout(number - kFirstFactoryAlgorithm + 1);
  LinkTable table;
  // Starting at kCannotOpen means a standard-input name with no table read from standard input
  // yields no layout rather than one from an empty table.
  problem = LinkTableProblem::kCannotOpen;
  if (!isStandardInputName(linkFileName))
    problem = readLinkTable(linkFileName, table);
  else if (linkTableFromStandardInput)
    problem = validateLinkTable(*linkTableFromStandardInput, table);
  if (problem != LinkTableProblem::kNone) return std::nullopt;
  return userAlgorithmLayout(number + 1, table);
}

std::optional<AlgorithmLayout> readAlgorithmLayout(
    Sink& out, const Bytes& dump, const std::string& linkFileName,
    const std::vector<uint8_t>* linkTableFromStandardInput) {
  LinkTableProblem problem;
  std::optional<AlgorithmLayout> layout =
      readAlgorithmLayout(dump, linkFileName, linkTableFromStandardInput, problem);
  out.put(renderLinkTableProblem(problem, linkFileName));
  return layout;
}

int writeListingOfFile(Sink& out, const RunOptions& options, const Bytes& file,
                       const DumpSource& source) {
  // HTML escaping covers only the page body; a stopped listing turns it off and returns without
  // footer block or page epilogue.
  if (options.cgiPage) {
    out.put(kCgiPagePrologue);
    out.setHtmlEscape(true);
  }

  std::vector<uint8_t> spelled;  // the bytes of a file saved as hex text
  const std::optional<Bytes> dump = findProgramDumpOfFileOrText(file, spelled);
  const CommentFacts facts =
      options.withCommentBlocks ? readCommentFacts(source.dumpFileName) : CommentFacts();
  int status = 0;
  if (dump) {
    const ProgramEnd end = writeProgram(out, options, facts, *dump, source);
    if (end == ProgramEnd::kStopped) {
      out.setHtmlEscape(false);
      return 1;
    }
    if (end == ProgramEnd::kFailed) status = 1;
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

// Nothing is written here. Stopping messages are collected with their kinds and joined into
// `report`, leaving `texts` empty. Other problems only add to `report` and set status 1.
JsonConversion convertProgramForJson(const RunOptions& options, const Bytes& dump,
                                     const DumpSource& source) {
  JsonConversion c;
  LinkTableProblem problem;
  std::optional<AlgorithmLayout> layout = readAlgorithmLayout(
      dump, source.linkFileName, source.linkTableFromStandardInput, problem);
  if (layout) {
    c.program = decodeProgram(dump, std::move(*layout));
    if (c.program.doesNotMatchAlgorithm)
      for (const Diagnostic& d : c.program.diagnostics)
        c.messages.push_back({renderMessageKind(d.kind), renderDiagnostic(c.program, d)});
  } else {
    // Without a layout the document still names the program and its algorithm, with a user number
    // counted from 1 as in the layout.
    decodeNameFields(dump, c.program.names);
    const int number = decodeAlgorithmNumber(dump);
    c.program.layout.isUser = number < kFirstFactoryAlgorithm;
    // A factory number past the last algorithm names none.
    c.program.layout.number = c.program.layout.isUser ? number + 1 : 0;
    std::string line = renderLinkTableProblem(problem, source.linkFileName);
    if (!line.empty()) c.messages.push_back({renderMessageKind(problem), std::move(line)});
    c.messages.push_back({kStructureUnknownKind, kStructureErrorLine});
  }
  if (!c.messages.empty()) {
    for (const ProgramMessage& m : c.messages) c.report += m.text;
    c.status = 1;
    return c;
  }

  // A dump cut short is written whole, as the listing is; its diagnostic is
  // in the document and in the report.
  const Program& program = c.program;
  // The texts are kept in the result beside the program they were rendered from.
  const ProgramTexts& texts = c.texts.emplace(renderProgramTexts(program));
  if (program.isCutShort) {
    // The cut-short diagnostic is taken as the last one the decoder recorded.
    c.report += renderDiagnostic(program, program.diagnostics.back());
    c.status = 1;
  }
  // A user algorithm's text file is saved from the same linkage lines the listing shows; a failed
  // save is reported but the document is still written.
  if (options.saveAlgorithmTextFile && program.layout.isUser &&
      !saveAlgorithmTextFile(program, renderLinkageLines(program, texts, decodeLinkage(program)),
                             source.dumpFileName, source.linkFileName)) {
    c.report += renderAlgorithmTextFileProblem(program);
    c.status = 1;
  }
  return c;
}

// The messages of the listing's fatal errors go to `err` here: standard
// output gets the document or nothing.
int writeJsonOfFile(Sink& out, Sink& err, const RunOptions& options, const Bytes& file,
                    const DumpSource& source) {
  std::vector<uint8_t> spelled;  // the bytes of a file saved as hex text
  const std::optional<Bytes> dump = findProgramDumpOfFileOrText(file, spelled);
  if (!dump) {
    err.put(kNotADumpLine);
    return 1;
  }
  const JsonConversion c = convertProgramForJson(options, *dump, source);
  // The report reaches `err` before anything goes to `out`, and without texts standard output
  // stays empty.
  err.put(c.report);
  if (!c.texts) return 1;
  std::optional<CommentFacts> facts;
  if (options.withCommentBlocks) facts = readCommentFacts(source.dumpFileName);
  JsonDocumentWriter writer(out, {source.dumpFileName, source.linkFileName, facts ? &*facts : nullptr});
  ProgramPlace place;
  place.isTruncated = isMessageTruncated(*dump);
  writer.writeProgram(place, c.program, *c.texts);
  writer.finish();
  return c.status;
}

}  // namespace tev
