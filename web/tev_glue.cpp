// The browser's way into the converter.
//
// The page hands over the files a user picked, each with the date of the
// user's file (the listing's "Date Created" comes from it); they are held in
// memory as the files of the next conversion, which reads them by name as
// the command line reads files on disk, and what it writes (an algorithm
// text file under -a) stays with them.  Each conversion starts with no files,
// so it sees only its own.
//
// Calling sequence from the page's converter thread: tev_stage_file (or
// tev_stage_bank_program) for every file, then one tev_convert_program, which
// gives a program's listing, JSON document and routing graph together, of
// the program as staged or edited by a list of assignments.  Its texts, the
// values its listing shows and the edited file's bytes stay readable until
// the next conversion.
//
// A file of many programs (a bank) is read here as `tev --all` reads it
// (tev_read_bank), and its table of contents made from it as read
// (tev_list_bank_contents).  The page stages the chosen program's message in
// place of the bank, under the bank's name and date, and so gets that
// program's listing as --all prints it.
//
// A listing a user pasted or dropped is made into its dump as `tev
// --from-listing` makes it (tev_rebuild_from_listing); the page then takes
// the dump as a dropped file.
//
// The glue is built twice.  The page's first module lists: it converts
// without assignments and leaves the editor, the value chooser, the listing
// reader and the bank editor out, so that the first listing needs less to
// download.  The editor's module (TEV_PAGE_EDITOR) has everything; the page
// loads it when a value is first changed or chosen, or a listing is read.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank_edit.h"
#include "bank_reader.h"
#include "bytes.h"
#include "listing_reader.h"
#include "listing_rebuild.h"
#include "name_fields.h"
#include "memory_files.h"
#include "page_conversion.h"
#include "problem_messages.h"
#include "sink.h"
#include "split_files.h"

namespace {

// The outputs tev_output_* read: a program conversion's three, and the table
// of contents of the bank read last.
enum Output { kListing, kJson, kRoutingGraph, kBankContents };

// The files of the conversion being prepared.
tev::MemoryFiles stagedFiles;
std::optional<tev::PageConversion> programConversion;
std::optional<tev::CommandOutput> bankContents;
// The valid texts of the value asked about last, listed and described.
std::vector<tev::ValueChoice> choices;
std::string choicesDescribed;

// What the page's test counts: conversions of a program, tables of contents
// made, and files staged.
unsigned programConversions = 0, bankContentsListed = 0, filesStaged = 0;

// The bank read last: its bytes, as the bank reader cut them.
std::vector<uint8_t> bankFile;
tev::Bank bank;
std::vector<tev::BankProgram> bankPrograms;
std::string bankProgramFileName;

#ifdef TEV_PAGE_EDITOR
// The listing made into a dump last: its bytes, or the messages of why not
// (and, made, the note that values it does not show were taken as lowest).
std::vector<uint8_t> rebuiltDump;
tev::Sink rebuildMessages;

// The bank edited last: its bytes, or why the edit was refused.
tev::Sink editedBank;
std::string bankEditRefusal;

// What the page says of a problem: the sentence alone, without the command
// line's tool name and mark, and without advice on options the page does
// not have.
std::string renderPageMessage(const tev::Problem& problem, const std::string& fileName) {
  if (problem.kind == tev::ProblemKind::kValuesNotInListing) {
    const bool isOne = problem.number == 1;
    return std::to_string(problem.number) + (isOne ? " value" : " values") +
           " not in the listing (a bypassed module's, or without text) took the lowest raw value of " +
           (isOne ? "its" : "their") + " type.";
  }
  std::string sentence = tev::renderProblemSentence(problem, {fileName});
  static const std::string kBaseAdvice = "rebuild it on that dump with --base DUMP, or ";
  if (const size_t at = sentence.find(kBaseAdvice); at != std::string::npos)
    sentence.erase(at, kBaseAdvice.size());
  return sentence;
}

void putPageMessages(tev::Sink& messages, const tev::Problems& problems, const std::string& fileName) {
  for (const tev::Problem& problem : problems) {
    if (problem.isPartOfPrevious) continue;
    if (!messages.text().empty()) messages.put(" ");
    messages.put(renderPageMessage(problem, fileName));
  }
}
#endif  // TEV_PAGE_EDITOR

bool isPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos;
}

int stage(const char* name, const uint8_t* data, size_t size, double modifiedSeconds) {
  if (!name || !isPlainFileName(name)) {
    stagedFiles = tev::MemoryFiles();
    return 0;
  }
  stagedFiles.add(name, std::vector<uint8_t>(data, data + size),
                  static_cast<std::time_t>(modifiedSeconds));
  ++filesStaged;
  return 1;
}

// Converts the staged files as convertForPage does; they are gone
// afterwards.  The converter answers its own errors; anything else that
// escapes it still ends this conversion cleanly, with the reason on the
// listing's standard error, so the next one starts afresh.
void convertStaged(int argc, const char* const* argv, const std::vector<std::string>& assignments,
                   tev::PageConversion& conversion) {
  tev::Sink& err = conversion.listing.err;
  try {
#ifdef TEV_PAGE_EDITOR
    tev::convertForPage(argc, argv, stagedFiles, conversion, assignments);
#else
    (void)assignments;
    tev::convertForPageListing(argc, argv, stagedFiles, conversion);
#endif
  } catch (const std::bad_alloc&) {
    err.put("tev: out of memory\n");
    conversion.listing.status = 1;
  } catch (const std::exception& e) {
    err.printf("tev: internal error: %s\n", e.what());
    conversion.listing.status = 1;
  } catch (...) {
    err.put("tev: internal error\n");
    conversion.listing.status = 1;
  }
  stagedFiles = tev::MemoryFiles();
}

const tev::CommandOutput* findOutput(int output) {
  if (output == kBankContents) return bankContents ? &*bankContents : nullptr;
  if (!programConversion) return nullptr;
  switch (output) {
    case kListing: return &programConversion->listing;
    case kJson: return &programConversion->json;
    case kRoutingGraph: return &programConversion->routingGraph;
    default: return nullptr;
  }
}

const std::string& textOf(int output, int isErrors) {
  static const std::string kNone;
  const tev::CommandOutput* o = findOutput(output);
  if (!o) return kNone;
  return (isErrors ? o->err : o->out).text();
}

const tev::Problem& problemAt(size_t index) { return programConversion->problems.at(index); }

}  // namespace

extern "C" {

// Stages one input file under `name` (a plain name, no directory) with the
// modification time `modifiedSeconds` since the epoch.  Returns 1, or 0 when
// the name is not a plain file name; the files staged before are then
// dropped as well, so no conversion runs on half a set.
EMSCRIPTEN_KEEPALIVE int tev_stage_file(const char* name, const uint8_t* data, size_t size,
                                        double modifiedSeconds) {
  return stage(name, data, size, modifiedSeconds);
}

// Stages the message of program `index` (from 0) of the bank read last as a
// file of its own under `name`, as tev_stage_file does.
EMSCRIPTEN_KEEPALIVE int tev_stage_bank_program(const char* name, size_t index,
                                                double modifiedSeconds) {
  if (index >= bankPrograms.size()) {
    stagedFiles = tev::MemoryFiles();
    return 0;
  }
  const tev::Bytes message =
      tev::messageBytes(bank, bankPrograms[index]);
  return stage(name, message.data(), message.size(), modifiedSeconds);
}

// Converts the staged files as `tev`, `tev --json` and `tev --dot` would with
// the command line `argv` (argv[0] is the program name; no long option),
// loading the program once; with `assignmentCount` assignments, the dump as
// `tev --set` edits it by them (tev_edit_refusal says when it does not).
// Returns the listing's exit status.
EMSCRIPTEN_KEEPALIVE int tev_convert_program(int argc, const char* const* argv,
                                             int assignmentCount, const char* const* assignments) {
  ++programConversions;
  programConversion.emplace();
  choices.clear();
  const std::vector<std::string> edits(assignments, assignments + std::max(assignmentCount, 0));
  convertStaged(argc, argv, edits, *programConversion);
  return programConversion->listing.status;
}

#ifdef TEV_PAGE_EDITOR
// The edit of the last conversion: why it was refused ("" when it was not),
// and the edited file's bytes.
EMSCRIPTEN_KEEPALIVE const char* tev_edit_refusal() {
  return programConversion ? programConversion->editRefusal.c_str() : "";
}
EMSCRIPTEN_KEEPALIVE const uint8_t* tev_edited_data() {
  return programConversion ? programConversion->editedBytes.data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE size_t tev_edited_size() {
  return programConversion ? programConversion->editedBytes.size() : 0;
}

// What the last conversion's edit changed, one change a line: what, the old
// text, the new text, the value it moved with (empty for one assigned) and
// "carried" for the master volume kept on the word the distortion switch now
// selects, separated by tabs (no listed text holds one).
EMSCRIPTEN_KEEPALIVE const char* tev_edit_changes() {
  static std::string lines;
  lines.clear();
  if (programConversion)
    for (const tev::EditChange& c : programConversion->editChanges)
      lines += c.what + '\t' + c.oldText + '\t' + c.newText + '\t' + c.movedWith + '\t' +
               (c.isCarried ? "carried" : "") + '\n';
  return lines.c_str();
}

#endif  // TEV_PAGE_EDITOR

// The values the last conversion's listing shows: where each stands in the
// listing's bytes and the target that names it in an assignment.
EMSCRIPTEN_KEEPALIVE size_t tev_value_count() {
  return programConversion ? programConversion->values.size() : 0;
}
EMSCRIPTEN_KEEPALIVE size_t tev_value_offset(size_t value) {
  return programConversion->values.at(value).offset;
}
EMSCRIPTEN_KEEPALIVE size_t tev_value_length(size_t value) {
  return programConversion->values.at(value).length;
}
EMSCRIPTEN_KEEPALIVE const char* tev_value_target(size_t value) {
  return programConversion->values.at(value).target.c_str();
}
// Its parts as an assignment takes them: its own text, its controller
// ("EXP[-16dB,+15dB]", "" for none) and its slot ("fk2", "" for none).
EMSCRIPTEN_KEEPALIVE const char* tev_value_text(size_t value) {
  return programConversion->values.at(value).text.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* tev_value_controller(size_t value) {
  return programConversion->values.at(value).controller.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* tev_value_slot(size_t value) {
  return programConversion->values.at(value).slot.c_str();
}

#ifdef TEV_PAGE_EDITOR
// Lists at most `limit` valid texts of value `value` of the last conversion
// and returns their number; tev_choice_text reads them.
EMSCRIPTEN_KEEPALIVE size_t tev_list_choices(size_t value, size_t limit) {
  choices = programConversion ? tev::listPageValueChoices(*programConversion, value, limit)
                              : std::vector<tev::ValueChoice>();
  return choices.size();
}
EMSCRIPTEN_KEEPALIVE const char* tev_choice_text(size_t index) {
  return choices.at(index).text.c_str();
}
// The valid texts of value `value` of the last conversion in a few words:
// "0.000 to 25.755 in steps of 0.001" ("" when there is no such value).
EMSCRIPTEN_KEEPALIVE const char* tev_describe_choices(size_t value) {
  choicesDescribed =
      programConversion ? tev::describePageValueChoices(*programConversion, value) : std::string();
  return choicesDescribed.c_str();
}
// Whether the valid texts of value `value` are one run of numbers, which
// the page offers as a text field rather than a list.
EMSCRIPTEN_KEEPALIVE int tev_choices_are_one_run(size_t value) {
  return programConversion && tev::isPageValueOneRun(*programConversion, value) ? 1 : 0;
}

#endif  // TEV_PAGE_EDITOR

// Where the program name stands in the last conversion's listing: offset
// and length in bytes (length 0: nowhere).
EMSCRIPTEN_KEEPALIVE size_t tev_name_offset() { return programConversion ? programConversion->nameOffset : 0; }
EMSCRIPTEN_KEEPALIVE size_t tev_name_length() { return programConversion ? programConversion->nameLength : 0; }

// Whether the program of the last conversion may be edited, as `tev --set`
// takes it: without the page offers no change.
EMSCRIPTEN_KEEPALIVE int tev_is_editable() {
  return programConversion && tev::isPageEditable(*programConversion) ? 1 : 0;
}

// The exit status and texts of the last conversion's outputs: 0 the listing,
// 1 the JSON document, 2 the routing graph (of tev_convert_program), 3 the
// table of contents (of tev_list_bank_contents).  `isErrors` chooses
// standard error.
EMSCRIPTEN_KEEPALIVE int tev_output_status(int output) {
  const tev::CommandOutput* o = findOutput(output);
  return o ? o->status : 1;
}
EMSCRIPTEN_KEEPALIVE const char* tev_output_data(int output, int isErrors) {
  return textOf(output, isErrors).data();
}
EMSCRIPTEN_KEEPALIVE size_t tev_output_size(int output, int isErrors) {
  return textOf(output, isErrors).size();
}

// The program of the last tev_convert_program: whether its listing holds
// more than the lines that say why it cannot, and its problems, each a kind
// (nameOf) with its facts.
EMSCRIPTEN_KEEPALIVE int tev_holds_listing() {
  return programConversion && programConversion->holdsListing ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE size_t tev_problem_count() {
  return programConversion ? programConversion->problems.size() : 0;
}
EMSCRIPTEN_KEEPALIVE const char* tev_problem_kind(size_t index) {
  return tev::nameOfProblemKind(problemAt(index).kind);
}
EMSCRIPTEN_KEEPALIVE const char* tev_problem_file_name(size_t index) {
  return problemAt(index).fileName.c_str();
}
EMSCRIPTEN_KEEPALIVE double tev_problem_number(size_t index) { return problemAt(index).number; }
EMSCRIPTEN_KEEPALIVE double tev_problem_second_number(size_t index) {
  return problemAt(index).secondNumber;
}
// Whether the problem is part of the one before it (a structure that cannot
// be determined because of a link table problem): the page says them as one.
EMSCRIPTEN_KEEPALIVE int tev_problem_is_part_of_previous(size_t index) {
  return problemAt(index).isPartOfPrevious ? 1 : 0;
}

// What the file `data` holds (page_conversion.h): 0 nothing the converter
// reads as a dump or link table, 1 a program dump or bank, 2 a link table.
EMSCRIPTEN_KEEPALIVE int tev_file_content(const uint8_t* data, size_t size) {
  switch (tev::findFileContent(tev::Bytes(data, size))) {
    case tev::FileContent::kOther: return 0;
    case tev::FileContent::kProgramDump: return 1;
    case tev::FileContent::kLinkTable: return 2;
  }
  return 0;
}

// Reads `data` as `tev --all` reads a bank and returns the number of program
// dump messages in it; 0 for a file over the bank modes' size limit, which
// only the single-program mode converts.
EMSCRIPTEN_KEEPALIVE size_t tev_read_bank(const uint8_t* data, size_t size) {
  bankPrograms.clear();
  if (size > tev::kMaxBankBytes) size = 0;
  bankFile.assign(data, data + size);
  tev::readBank(tev::Bytes(bankFile.data(), bankFile.size()), bank);
  tev::BankProgramReader programs(bank);
  for (tev::BankProgram p; programs.next(p);) bankPrograms.push_back(p);
  return bankPrograms.size();
}

// Makes the table of contents of the bank read last, as `tev --list
// fileName` prints it (argv[0] "tev"), and returns its exit status.
EMSCRIPTEN_KEEPALIVE int tev_list_bank_contents(const char* fileName) {
  ++bankContentsListed;
  bankContents.emplace();
  try {
    tev::listBankContents(bank, fileName, "tev", *bankContents);
  } catch (const std::bad_alloc&) {
    bankContents->err.put("tev: out of memory\n");
    bankContents->status = 1;
  }
  return bankContents->status;
}

// The name --split gives the file of the bank's program `index` (from 0),
// without its ".syx": the name of the program's downloads.
EMSCRIPTEN_KEEPALIVE const char* tev_bank_program_base_name(size_t index) {
  tev::NameFields names;
  tev::decodeNameFields(tev::messageBytes(bank, bankPrograms.at(index)), names);
  bankProgramFileName = tev::renderSplitBaseName(bankPrograms[index].position,
                                                 bankPrograms.size(), names.programName);
  return bankProgramFileName.c_str();
}

#ifdef TEV_PAGE_EDITOR
// Makes the listing `data` (of a file named `fileName`) into its dump as
// `tev --from-listing fileName [linkName]` does, with the link table
// `linkData` named `linkName` (null: none) for a program on a user
// algorithm.  Returns 1 with the dump in tev_rebuilt_data; 0 when the
// listing is refused, and 2 when the text holds no listing at all, with
// tev_rebuild_messages saying why as the command line's standard error does.
EMSCRIPTEN_KEEPALIVE int tev_rebuild_from_listing(const char* fileName, const uint8_t* data,
                                                  size_t size, const char* linkName,
                                                  const uint8_t* linkData, size_t linkSize) {
  rebuiltDump.clear();
  rebuildMessages.clear();
  if (!fileName) return 0;
  const tev::InputFile listing{fileName, true, tev::ByteBuffer(data, data + size)};
  tev::RunLinkTable linkTable;
  if (linkName) linkTable = tev::RunLinkTable(linkName, std::vector<uint8_t>(linkData, linkData + linkSize));
  try {
    tev::RebuildOutcome rebuilt = tev::rebuildFromListing(listing, linkTable, nullptr);
    if (!rebuilt.isRebuilt()) {
      putPageMessages(rebuildMessages, rebuilt.problems, fileName);
      const tev::Problem& first = rebuilt.problems.front();
      const bool holdsNoListing = first.kind == tev::ProblemKind::kListingLineRefused &&
                                  first.number == 1 && first.text == tev::kNoListingReason;
      return holdsNoListing ? 2 : 0;
    }
    if (rebuilt.note) rebuildMessages.put(renderPageMessage(*rebuilt.note, fileName));
    rebuiltDump = std::move(rebuilt.bytes);
    return 1;
  } catch (const std::bad_alloc&) {
    rebuildMessages.put("The page ran out of memory.");
  }
  return 0;
}
EMSCRIPTEN_KEEPALIVE const uint8_t* tev_rebuilt_data() { return rebuiltDump.data(); }
EMSCRIPTEN_KEEPALIVE size_t tev_rebuilt_size() { return rebuiltDump.size(); }
EMSCRIPTEN_KEEPALIVE const char* tev_rebuild_messages() { return rebuildMessages.text().c_str(); }

// Edits program `position` (from 1) of the bank `data` as `tev --set
// --program position` does, by `assignmentCount` assignments, with the link
// table `linkData` named `linkName` (null: none).  Returns 1 with the whole
// file in tev_edited_bank_data (only that program's message changed), or 0
// with tev_bank_edit_refusal saying why.  The page applies the kept changes
// of each program of a bank in turn, each call on the bytes of the last.
EMSCRIPTEN_KEEPALIVE int tev_edit_bank(const uint8_t* data, size_t size, size_t position,
                                       int assignmentCount, const char* const* assignments,
                                       const char* linkName, const uint8_t* linkData,
                                       size_t linkSize) {
  editedBank.clear();
  bankEditRefusal.clear();
  std::vector<tev::Assignment> edits;
  for (int i = 0; i < assignmentCount; ++i) edits.push_back({assignments[i], "--set"});
  tev::RunLinkTable linkTable;
  if (linkName) linkTable = tev::RunLinkTable(linkName, std::vector<uint8_t>(linkData, linkData + linkSize));
  try {
    tev::Bank bankToEdit;
    tev::readBank(tev::Bytes(data, size), bankToEdit);
    tev::Sink refusal;
    const std::string toolName = "tev", fileName = "bank";
    const tev::BankEdit edit{toolName, fileName, edits, tev::BankEditChoice{position, false}, {}};
    if (tev::writeEditedBank(bankToEdit, edit, linkTable, editedBank, refusal) == 0) return 1;
    bankEditRefusal = refusal.text();
  } catch (const std::bad_alloc&) {
    bankEditRefusal = "The page ran out of memory.";
  }
  editedBank.clear();
  return 0;
}
EMSCRIPTEN_KEEPALIVE const char* tev_edited_bank_data() { return editedBank.text().data(); }
EMSCRIPTEN_KEEPALIVE size_t tev_edited_bank_size() { return editedBank.text().size(); }
EMSCRIPTEN_KEEPALIVE const char* tev_bank_edit_refusal() { return bankEditRefusal.c_str(); }

#endif  // TEV_PAGE_EDITOR

// How often each kind of call ran since the module started.
EMSCRIPTEN_KEEPALIVE unsigned tev_program_conversions() { return programConversions; }
EMSCRIPTEN_KEEPALIVE unsigned tev_bank_contents_listed() { return bankContentsListed; }
EMSCRIPTEN_KEEPALIVE unsigned tev_files_staged() { return filesStaged; }

}  // extern "C"
