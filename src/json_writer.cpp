#include "json_writer.h"

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "linkage.h"
#include "listing_format.h"
#include "value_text.h"

namespace tev {

namespace {

using Json = nlohmann::ordered_json;

// A controller entry's source word lies this many bytes before its upper bound.
constexpr long kEntryBeforeUpperBound = 4;
// The expansion card that holds the second DSP chip.
constexpr const char* kSecondChipCard = "KTL-440";

// Empty objects and arrays with room for what they will hold: a document has
// thousands of them, and growing each one piece by piece costs more than
// filling it.
Json objectWithRoom(size_t keys) {
  Json object = Json::object();
  object.get_ref<Json::object_t&>().reserve(keys);
  return object;
}

Json arrayWithRoom(size_t elements) {
  Json array = Json::array();
  array.get_ref<Json::array_t&>().reserve(elements);
  return array;
}

Json textOrNull(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

Json wordsOf(const std::array<unsigned, 2>& words, int count) {
  Json list = arrayWithRoom(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) list.push_back(words[static_cast<size_t>(i)]);
  return list;
}

Json sourceNameOf(int source) {
  const std::string name = renderControllerSourceName(source);
  return name.empty() ? Json(nullptr) : Json(name);
}

Json renderBound(const std::array<unsigned, 2>& words, std::string_view text) {
  Json bound = objectWithRoom(2);
  bound["words"] = wordsOf(words, 2);
  bound["text"] = text;
  return bound;
}

// The entry that moves parameter `p`, with its bounds in the parameter's units.
Json renderParameterController(const Program& program, const Parameter& p,
                               const ParameterTexts& t) {
  if (p.controller == kNoController) return nullptr;
  const ControllerAssignment& c = program.controllers[static_cast<size_t>(p.controller)];
  Json controller = objectWithRoom(5);
  controller["entry"] = p.controller;
  controller["source"] = c.source;
  controller["sourceName"] = sourceNameOf(c.source);
  controller["lower"] = renderBound(c.lowerBoundWords, t.lowerBound);
  controller["upper"] = renderBound(c.upperBoundWords, t.upperBound);
  return controller;
}

Json renderParameter(const Program& program, const Parameter& p, const ParameterTexts& t,
                     bool listed) {
  Json parameter = objectWithRoom(9);
  parameter["title"] = p.definition->title;
  parameter["valueType"] = p.definition->typeName;
  parameter["number"] = p.number;
  parameter["offset"] = p.valueAt;
  parameter["words"] = wordsOf(p.words, p.definition->wordCount > 1 ? 2 : 1);
  parameter["valueText"] = t.value;
  parameter["listed"] = listed;
  parameter["controller"] = renderParameterController(program, p, t);
  Json slots = Json::array();
  for (int key = 1; key <= kSlotCount; ++key)
    if (program.isOnSlot(p, key)) slots.push_back(key);
  parameter["slots"] = std::move(slots);
  return parameter;
}

Json renderModule(const Program& program, const ProgramTexts& texts, size_t index) {
  const Module& m = program.modules[index];
  Json module = objectWithRoom(7);
  module["displayName"] = texts.moduleNames[index];
  module["shortName"] = m.type->shortName;
  module["longName"] = m.type->longName;
  module["catalogNumber"] = m.type->number;
  module["chip"] = m.onSecondChip ? 2 : 1;
  module["offset"] = m.blockAt;

  // As the listing shows them: the titled parameters, but nothing after a
  // first parameter that switches the module off.
  const ParameterSpan params = program.parametersOf(m);
  Json parameters = arrayWithRoom(params.size());
  const ParameterTexts* t = &texts.parameters[m.firstParameter];
  const bool switchedOff =
      params.size() > 0 && !params[0].isPlaceholder() && switchesModuleOff(t[0].listed, 0);
  for (size_t i = 0; i < params.size(); ++i) {
    const bool listed = !params[i].isPlaceholder() && (i == 0 || !switchedOff);
    parameters.push_back(renderParameter(program, params[i], t[i], listed));
  }
  module["parameters"] = std::move(parameters);
  return module;
}

Json renderControllerTable(const Program& program) {
  Json table = arrayWithRoom(program.controllers.size());
  for (const ControllerAssignment& c : program.controllers) {
    Json entry = objectWithRoom(6);
    entry["source"] = c.source;
    entry["sourceName"] = sourceNameOf(c.source);
    entry["parameterNumber"] = c.parameterNumber;
    entry["lowerWords"] = wordsOf(c.lowerBoundWords, 2);
    entry["upperWords"] = wordsOf(c.upperBoundWords, 2);
    entry["offset"] = c.upperBoundAt - kEntryBeforeUpperBound;
    table.push_back(std::move(entry));
  }
  return table;
}

// Input `k` of a module: where it takes its signal from, and the link of its
// record as it stands (none when the record has fewer links).
Json renderLinkageInput(const LinkageInput& input, const LinkRecord& record, size_t k) {
  const bool linked = k < record.inputs.size();
  const bool fromModule = input.source == LinkageInput::Source::kModuleOutput;
  Json json = objectWithRoom(5);
  switch (input.source) {
    case LinkageInput::Source::kLeftInput: json["from"] = "Left Input"; break;
    case LinkageInput::Source::kRightInput: json["from"] = "Right Input"; break;
    case LinkageInput::Source::kModuleOutput: json["from"] = "module"; break;
  }
  json["module"] = fromModule ? Json(input.sourceModule) : Json(nullptr);
  json["output"] = fromModule ? Json(input.sourceOutput) : Json(nullptr);
  json["sourceNode"] = linked ? Json(record.inputs[k].sourceNode) : Json(nullptr);
  json["sourceOutput"] = linked ? Json(record.inputs[k].sourceOutput) : Json(nullptr);
  return json;
}

// The routing of a user algorithm: node 2 + r is the module of row r, nodes
// 0 and 1 the device's input.
Json renderRouting(const Program& program, const ProgramTexts& texts) {
  if (!program.layout.isUser) return nullptr;
  const Linkage linkage = decodeLinkage(program);
  Json nodes = arrayWithRoom(linkage.rows.size());
  for (size_t r = 0; r < linkage.rows.size(); ++r) {
    const LinkageRow& row = linkage.rows[r];
    const LinkRecord& record = program.layout.linkRecords[row.record];
    Json node = objectWithRoom(3);
    node["node"] = r + 2;
    node["module"] = row.module;
    Json inputs = arrayWithRoom(row.inputs.size());
    for (size_t k = 0; k < row.inputs.size(); ++k)
      inputs.push_back(renderLinkageInput(row.inputs[k], record, k));
    node["inputs"] = std::move(inputs);
    nodes.push_back(std::move(node));
  }

  Json routing = objectWithRoom(3);
  routing["nodes"] = std::move(nodes);
  if (linkage.stoppedAtMismatch) {
    Json mismatch = objectWithRoom(2);
    mismatch["moduleByte"] = linkage.mismatchedModuleByte;
    mismatch["expectedModule"] = linkage.expectedModule;
    routing["mismatch"] = std::move(mismatch);
  } else {
    routing["mismatch"] = nullptr;
  }
  Json lines = Json::array();
  const std::string text = renderLinkageLines(program, texts, linkage);
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    lines.push_back(std::string_view(text).substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  routing["lines"] = std::move(lines);
  return routing;
}

// A message as the listing prints it, without its last line end.
std::string_view withoutLineEnd(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  return text;
}

Json renderDiagnostics(const Program& program) {
  Json diagnostics = arrayWithRoom(program.diagnostics.size());
  for (const Diagnostic& d : program.diagnostics) {
    Json diagnostic = objectWithRoom(3);
    diagnostic["kind"] = renderMessageKind(d.kind);
    diagnostic["message"] = withoutLineEnd(renderDiagnostic(program, d));
    diagnostic["offset"] = d.at;
    diagnostics.push_back(std::move(diagnostic));
  }
  return diagnostics;
}

// An entry of "programs" with room for `keys` keys, of which it holds the
// first ones: where its program stands in the file.
Json objectWithPlace(const ProgramPlace& place, size_t keys) {
  Json json = objectWithRoom(keys);
  json["position"] = place.position;
  json["truncated"] = place.isTruncated;
  json["sameAs"] = place.sameAs ? Json(place.sameAs) : Json(nullptr);
  return json;
}

Json renderAlgorithm(const Program& program) {
  Json algorithm = objectWithRoom(4);
  algorithm["kind"] = program.layout.isUser ? "user" : "factory";
  algorithm["number"] = program.layout.number;
  algorithm["name"] = renderAlgorithmName(program);
  algorithm["nameField"] = program.names.algorithmName;
  return algorithm;
}

Json renderProgram(const ProgramPlace& place, const Program& program, const ProgramTexts& texts) {
  Json json = objectWithPlace(place, 15);
  json["device"] = kDeviceName;
  json["softwareVersion"] = renderSoftwareVersion(program);
  json["edition"] = program.zarnelEditionNeeded ? "Zarnel" : "standard";
  json["expansionCard"] = program.usesSecondChip ? Json(kSecondChipCard) : Json(nullptr);
  json["name"] = program.names.programName;
  json["algorithm"] = renderAlgorithm(program);
  json["quickKeyNames"] = program.names.quickKeyNames;

  Json modules = arrayWithRoom(program.modules.size());
  for (size_t i = 0; i < program.modules.size(); ++i)
    modules.push_back(renderModule(program, texts, i));
  json["modules"] = std::move(modules);
  json["controllers"] = renderControllerTable(program);
  json["slots"] = program.slots;
  json["routing"] = renderRouting(program, texts);
  json["diagnostics"] = renderDiagnostics(program);
  return json;
}

Json renderUnconvertedProgram(const ProgramPlace& place, const Program& program,
                              const std::vector<ProgramMessage>& messages) {
  Json json = objectWithPlace(place, 7);
  json["name"] = program.names.programName;
  json["algorithm"] = program.layout.number > 0 ? renderAlgorithm(program) : Json(nullptr);
  json["quickKeyNames"] = program.names.quickKeyNames;
  Json list = arrayWithRoom(messages.size());
  for (const ProgramMessage& m : messages) {
    Json message = objectWithRoom(2);
    message["kind"] = m.kind;
    message["message"] = withoutLineEnd(m.text);
    list.push_back(std::move(message));
  }
  json["messages"] = std::move(list);
  return json;
}

Json renderComments(const CommentFacts& facts) {
  Json comments = objectWithRoom(5);
  comments["author"] = textOrNull(facts.author);
  comments["dateCreated"] = facts.dateCreated;
  comments["description"] = textOrNull(facts.description);
  comments["notes"] = textOrNull(facts.notes);
  comments["usage"] = textOrNull(facts.usage);
  return comments;
}

std::string renderJsonText(const Json& json) {
  return json.dump(2, ' ', false, Json::error_handler_t::replace);
}

// Where an entry's text stands when it is the one entry of "programs" in an
// otherwise empty document: the serializer indents it as the document has it.
constexpr std::string_view kBeforeEntry = "{\n  \"programs\": [\n    ";
constexpr std::string_view kAfterEntry = "\n  ]\n}";

void putEntry(Sink& out, Json entry) {
  Json holder = objectWithRoom(1);
  holder["programs"] = Json::array({std::move(entry)});
  const std::string text = renderJsonText(holder);
  out.put(std::string_view(text).substr(kBeforeEntry.size(),
                                        text.size() - kBeforeEntry.size() - kAfterEntry.size()));
}

}  // namespace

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

const char* renderMessageKind(LinkTableProblem problem) {
  switch (problem) {
    case LinkTableProblem::kCannotOpen: return "linkTableCannotBeOpened";
    case LinkTableProblem::kCannotValidate: return "linkTableNotValid";
    case LinkTableProblem::kCutShort: return "linkTableCutShort";
    case LinkTableProblem::kNone:
    case LinkTableProblem::kNoFileNamed: break;
  }
  return "";
}

// The document as one object would print it: the keys before "programs"
// with the object's end cut off, then the entries one level deeper.
JsonDocumentWriter::JsonDocumentWriter(Sink& out, const JsonFileFacts& file) : out_(out) {
  Json json = objectWithRoom(4);
  json["schema"] = kJsonSchemaName;
  json["dumpFile"] = file.dumpFileName;
  json["linkFile"] = file.linkFileName.empty() ? Json(nullptr) : Json(file.linkFileName);
  json["comments"] = file.comments ? renderComments(*file.comments) : Json(nullptr);
  std::string head = renderJsonText(json);
  head.resize(head.size() - 2);  // "\n}"
  out_.put(head);
  out_.put(",\n  \"programs\": [");
}

void JsonDocumentWriter::startEntry() {
  out_.put(programCount_++ == 0 ? "\n    " : ",\n    ");
}

void JsonDocumentWriter::writeProgram(const ProgramPlace& place, const Program& program,
                                      const ProgramTexts& texts) {
  startEntry();
  putEntry(out_, renderProgram(place, program, texts));
}

void JsonDocumentWriter::writeUnconvertedProgram(const ProgramPlace& place, const Program& program,
                                                 const std::vector<ProgramMessage>& messages) {
  startEntry();
  putEntry(out_, renderUnconvertedProgram(place, program, messages));
}

void JsonDocumentWriter::finish() { out_.put(programCount_ == 0 ? "]\n}\n" : "\n  ]\n}\n"); }

}  // namespace tev
