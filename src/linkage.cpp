/*
 * Matches a user algorithm's link records to the program's listed modules and renders each
 * module's inputs as lines like "Name <- (Source Out n, ...)". decodeLinkage walks the records
 * alongside the modules that follow the analog section and stops at the first record whose module
 * number differs. Each matched row then resolves its inputs against the matched rows.
 * writeLinkageSection puts out these lines, or a saved text instead, and can also write them to a
 * U<n>.atx file.
 */
#include "linkage.h"

#include <algorithm>
#include <string_view>

#include "catalog.h"
#include "listing_format.h"
#include "problem_messages.h"
#include "text_trim.h"

namespace tev {

namespace {

// A linkage line is broken before it would reach this width.
constexpr size_t kWrapWidth = 60;

// An input index past the record's links, or a source node of 0 or 1, gives the default input;
// from an input node, only output 2 becomes the right input.
LinkageInput resolveInput(const LinkRecord& record, int k, const std::vector<LinkageRow>& rows) {
  LinkageInput input;
  if (k >= static_cast<int>(record.inputs.size())) return input;
  const InputLink& link = record.inputs[static_cast<size_t>(k)];
  if (link.sourceNode < 2) {
    if (link.sourceOutput == 2) input.source = LinkageInput::Source::kRightInput;
    return input;
  }
  // A node beyond the last listed module names the last one.
  const size_t row = std::min(static_cast<size_t>(link.sourceNode - 2), rows.size() - 1);
  input.source = LinkageInput::Source::kModuleOutput;
  input.sourceModule = rows[row].module;
  input.sourceOutput = link.sourceOutput;
  return input;
}

// A control character or the space.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

}  // namespace

std::string renderLinkageInput(const LinkageInput& input, const ProgramTexts& texts) {
  switch (input.source) {
    case LinkageInput::Source::kLeftInput: return "Left Input";
    case LinkageInput::Source::kRightInput: return "Right Input";
    case LinkageInput::Source::kModuleOutput: break;
  }
  std::string item(trimmedFront(texts.moduleNames[input.sourceModule], isBlank));
  item += " Out ";
  item += std::to_string(input.sourceOutput);
  return item;
}

Linkage decodeLinkage(const Program& program) {
  Linkage linkage;
  const std::vector<Module>& modules = program.modules;
  // The listed modules: the algorithm's modules in dump order, then the
  // master mix, which the program keeps last.  The analog section has
  // negative numbers.
  size_t first = 0;
  while (first < modules.size() && modules[first].type->number < 0) ++first;
  const size_t count = modules.size() - first;

  std::vector<const LinkRecord*> matched;
  size_t next = first;
  const std::vector<LinkRecord>& records = program.layout.linkRecords;
  for (const LinkRecord& record : records) {
    // Records past the last listed module are ignored, which also keeps modules[next] in range.
    if (matched.size() >= count) break;
    // The device's input nodes come before the first module record.
    if (record.moduleByte == kRoutingNodeByte && matched.empty()) continue;
    const Module& m = modules[next];
    // By number, so that the DSP Noise Gate (92) is not taken for the
    // analog gate that shares its short name; the routing node after the
    // module records feeds the master mix.
    const bool matches = record.moduleByte == m.type->number ||
                         (record.moduleByte == kRoutingNodeByte && m.type->number == kMasterMixNumber);
    if (!matches) {
      linkage.stoppedAtMismatch = true;
      linkage.mismatchedModuleByte = record.moduleByte;
      linkage.expectedModule = next;
      break;
    }
    // The row keeps the module's index and the record's position in linkRecords. Inputs are
    // resolved only after every row exists, so a link can name a later module.
    linkage.rows.push_back({next, {}, static_cast<size_t>(&record - records.data())});
    matched.push_back(&record);
    ++next;
  }

  for (size_t r = 0; r < linkage.rows.size(); ++r) {
    LinkageRow& row = linkage.rows[r];
    const int inputs = modules[row.module].type->inputs;
    // The input count comes from the module type, not from the record; links missing from the
    // record resolve to the default input.
    for (int k = 0; k < inputs; ++k) row.inputs.push_back(resolveInput(*matched[r], k, linkage.rows));
  }
  return linkage;
}

std::string renderLinkageLines(const Program& program, const ProgramTexts& texts,
                               const Linkage& linkage) {
  size_t first = 0;
  while (first < program.modules.size() && program.modules[first].type->number < 0) ++first;
  size_t longestName = 0;
  for (size_t i = first; i < program.modules.size(); ++i)
    longestName = std::max(longestName, texts.moduleNames[i].size());

  std::string lines;
  std::string line;
  for (const LinkageRow& row : linkage.rows) {
    // Names are padded to the longest listed name so the arrows line up. Continuation lines are
    // indented by longestName + 5, the width of " <- (".
    line = padded(texts.moduleNames[row.module], static_cast<int>(longestName));
    line += " <- (";
    for (size_t k = 0; k < row.inputs.size(); ++k) {
      const std::string item = renderLinkageInput(row.inputs[k], texts);
      // An item stays on the current line only while the line, the item and a two-character
      // separator together stay under 60 characters; otherwise the line ends with a trailing comma
      // and the item starts the next line.
      if (line.size() + item.size() + 2 < kWrapWidth) {
        if (k > 0) line += ", ";
        line += item;
      } else {
        line += ", \n";
        lines += line;
        line.assign(longestName + 5, ' ');
        line += item;
      }
    }
    line += ")\n";
    lines += line;
  }
  return lines;
}

bool writeLinkageSection(Sink& out, const Program& program, const ProgramTexts& texts,
                         const std::string* saved, bool saveTextFile, FileTarget& files) {
  // When saving, a trace line is written first and the lines are always rendered anew; otherwise a
  // saved text, when one is given, is put out as it is and counts as saved.
  if (saveTextFile) {
    out.put(kAlgorithmFileTraceLine);
  } else if (saved) {
    out.put(*saved);
    return true;
  }

  const Linkage& linkage = program.linkage;
  const std::string lines = renderLinkageLines(program, texts, linkage);
  bool isSaved = true;
  if (saveTextFile) {
    if (const std::optional<Problem> problem = saveAlgorithmTextFile(program, texts, files)) {
      out.put(renderProblemLine(*problem));
      isSaved = false;
    }
  }
  if (linkage.stoppedAtMismatch) {
    const ModuleType* found = findModuleType(linkage.mismatchedModuleByte);
    Problem mismatch(ProblemKind::kLinkageMismatch);
    // A module number the catalog does not know is shown as FUBAR.
    mismatch.text = found ? found->shortName : "FUBAR";
    mismatch.secondText = program.modules[linkage.expectedModule].type->shortName;
    out.put(renderProblemLine(mismatch));
  }
  out.put(lines);
  // Returns false only when the .atx file could not be written; the lines are put out either way.
  return isSaved;
}

std::string renderAlgorithmTextFileName(const Program& program) {
  return "U" + std::to_string(program.layout.number) + ".atx";
}

std::optional<Problem> saveAlgorithmTextFile(const Program& program, const ProgramTexts& texts,
                                             FileTarget& files) {
  const std::string lines = renderLinkageLines(program, texts, program.linkage);
  return files.writeFile({renderAlgorithmTextFileName(program), lines}, Replacing::kNonSysexFile,
                         ProblemKind::kAlgorithmTextFileUnwritable);
}

}  // namespace tev
