/*
 * Writes a ProgramDiff as one JSON object followed by a newline. The object holds each program's
 * file, name, algorithm and cut-short flag, a "same" flag, and then arrays of name, module and
 * routing differences in the diff's order. Algorithm positions are computed again here and written
 * counted from 1. Each changed parameter shows both sides in full (texts, raw words, controller
 * and slots), and its "changes" array names which parts differ.
 */
#include "program_diff_json.h"

#include <algorithm>
#include <vector>

#include "json_output.h"
#include "value_text.h"

namespace tev {

namespace {

const char* renderNameFieldKey(NameField field) {
  switch (field) {
    case NameField::kProgramName: return "programName";
    case NameField::kAlgorithm: return "algorithm";
    case NameField::kQuickKeyNames: return "quickKeyNames";
  }
  return "";
}

void writeWords(JsonOutput& json, const unsigned* words, int count) {
  json.startArray();
  for (int i = 0; i < count; ++i) json.number(words[i]);
  json.endArray();
}

// One program's side of a changed parameter: its texts and raw words.
void writeParameterSide(JsonOutput& json, const Program& p, const ProgramTexts& texts,
                        size_t index) {
  const Parameter& parameter = p.parameters[index];
  const ParameterTexts& t = texts.parameters[index];
  json.startObject();
  json.key("parameterNumber");
  json.number(parameter.number);
  json.key("text");
  json.text(t.listed);
  json.key("value");
  json.text(t.value);
  json.key("raw");
  // At least one word is written, so a definition whose word count is below 1 still shows its
  // first raw word.
  writeWords(json, parameter.words.data(), std::max(1, parameter.definition->wordCount));
  json.key("controller");
  // A parameter with no controller gets null rather than an empty object. The raw bounds always
  // show both of their words.
  if (const ControllerAssignment* entry = p.controllerOf(parameter)) {
    const ControllerAssignment& c = *entry;
    json.startObject();
    json.key("source");
    json.number(c.source);
    json.key("sourceName");
    json.text(renderControllerSourceName(c.source));
    json.key("lower");
    json.text(t.lowerBound);
    json.key("upper");
    json.text(t.upperBound);
    json.key("lowerRaw");
    writeWords(json, c.lowerBoundWords.data(), 2);
    json.key("upperRaw");
    writeWords(json, c.upperBoundWords.data(), 2);
    json.endObject();
  } else {
    json.null();
  }
  json.key("slots");
  json.startArray();
  // Lists the keys assigned to this parameter; the array is empty when it is on none.
  for (int key = 1; key <= kSlotCount; ++key)
    if (p.isOnSlot(parameter, key)) json.number(key);
  json.endArray();
  json.endObject();
}

void writeProgram(JsonOutput& json, const Program& p, const std::string& file) {
  json.startObject();
  json.key("file");
  json.text(file);
  json.key("programName");
  json.text(p.names.programName);
  json.key("algorithm");
  json.text(renderAlgorithmName(p));
  // Its values past the end of the dump read as 0, so differences there
  // may be none.
  json.key("cutShort");
  json.boolean(p.isCutShort);
  json.endObject();
}

void writeRoutingSide(JsonOutput& json, const Linkage& linkage, size_t row,
                      const ProgramTexts& texts) {
  // The side lacking the row (kAbsent) is written as null, so an added or removed row shows one
  // null side.
  if (row == kAbsent) {
    json.null();
    return;
  }
  const LinkageRow& r = linkage.rows[row];
  json.startObject();
  json.key("module");
  json.text(texts.moduleNames[r.module]);
  json.key("inputs");
  json.startArray();
  // Each input is written in the row's order and rendered with this side's module names.
  for (const LinkageInput& input : r.inputs) json.text(renderLinkageInput(input, texts));
  json.endArray();
  json.endObject();
}

void writeModuleDifference(JsonOutput& json, const ProgramDiff& diff, const ModuleDifference& m,
                           const std::vector<size_t>& positionsA,
                           const std::vector<size_t>& positionsB) {
  const Program& a = *diff.programA;
  const Program& b = *diff.programB;
  // The module's type and position come from A when A has the module, and from B otherwise.
  const Module& module = m.a != kAbsent ? a.modules[m.a] : b.modules[m.b];
  const size_t position = m.a != kAbsent ? positionsA[m.a] : positionsB[m.b];
  json.startObject();
  json.key("change");
  // If B lacks the module it was removed; if A lacks it, it was added; if both have it, its
  // parameters changed.
  json.text(m.b == kAbsent ? "removed" : m.a == kAbsent ? "added" : "changed");
  json.key("position");
  json.number(position + 1);
  json.key("number");
  json.number(module.type->number);
  json.key("longName");
  json.text(module.type->longName);
  json.key("a");
  m.a != kAbsent ? json.text(diff.textsA->moduleNames[m.a]) : json.null();
  json.key("b");
  m.b != kAbsent ? json.text(diff.textsB->moduleNames[m.b]) : json.null();
  json.key("parameters");
  json.startArray();
  for (const ParameterDifference& d : m.parameters) {
    json.startObject();
    json.key("title");
    // Only paired modules carry parameters, so d.a is always valid here, and the title is taken
    // from A's definition.
    json.text(a.parameters[d.a].definition->title);
    json.key("changes");
    json.startArray();
    if (d.valueDiffers) json.text("value");
    if (d.controllerDiffers) json.text("controller");
    if (d.slotsDiffer) json.text("slots");
    json.endArray();
    json.key("a");
    writeParameterSide(json, a, *diff.textsA, d.a);
    json.key("b");
    writeParameterSide(json, b, *diff.textsB, d.b);
    json.endObject();
  }
  json.endArray();
  json.endObject();
}

}  // namespace

void writeProgramDiffJson(Sink& out, const ProgramDiff& diff, const std::string& fileA,
                          const std::string& fileB) {
  // The diff does not store positions, so they are computed again in the same way diffPrograms
  // used to match modules.
  const std::vector<size_t> positionsA = findAlgorithmPositions(*diff.programA);
  const std::vector<size_t> positionsB = findAlgorithmPositions(*diff.programB);

  JsonOutput json(out);
  json.startObject();
  json.key("a");
  writeProgram(json, *diff.programA, fileA);
  json.key("b");
  writeProgram(json, *diff.programB, fileB);
  json.key("same");
  // True when no name, module or routing difference was found.
  json.boolean(diff.isEmpty());

  json.key("names");
  json.startArray();
  for (const NameDifference& n : diff.names) {
    json.startObject();
    json.key("field");
    json.text(renderNameFieldKey(n.field));
    json.key("a");
    json.text(n.a);
    json.key("b");
    json.text(n.b);
    json.endObject();
  }
  json.endArray();

  json.key("modules");
  json.startArray();
  for (const ModuleDifference& m : diff.modules)
    writeModuleDifference(json, diff, m, positionsA, positionsB);
  json.endArray();

  json.key("routing");
  // Null when either program is on a factory algorithm. This differs from an empty array, which
  // means two user algorithms with the same routing.
  if (diff.comparesRouting) {
    json.startArray();
    for (const RoutingDifference& r : diff.routing) {
      // A row's module index belongs to the side that has the row, so it is looked up in that
      // side's positions.
      const size_t module =
          r.a != kAbsent ? diff.linkageA.rows[r.a].module : diff.linkageB.rows[r.b].module;
      const size_t position = r.a != kAbsent ? positionsA[module] : positionsB[module];
      json.startObject();
      json.key("position");
      json.number(position + 1);
      json.key("a");
      writeRoutingSide(json, diff.linkageA, r.a, *diff.textsA);
      json.key("b");
      writeRoutingSide(json, diff.linkageB, r.b, *diff.textsB);
      json.endObject();
    }
    json.endArray();
  } else {
    json.null();
  }
  json.endObject();
  out.put('\n');
}

}  // namespace tev
