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
#include "program_edit.h"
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

// Applies `assignments` to the program loaded from `input` as `tev --set`
// does and loads the edited file in its place; false, with the refusal
// said, when the program cannot be edited or an assignment is refused.
bool editForPage(const CommandLine& line, const Bytes& input,
                 const std::vector<std::string>& assignments, RunLinkTable& linkTable,
                 PageConversion& conversion) {
  const LoadedProgram& loaded = conversion.loaded;
  if (!isEditable(loaded)) {
    conversion.editRefusal = line.dumpFileName + " cannot be edited: it does not load without problems";
  } else {
    std::vector<Assignment> taken;
    for (const std::string& text : assignments) taken.push_back({text, "--set"});
    EditOutcome edited = editProgram(input, loaded, taken, linkTable);
    if (edited.refusal) conversion.editRefusal = renderEditRefusal(*edited.refusal);
    conversion.editedBytes = std::move(edited.bytes);
    // The edit loaded the edited file already, to check it.
    if (conversion.editRefusal.empty()) conversion.loaded = std::move(edited.program);
  }
  if (!conversion.editRefusal.empty()) {
    conversion.listing.err.put(conversion.editRefusal + "\n");
    failEvery(conversion);
    return false;
  }
  return true;
}

}  // namespace

void convertForPage(int argc, const char* const* argv, PageConversion& conversion,
                    const std::vector<std::string>& assignments) {
  CommandLine line;
  if (!parseCommandLine(argc, argv, conversion.listing.out, conversion.listing.err, line)) {
    failEvery(conversion);
    return;
  }
  InputBytes read;
  // An edited file is written back whole: one over the limit is read a byte
  // past it, to be refused.
  const size_t maxDumpBytes = kMaxFileBytes + (assignments.empty() ? 0 : 1);
  if (!readInputFiles(line, nullptr, maxDumpBytes, read)) {
    conversion.listing.err.put(renderProblemMessage(cannotOpenInput(line.dumpFileName),
                                                    line.programName, {line.dumpFileName}));
    failEvery(conversion);
    return;
  }
  if (read.dump.size() > kMaxFileBytes) {
    conversion.editRefusal = line.dumpFileName + " is larger than 64,000 bytes; it is not edited";
    conversion.listing.err.put(conversion.editRefusal + "\n");
    failEvery(conversion);
    return;
  }
  RunLinkTable linkTable(line.linkFileName, nullptr);
  const Bytes input(read.dump.data(), read.dump.size());
  conversion.loaded = loadProgram(input, linkTable);
  if (!assignments.empty() && !editForPage(line, input, assignments, linkTable, conversion)) return;
  const LoadedProgram& loaded = conversion.loaded;
  conversion.problems = loaded.problems;
  conversion.holdsListing = loaded.isDecoded();

  const CommentFacts facts = readRunCommentFacts(line);
  std::vector<ListedValue> listed;
  conversion.listing.status =
      runListingMode(conversion.listing.out, conversion.listing.err, line, facts, loaded, &listed);
  conversion.json.status = runJsonMode(conversion.json.out, conversion.json.err, line, facts, loaded);
  conversion.routingGraph.status =
      runRoutingGraphMode(conversion.routingGraph.out, conversion.routingGraph.err, line, loaded);
  if (!loaded.isDecoded()) return;
  conversion.values.reserve(listed.size());
  for (const ListedValue& v : listed)
    conversion.values.push_back({v.offset, v.length, v.parameter,
                                 renderAssignmentTarget(loaded.program, *loaded.texts, v.parameter)});
}

std::vector<ValueChoice> listPageValueChoices(const PageConversion& conversion, size_t value,
                                              size_t limit) {
  if (value >= conversion.values.size()) return {};
  const Program& program = conversion.loaded.program;
  return listValueChoices(program.dump(), program.parameters.at(conversion.values[value].parameter),
                          ValueRole::kOwnValue, limit);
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
    if (holdsProgramDump(bank)) return FileContent::kProgramDump;
  }
  LinkTable table;
  if (validateLinkTable(std::vector<uint8_t>(head.data(), head.data() + head.size()), table) ==
      LinkTableProblem::kNone)
    return FileContent::kLinkTable;
  return FileContent::kOther;
}

}  // namespace tev
