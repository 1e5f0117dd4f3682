/*
 * Turns decoded programs into one JSON document, streamed through a JsonOutput into a Sink. The
 * constructor writes the file's keys and opens the "programs" array. Each writeProgram or
 * writeUnconvertedProgram call appends one entry and flushes it, and finish() closes the array and
 * the object, so calls must come in that order. Each helper in the anonymous namespace writes
 * exactly one value (an object, array, text or null) right after its caller has written the key.
 * This keeps keys and values paired. Raw dump bytes are compared against a freshly laid-out dump,
 * and only the runs that differ are written.
 */
#include "json_writer.h"

#include "problem_messages.h"

#include <array>
#include <optional>
#include <string_view>

#include "dump_layout.h"
#include "dump_writer.h"
#include "json_output.h"
#include "linkage.h"
#include "listing_format.h"
#include "value_text.h"

namespace tev {

namespace {

// The expansion card that holds the second DSP chip.
constexpr const char* kSecondChipCard = "KTL-440";

// Writes null instead of omitting the value, so the caller's key always has a value.
void writeTextOrNull(JsonOutput& json, const std::optional<std::string>& text) {
  if (text)
    json.text(*text);
  else
    json.null();
}

// `count` must be 1 or 2, since `words` holds two entries; the caller picks it from the value's
// word count.
void writeWords(JsonOutput& json, const std::array<unsigned, 2>& words, int count) {
  json.startArray();
  for (int i = 0; i < count; ++i) json.number(words[static_cast<size_t>(i)]);
  json.endArray();
}

// An empty rendered name means the source has no name, and it is written as null.
void writeSourceName(JsonOutput& json, int source) {
  const std::string name = renderControllerSourceName(source);
  if (name.empty())
    json.null();
  else
    json.text(name);
}

// Each bound carries both its raw words and its text in the parameter's units, so a reader can use
// either.
void writeBound(JsonOutput& json, const std::array<unsigned, 2>& words, std::string_view text) {
  json.startObject();
  json.key("words");
  writeWords(json, words, 2);
  json.key("text");
  json.text(text);
  json.endObject();
}

// The entry that moves parameter `p`, with its bounds in the parameter's units.
void writeParameterController(JsonOutput& json, const Program& program, const Parameter& p,
                              const ParameterTexts& t) {
  // Null for a parameter that no controller entry moves; the "controller" key is still present.
  const ControllerAssignment* entry = program.controllerOf(p);
  if (!entry) {
    json.null();
    return;
  }
  const ControllerAssignment& c = *entry;
  json.startObject();
  json.key("entry");
  // "entry" comes from the parameter's own controller field, while "source" and the bounds come
  // from the assignment that program.controllerOf finds.
  json.number(p.controller);
  json.key("source");
  json.number(c.source);
  json.key("sourceName");
  writeSourceName(json, c.source);
  json.key("lower");
  writeBound(json, c.lowerBoundWords, t.lowerBound);
  json.key("upper");
  writeBound(json, c.upperBoundWords, t.upperBound);
  json.endObject();
}

void writeParameter(JsonOutput& json, const Program& program, const Parameter& p,
                    const ParameterTexts& t, bool listed) {
  json.startObject();
  json.key("title");
  json.text(p.definition->title);
  json.key("valueType");
  json.text(p.definition->typeName);
  json.key("number");
  json.number(p.number);
  json.key("offset");
  json.number(p.valueAt);
  json.key("words");
  // Two words when the definition's wordCount is above 1, otherwise one; a wordCount of 3 would
  // still write only two.
  writeWords(json, p.words, p.definition->wordCount > 1 ? 2 : 1);
  json.key("valueText");
  json.text(t.value);
  json.key("listed");
  json.boolean(listed);
  json.key("controller");
  writeParameterController(json, program, p, t);
  json.key("slots");
  json.startArray();
  // Lists each slot number from 1 to kSlotCount that holds this parameter, in ascending order; the
  // array is empty when none does.
  for (int key = 1; key <= kSlotCount; ++key)
    if (program.isOnSlot(p, key)) json.number(key);
  json.endArray();
  json.endObject();
}

void writeModule(JsonOutput& json, const Program& program, const ProgramTexts& texts,
                 size_t index) {
  const Module& m = program.modules[index];
  json.startObject();
  json.key("displayName");
  json.text(texts.moduleNames[index]);
  json.key("shortName");
  json.text(m.type->shortName);
  json.key("longName");
  json.text(m.type->longName);
  json.key("catalogNumber");
  json.number(m.type->number);
  json.key("chip");
  // Written as chip 1 or 2 from the flag, never 0.
  json.number(m.onSecondChip ? 2 : 1);
  json.key("offset");
  json.number(m.blockAt);
  json.key("parameters");
  json.startArray();
  const ParameterSpan params = program.parametersOf(m);
  // texts.parameters runs across the whole program, so the module's offset is added: with
  // firstParameter 12, the fourth parameter (i = 3) takes text 15.
  for (size_t i = 0; i < params.size(); ++i)
    writeParameter(json, program, params[i], texts.parameters[m.firstParameter + i],
                   isParameterListed(program, texts, m, i));
  json.endArray();
  json.endObject();
}

void writeControllerTable(JsonOutput& json, const Program& program) {
  json.startArray();
  for (const ControllerAssignment& c : program.controllers) {
    json.startObject();
    json.key("source");
    json.number(c.source);
    json.key("sourceName");
    writeSourceName(json, c.source);
    json.key("parameterNumber");
    json.number(c.parameterNumber);
    json.key("lowerWords");
    writeWords(json, c.lowerBoundWords, 2);
    json.key("upperWords");
    writeWords(json, c.upperBoundWords, 2);
    json.key("offset");
    json.number(c.upperBoundAt - kControllerUpperBoundAt);  // the entry's start
    json.endObject();
  }
  json.endArray();
}

// Input `k` of a module: where it takes its signal from, and the link of its
// record as it stands (none when the record has fewer links).
void writeLinkageInput(JsonOutput& json, const LinkageInput& input, const LinkRecord& record,
                       size_t k) {
  // The record may hold fewer links than the row has inputs; inputs beyond it get null for both
  // record fields.
  const bool linked = k < record.inputs.size();
  const bool fromModule = input.source == LinkageInput::Source::kModuleOutput;
  json.startObject();
  json.key("from");
  switch (input.source) {
    case LinkageInput::Source::kLeftInput: json.text("Left Input"); break;
    case LinkageInput::Source::kRightInput: json.text("Right Input"); break;
    case LinkageInput::Source::kModuleOutput: json.text("module"); break;
  }
  json.key("module");
  // Module and output numbers mean something only for a module's output; for the device's left or
  // right input they are null.
  fromModule ? json.number(input.sourceModule) : json.null();
  json.key("output");
  fromModule ? json.number(input.sourceOutput) : json.null();
  json.key("sourceNode");
  linked ? json.number(record.inputs[k].sourceNode) : json.null();
  json.key("sourceOutput");
  linked ? json.number(record.inputs[k].sourceOutput) : json.null();
  json.endObject();
}

// The routing of a user algorithm: node 2 + r is the module of row r, nodes
// 0 and 1 the device's input.
void writeRouting(JsonOutput& json, const Program& program, const ProgramTexts& texts) {
  // Only user algorithms carry a linkage, so a factory algorithm gets null for "routing".
  if (!program.layout.isUser) {
    json.null();
    return;
  }
  const Linkage& linkage = program.linkage;
  json.startObject();
  json.key("nodes");
  json.startArray();
  for (size_t r = 0; r < linkage.rows.size(); ++r) {
    const LinkageRow& row = linkage.rows[r];
    const LinkRecord& record = program.layout.linkRecords[row.record];
    json.startObject();
    json.key("node");
    json.number(r + 2);
    json.key("module");
    json.number(row.module);
    json.key("inputs");
    json.startArray();
    for (size_t k = 0; k < row.inputs.size(); ++k)
      writeLinkageInput(json, row.inputs[k], record, k);
    json.endArray();
    json.endObject();
  }
  json.endArray();

  json.key("mismatch");
  // Filled only when the linkage walk stopped at a mismatch, giving the module byte it found and
  // the module it expected.
  if (linkage.stoppedAtMismatch) {
    json.startObject();
    json.key("moduleByte");
    json.number(linkage.mismatchedModuleByte);
    json.key("expectedModule");
    json.number(linkage.expectedModule);
    json.endObject();
  } else {
    json.null();
  }
  json.key("lines");
  json.startArray();
  const std::string text = renderLinkageLines(program, texts, linkage);
  // Splits the rendered text at line ends: "a\nb\n" gives "a" and "b" with no empty last entry,
  // and "a" with no line end gives "a", since substr clamps the npos length.
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    json.text(std::string_view(text).substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  json.endArray();
  json.endObject();
}

void writeDiagnostics(JsonOutput& json, const Program& program) {
  json.startArray();
  for (const Diagnostic& d : program.diagnostics) {
    json.startObject();
    json.key("kind");
    json.text(renderMessageKind(d.kind));
    json.key("message");
    json.text(renderDiagnosticMessage(program, d));
    json.key("offset");
    json.number(d.at);
    json.endObject();
  }
  json.endArray();
}

// The first keys of an entry of "programs": where its program stands in the
// file.
void writePlace(JsonOutput& json, const ProgramPlace& place) {
  json.key("position");
  json.number(place.position);
  json.key("truncated");
  json.boolean(place.isTruncated);
  json.key("sameAs");
  // A sameAs of 0 means no earlier identical dump, so it is written as null.
  place.sameAs ? json.number(place.sameAs) : json.null();
}

void writeAlgorithm(JsonOutput& json, const Program& program) {
  json.startObject();
  json.key("kind");
  json.text(program.layout.isUser ? "user" : "factory");
  json.key("number");
  json.number(program.layout.number);
  json.key("name");
  json.text(renderAlgorithmName(program));
  json.key("nameField");
  // "name" is the rendered algorithm name, while "nameField" is the name text stored in the
  // program as is.
  json.text(program.names.algorithmName);
  json.endObject();
}

void writeComments(JsonOutput& json, const CommentFacts& facts) {
  json.startObject();
  json.key("author");
  writeTextOrNull(json, facts.author);
  json.key("dateCreated");
  // dateCreated is always text; the other comment facts may be absent and become null.
  json.text(facts.dateCreated);
  json.key("description");
  writeTextOrNull(json, facts.description);
  json.key("notes");
  writeTextOrNull(json, facts.notes);
  json.key("usage");
  writeTextOrNull(json, facts.usage);
  json.endObject();
}

// Differences closer than this many bytes share one run: a run's keys cost
// more than the bytes between.
constexpr size_t kRunJoiningGap = 16;

void writeRun(JsonOutput& json, size_t offset, const uint8_t* bytes, size_t count) {
  // High nibble first, in lower case: the byte 0xA7 becomes "a7".
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * count);
  for (size_t i = 0; i < count; ++i) {
    hex.push_back(kDigits[bytes[i] >> 4]);
    hex.push_back(kDigits[bytes[i] & 0x0F]);
  }
  json.startObject();
  json.key("offset");
  json.number(offset);
  json.key("hex");
  json.text(hex);
  json.endObject();
}

// The bytes of the program's dump message where they differ from the dump
// its other keys describe (cut or lengthened with zeros to the message's
// length): runs of them over it.  Nothing when the message is that dump.
// The bytes around the message in its file are not the program's.
void writeRawBytes(JsonOutput& json, const Program& program) {
  std::vector<uint8_t> described = layOutDescribedDump(program);
  const std::vector<uint8_t>& dump = program.bytes;
  const size_t length = dump.size();
  // When the message equals the described dump, the "rawBytes" key is left out altogether. If the
  // described dump is longer but matches over the message's length, the key is written with an
  // empty "runs" array.
  if (dump == described) return;
  described.resize(length, 0);
  json.key("rawBytes");
  json.startObject();
  json.key("length");
  json.number(length);
  json.key("runs");
  json.startArray();
  for (size_t i = 0; i < length;) {
    if (dump[i] == described[i]) {
      ++i;
      continue;
    }
    size_t end = i + 1;
    // The window reaches kRunJoiningGap bytes past the current end and moves on as end grows. With
    // differences at 10, 20 and 40, one run covers 10 up to 21, and 40 starts a new run.
    for (size_t k = end; k < length && k < end + kRunJoiningGap; ++k)
      if (dump[k] != described[k]) end = k + 1;
    // The run's bytes come from the message, and equal bytes inside a joined run are included.
    writeRun(json, i, dump.data() + i, end - i);
    i = end;
  }
  json.endArray();
  json.endObject();
}

}  // namespace

// Unlisted values fall through to "", the header's mark for a kind the listing does not print.
const char* renderMessageKind(DiagnosticKind kind) {
  switch (kind) {
    case DiagnosticKind::kUnsupportedValueType: return "unsupportedValueType";
    case DiagnosticKind::kTiedValueOutOfRange: return "tiedValueOutOfRange";
    case DiagnosticKind::kBlockSizeMismatch: return "blockSizeMismatch";
    case DiagnosticKind::kProgramDoesNotMatchAlgorithm: return "programDoesNotMatchAlgorithm";
    case DiagnosticKind::kDumpCutShort: return "dumpCutShort";
  }
  return "";
}

// The document stays open from the constructor to finish(): the file's
// facts, then "programs" and its entries as they come.  Each call hands all
// it wrote to the sink before it returns.
JsonDocumentWriter::JsonDocumentWriter(Sink& out, const JsonFileFacts& file)
    : out_(out), json_(std::make_unique<JsonOutput>(out)) {
  // Writes the file-level keys and opens "programs", then flushes so this head reaches the sink
  // before any program is written.
  JsonOutput& json = *json_;
  json.startObject();
  json.key("schema");
  json.text(kJsonSchemaName);
  json.key("dumpFile");
  json.text(file.dumpFileName);
  json.key("linkFile");
  // An empty link file name stands for none and becomes null.
  file.linkFileName.empty() ? json.null() : json.text(file.linkFileName);
  json.key("comments");
  file.comments ? writeComments(json, *file.comments) : json.null();
  json.key("programs");
  json.startArray();
  json.flush();
}

JsonDocumentWriter::~JsonDocumentWriter() = default;

void JsonDocumentWriter::writeProgram(const ProgramPlace& place, const Program& program,
                                      const ProgramTexts& texts) {
  JsonOutput& json = *json_;
  json.startObject();
  writePlace(json, place);
  json.key("device");
  json.text(kDeviceName);
  json.key("softwareVersion");
  json.text(renderSoftwareVersion(program));
  json.key("edition");
  // The edition is chosen by the program's flag between two fixed names.
  json.text(program.zarnelEditionNeeded ? "Zarnel" : "standard");
  json.key("expansionCard");
  // The expansion card is named only when the program uses the second chip; otherwise the value is
  // null.
  program.usesSecondChip ? json.text(kSecondChipCard) : json.null();
  json.key("name");
  json.text(program.names.programName);
  json.key("algorithm");
  writeAlgorithm(json, program);
  json.key("quickKeyNames");
  json.text(program.names.quickKeyNames);
  json.key("modules");
  json.startArray();
  for (size_t i = 0; i < program.modules.size(); ++i) writeModule(json, program, texts, i);
  json.endArray();
  json.key("controllers");
  writeControllerTable(json, program);
  json.key("slots");
  json.startArray();
  for (int slot : program.slots) json.number(slot);
  json.endArray();
  json.key("routing");
  writeRouting(json, program, texts);
  json.key("diagnostics");
  writeDiagnostics(json, program);
  // A dump cut short gives no bytes to take whole.
  if (!place.isTruncated && !program.isCutShort) writeRawBytes(json, program);
  json.endObject();
  json.flush();
}

void JsonDocumentWriter::writeUnconvertedProgram(const ProgramPlace& place, const Program& program,
                                                 const std::vector<ProgramMessage>& messages) {
  JsonOutput& json = *json_;
  json.startObject();
  writePlace(json, place);
  json.key("name");
  json.text(program.names.programName);
  json.key("algorithm");
  // A layout number of 0 means the dump's algorithm number named no algorithm, so "algorithm" is
  // null.
  program.layout.number > 0 ? writeAlgorithm(json, program) : json.null();
  json.key("quickKeyNames");
  json.text(program.names.quickKeyNames);
  json.key("messages");
  json.startArray();
  for (const ProgramMessage& m : messages) {
    json.startObject();
    json.key("kind");
    json.text(m.kind);
    json.key("message");
    json.text(m.text);
    json.endObject();
  }
  json.endArray();
  json.endObject();
  json.flush();
}

void JsonDocumentWriter::finish() {
  // Must be called once, after the last program. The destructor is defaulted, so a writer
  // destroyed without finish() leaves the array and object unclosed.
  json_->endArray();
  json_->endObject();
  json_->flush();
  out_.put('\n');
}

}  // namespace tev
