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
#include "options.h"
#include "problem_messages.h"
#include "program_modes.h"
#include "sysex_messages.h"

namespace tev {

namespace {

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

  const CommentFacts facts = readRunCommentFacts(line);
  conversion.listing.status =
      runListingMode(conversion.listing.out, conversion.listing.err, line, facts, loaded);
  conversion.json.status = runJsonMode(conversion.json.out, conversion.json.err, line, facts, loaded);
  conversion.routingGraph.status =
      runRoutingGraphMode(conversion.routingGraph.out, conversion.routingGraph.err, line, loaded);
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
