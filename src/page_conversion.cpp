#include "page_conversion.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "bank_listings.h"
#include "bank_reader.h"
#include "comment_blocks.h"
#include "file_io.h"
#include "input_files.h"
#include "link_table.h"
#include "linkage.h"
#include "options.h"
#include "problem_messages.h"
#include "program_json.h"
#include "program_listing.h"
#include "routing_graph.h"
#include "sysex_messages.h"

namespace tev {

namespace {

// The listing mode's output: the problems the listing leaves to standard
// error, then the listing.
int writeListingOutput(CommandOutput& output, const CommandLine& line, const CommentFacts& facts,
                       const LoadedProgram& loaded, const ListingFiles& files) {
  for (const LoadProblem& p : loaded.problems)
    if (isSaidOnlyOnStandardError(p))
      output.err.put(renderProblemMessage(p, line.programName, {line.dumpFileName}));
  return writeListing(output.out, line.options, facts, loaded, files);
}

// --json's output: the problems on standard error, the document of a
// decoded program, and under -a its algorithm text file.
int writeJsonOutput(CommandOutput& output, const CommandLine& line, const CommentFacts& facts,
                    const LoadedProgram& loaded, const ListingFiles& files) {
  writeProblemReport(output.err, loaded, line.programName, {line.dumpFileName});
  if (!loaded.isDecoded()) return 1;
  int status = loaded.problems.empty() ? 0 : 1;
  if (line.options.saveAlgorithmTextFile && !saveAlgorithmTextFileOf(loaded, files)) {
    output.err.put(renderAlgorithmTextFileProblem(loaded.program));
    status = 1;
  }
  JsonDocumentWriter writer(output.out, {line.dumpFileName, line.linkFileName,
                                         line.options.withCommentBlocks ? &facts : nullptr});
  ProgramPlace place;
  place.isTruncated = loaded.isTruncatedMessage;
  writeProgramEntry(writer, place, loaded);
  writer.finish();
  return status;
}

// What every output says when nothing could be converted: the same texts
// as the listing's, and status 1.
void failEvery(PageConversion& conversion) {
  conversion.listing.status = 1;
  for (CommandOutput* output : {&conversion.json, &conversion.routingGraph}) {
    output->out.put(conversion.listing.out.text());
    output->err.put(conversion.listing.err.text());
    output->status = 1;
  }
}

}  // namespace

void convertForPage(int argc, const char* const* argv, PageConversion& conversion) {
  CommandLine line;
  if (!parseCommandLine(argc, argv, conversion.listing.out, conversion.listing.err, line)) {
    failEvery(conversion);
    return;
  }
  InputBytes read;
  if (!readInputFiles(line, nullptr, kMaxFileBytes, read)) {
    conversion.listing.err.put(renderProblemMessage(cannotOpenInput(line.dumpFileName),
                                                    line.programName, {line.dumpFileName}));
    failEvery(conversion);
    return;
  }
  RunLinkTable linkTable(line.linkFileName, nullptr);
  const LoadedProgram loaded = loadProgram(Bytes(read.dump.data(), read.dump.size()), linkTable);
  conversion.problems = loaded.problems;
  conversion.holdsListing = loaded.isDecoded();

  const ListingFiles files{line.dumpFileName, line.linkFileName};
  const CommentFacts facts =
      line.options.withCommentBlocks ? readCommentFacts(line.dumpFileName) : CommentFacts();
  conversion.listing.status = writeListingOutput(conversion.listing, line, facts, loaded, files);
  conversion.json.status = writeJsonOutput(conversion.json, line, facts, loaded, files);
  conversion.routingGraph.status =
      writeRoutingGraph(conversion.routingGraph.out, conversion.routingGraph.err, loaded,
                        line.programName, line.dumpFileName);
}

void listBankContents(const Bank& bank, const std::string& fileName, const std::string& toolName,
                      CommandOutput& output) {
  // The table needs neither options nor side files, nor a link table: a
  // program on a user algorithm is named without one.
  const BankRun run{toolName, RunOptions(), CommentFacts(), {fileName, std::string()}};
  RunLinkTable noLinkTable;
  output.status = writeBankContents(output.out, output.err, run, bank, noLinkTable);
}

FileContent findFileContent(const Bytes& file) {
  const Bytes head(file.data(), std::min(file.size(), kMaxFileBytes));
  std::vector<uint8_t> spelled;
  if (findProgramDumpOfFileOrText(head, spelled)) return FileContent::kProgramDump;
  if (file.size() <= kMaxBankBytes) {
    Bank bank;
    readBank(file, bank);
    if (!findBankPrograms(bank).empty()) return FileContent::kProgramDump;
  }
  LinkTable table;
  if (validateLinkTable(std::vector<uint8_t>(head.data(), head.data() + head.size()), table) ==
      LinkTableProblem::kNone)
    return FileContent::kLinkTable;
  return FileContent::kOther;
}

}  // namespace tev
