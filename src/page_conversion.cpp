#include "page_conversion.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "bank_listings.h"
#include "bank_reader.h"
#include "comment_blocks.h"
#include "input_files.h"
#include "link_table.h"
#include "options.h"
#include "problem_messages.h"
#include "program_edit.h"
#include "program_modes.h"
#include "run_modes.h"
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

// Edits the dump of `line` by `assignments` as `tev --set A ... ARGS` does;
// false when the edit is refused (every output then says why).
bool editForPage(const CommandLine& line, MemoryFiles& files, PageConversion& conversion,
                 const std::vector<std::string>& assignments) {
  // Edited as `tev --set A ... ARGS` edits: the dump read as it reads it.
  CommandLine editLine = line;
  editLine.mode = Mode::kSet;
  for (const std::string& text : assignments) editLine.edits.push_back({false, text});
  const RunInputs editInputs = gatherRunInputs(editLine, files);
  Problems refusal;
  std::optional<EditOutcome> edited = tev::editInputs(editLine, editInputs, refusal);
  if (!edited) {
    // What the page shows: the problem that ended the edit, without the
    // option that the command line would name as its origin.
    const Problem& why = refusal.back();
    conversion.editRefusal = why.kind == ProblemKind::kAssignmentRefused
                                 ? renderInputExcerpt(why.text) + ": " + why.secondText
                                 : renderEditRefusal(why);
    writeProblemMessages(conversion.listing.err, refusal, line.programName, {line.dumpFileName});
    failEvery(conversion);
    return false;
  }
  conversion.editedBytes = std::move(edited->bytes);
  conversion.editChanges = std::move(edited->changes);
  // The edit loaded the edited file already, to check it.
  conversion.loaded = std::move(edited->program);
  return true;
}

// Finds the program name in the listing's "Program Name" line: the text
// before the blanks that pad it to the line's comment.
void findListedName(PageConversion& conversion) {
  static const std::string kNameComment = "#  Program Name\n";
  const std::string& text = conversion.listing.out.text();
  const size_t comment = text.find(kNameComment);
  if (comment == std::string::npos) return;
  const size_t lineEnd = text.rfind('\n', comment);
  const size_t start = lineEnd == std::string::npos ? 0 : lineEnd + 1;
  size_t end = comment;
  while (end > start && text[end - 1] == ' ') --end;
  conversion.nameOffset = start;
  conversion.nameLength = (end > start ? end : comment) - start;
}

using PageEdit = bool (*)(const CommandLine&, MemoryFiles&, PageConversion&,
                          const std::vector<std::string>&);

// Converts as convertForPage does; `edit` applies the assignments (null
// where the page's module has no editor: there are none then).
void convertPage(int argc, const char* const* argv, MemoryFiles& files, PageConversion& conversion,
                 const std::vector<std::string>& assignments, PageEdit edit) {
  CommandLine line = parseCommandLine(argc, argv);
  if (line.problem) {
    conversion.listing.err.put(
        renderProblemMessage(*line.problem, line.programName, {line.dumpFileName}));
    conversion.listing.out.put(renderUsage(line.programName));
    failEvery(conversion);
    return;
  }
  const RunInputs inputs = gatherRunInputs(line, files);
  if (!inputs.dump().isRead) {
    conversion.listing.err.put(renderProblemMessage(cannotOpenInput(line.dumpFileName),
                                                    line.programName, {line.dumpFileName}));
    failEvery(conversion);
    return;
  }
  RunLinkTable linkTable = runLinkTableOf(inputs.file(1));
  const ByteBuffer& dump = inputs.dump().bytes;
  conversion.dumpBytes = dump.size();
  conversion.loaded = loadProgram(Bytes(dump.data(), dump.size()), linkTable);

  if (!assignments.empty() && edit && !edit(line, files, conversion, assignments)) return;
  const LoadedProgram& loaded = conversion.loaded;
  conversion.problems = loaded.problems;
  conversion.holdsListing = loaded.isDecoded();

  std::vector<ListedValue> listed;
  conversion.listing.status = runListingMode(conversion.listing.out, conversion.listing.err, line,
                                             inputs, files, loaded, &listed);
  conversion.json.status =
      runJsonMode(conversion.json.out, conversion.json.err, line, inputs, files, loaded);
  conversion.routingGraph.status =
      runRoutingGraphMode(conversion.routingGraph.out, conversion.routingGraph.err, line, loaded);
  if (!loaded.isDecoded()) return;
  findListedName(conversion);
  conversion.values.reserve(listed.size());
  for (const ListedValue& v : listed) {
    const ParameterTexts& texts = loaded.texts->parameters[v.parameter];
    std::string controller = renderControllerText(texts);
    if (controller == "none") controller.clear();
    conversion.values.push_back({v.offset, v.length, v.parameter,
                                 renderAssignmentTarget(loaded.program, *loaded.texts, v.parameter),
                                 std::string(texts.value), std::move(controller),
                                 renderSlotOf(loaded.program, v.parameter)});
  }
}

}  // namespace

void convertForPage(int argc, const char* const* argv, MemoryFiles& files,
                    PageConversion& conversion, const std::vector<std::string>& assignments) {
  convertPage(argc, argv, files, conversion, assignments, editForPage);
}

void convertForPageListing(int argc, const char* const* argv, MemoryFiles& files,
                           PageConversion& conversion) {
  convertPage(argc, argv, files, conversion, {}, nullptr);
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
  const CommentFacts noFacts;
  const SavedAlgorithmTexts noSavedTexts;
  MemoryFiles noFiles;
  const BankRun run{toolName, RunOptions(), fileName, std::string(), noFacts, noSavedTexts, noFiles};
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
  if (!validateLinkTable(std::vector<uint8_t>(head.data(), head.data() + head.size()), table))
    return FileContent::kLinkTable;
  return FileContent::kOther;
}

bool isPageEditable(const PageConversion& conversion) {
  return conversion.dumpBytes <= kMaxFileBytes && isEditable(conversion.loaded);
}

std::string describePageValueChoices(const PageConversion& conversion, size_t value) {
  if (value >= conversion.values.size()) return std::string();
  const Program& program = conversion.loaded.program;
  return describeValidTexts(program.dump(), program.parameters.at(conversion.values[value].parameter),
                            ValueRole::kOwnValue);
}

}  // namespace tev

namespace tev {

bool isPageValueOneRun(const PageConversion& conversion, size_t value) {
  const std::string described = describePageValueChoices(conversion, value);
  return described.find(" in steps of ") != std::string::npos && described.find(", ") == std::string::npos;
}

}  // namespace tev
