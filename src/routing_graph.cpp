/*
 * Turns a loaded program's link table into Graphviz DOT text. writeRoutingGraph first refuses what
 * cannot be drawn: a dump on a factory algorithm, or a program that did not decode. It also
 * reports the loader's problems on `err` and warns when the link table stopped at a record that
 * did not match. renderRoutingGraph then writes the header, the two input nodes, the module nodes
 * grouped by chip and the edges in linkage order. Both node declarations and edges name nodes
 * through nodeOf, so they always agree, and every label passes through renderDotString.
 */
#include "routing_graph.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "algorithm_layout.h"
#include "catalog.h"
#include "problem_messages.h"
#include "decode.h"
#include "display_texts.h"
#include "linkage.h"
#include "listing.h"
#include "listing_format.h"
#include "sysex_messages.h"
#include "utf8.h"

namespace tev {

namespace {

// The rank=source line in renderRoutingGraph spells these two ids out literally, so a change here
// must be made there too.
constexpr const char* kLeftInputNode = "left_input";
constexpr const char* kRightInputNode = "right_input";
constexpr const char* kSecondChipLabel = "Second chip (KTL-440)";
// Between an output and an input number in an edge label.
constexpr const char* kArrow = " \xE2\x86\x92 ";

// The id of Program::modules[module], for example "m3" for index 3, so each module index gets its
// own node.
std::string nodeOf(size_t module) { return "m" + std::to_string(module); }

// An edge from a module output goes to the module's node whatever the output number; which output
// it is appears only in the edge label.
std::string nodeOf(const LinkageInput& input) {
  switch (input.source) {
    case LinkageInput::Source::kLeftInput: return kLeftInputNode;
    case LinkageInput::Source::kRightInput: return kRightInputNode;
    case LinkageInput::Source::kModuleOutput: break;
  }
  return nodeOf(input.sourceModule);
}

// `attributes` is pasted right after the label value, so it must start with ", " when it is not
// empty.
void appendNode(std::string& dot, const char* indent, const std::string& node,
                std::string_view label, std::string_view attributes = "") {
  dot += indent;
  dot += node;
  dot += " [label=";
  dot += renderDotString(label);
  dot += attributes;
  dot += "];\n";
}

// "Out 2 → In 1", either part alone, or "" when both ends have one.
std::string renderEdgeLabel(const Program& program, const LinkageInput& input,
                            const ModuleType& target, size_t inputIndex) {
  // Example: a source with one output feeding output 1 gives no "Out" part; a source with two
  // outputs feeding output 2 gives "Out 2".
  std::string label;
  if (input.source == LinkageInput::Source::kModuleOutput) {
    const ModuleType& source = *program.modules[input.sourceModule].type;
    if (source.outputs > 1 || input.sourceOutput != 1)
      label = "Out " + std::to_string(input.sourceOutput);
  }
  // With a target of two inputs, inputIndex 1 adds "In 2", so the whole label can be "Out 2 → In
  // 2".
  if (target.inputs > 1) {
    if (!label.empty()) label += kArrow;
    label += "In " + std::to_string(inputIndex + 1);
  }
  return label;
}

}  // namespace

std::string renderDotString(std::string_view text) {
  std::string quoted = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const unsigned char u = static_cast<unsigned char>(c);
    // A sequence that findUtf8CharacterLength measures at more than one byte is copied whole, and
    // i skips its remaining bytes. A single byte from 0x80 falls through to the entity branch
    // below.
    if (const size_t n = findUtf8CharacterLength(text.substr(i)); n > 1) {
      quoted += text.substr(i, n);
      i += n - 1;
      continue;
    }
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (c == '&') {
      quoted += "&amp;";
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (u < 0x20 || u == 0x7F) {
      quoted += '`';
    } else if (u >= 0x80) {
      // For example, the byte 0xE9 becomes "&#233;".
      quoted += "&#" + std::to_string(u) + ";";
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

namespace {

// The graph as routing_graph.h describes it.
std::string renderRoutingGraph(const Program& program, const ProgramTexts& texts,
                               const Linkage& linkage) {
  // The program name sits on a line of its own above the algorithm name; an empty name leaves the
  // algorithm name alone.
  std::string title = program.names.programName;
  if (!title.empty()) title += '\n';
  title += renderAlgorithmName(program);

  std::string dot = "digraph routing {\n";
  dot += "  graph [rankdir=LR, labelloc=t, fontname=\"Helvetica\", label=" + renderDotString(title) + "];\n";
  dot += "  node [shape=box, style=rounded, fontname=\"Helvetica\"];\n";
  dot += "  edge [fontname=\"Helvetica\", fontsize=10];\n";
  appendNode(dot, "  ", kLeftInputNode, "Left Input", ", shape=ellipse");
  appendNode(dot, "  ", kRightInputNode, "Right Input", ", shape=ellipse");
  dot += "  { rank=source; left_input; right_input; }\n";

  // The master mix is drawn even when the link table stops before its
  // record: every program has one, and the device's output starts there.
  std::optional<size_t> masterMix;
  // If more than one module has the master mix number, the last one is used.
  for (size_t k = 0; k < program.modules.size(); ++k)
    if (program.modules[k].type->number == kMasterMixNumber) masterMix = k;
  std::vector<size_t> firstChip, secondChip;
  bool masterMixListed = false;
  for (const LinkageRow& row : linkage.rows) {
    // This comparison is false while masterMix holds no value, so the flag then stays false.
    if (row.module == masterMix) masterMixListed = true;
    (program.modules[row.module].onSecondChip ? secondChip : firstChip).push_back(row.module);
  }
  if (masterMix && !masterMixListed)
    (program.modules[*masterMix].onSecondChip ? secondChip : firstChip).push_back(*masterMix);

  // Appends to `dot` through its capture, so the order of calls sets the order of the nodes.
  auto appendModule = [&](const char* indent, size_t k) {
    // Without the chip marker: the cluster shows the chip.
    appendNode(dot, indent, nodeOf(k), texts.unmarkedModuleName(k),
               k == masterMix ? ", shape=ellipse" : "");
  };
  for (size_t k : firstChip) appendModule("  ", k);
  if (!secondChip.empty()) {
    dot += "  subgraph cluster_second_chip {\n";
    dot += "    graph [label=" + renderDotString(kSecondChipLabel) + ", style=dashed];\n";
    for (size_t k : secondChip) appendModule("    ", k);
    dot += "  }\n";
  }
  // Last in line, unless the cluster holds it: a rank constraint on a
  // clustered node is not kept.
  if (masterMix && !program.modules[*masterMix].onSecondChip)
    dot += "  { rank=sink; " + nodeOf(*masterMix) + "; }\n";

  // One edge for each input of each row, in row order, so the DOT edge order follows the linkage
  // section.
  for (const LinkageRow& row : linkage.rows) {
    const ModuleType& target = *program.modules[row.module].type;
    for (size_t i = 0; i < row.inputs.size(); ++i) {
      dot += "  " + nodeOf(row.inputs[i]) + " -> " + nodeOf(row.module);
      const std::string label = renderEdgeLabel(program, row.inputs[i], target, i);
      if (!label.empty()) dot += " [label=" + renderDotString(label) + "]";
      dot += ";\n";
    }
  }
  dot += "}\n";
  return dot;
}

}  // namespace

int writeRoutingGraph(Sink& out, Sink& err, const LoadedProgram& loaded, const std::string& toolName,
                      const std::string& dumpFileName) {
  const Program& program = loaded.program;
  // The routing of a factory algorithm is not held in the dump, so the run stops here, before the
  // usual problem report.
  if (loaded.holdsDump && !program.layout.isUser && program.layout.number > 0) {
    err.put(renderProblemMessage(
        Problem(ProblemKind::kRoutingNotInDump, dumpFileName, program.layout.number), toolName,
        {dumpFileName}));
    return 1;
  }
  // The routing comes from the link table, so a dump cut short still has
  // all of it; the run fails as the listing's does.
  writeProblemReport(err, loaded, toolName, {dumpFileName});
  if (!loaded.isDecoded()) return 1;
  // The graph is still drawn when problems were reported, for example a dump cut short, but the
  // status is 1.
  const int status = loaded.problems.empty() ? 0 : 1;
  const ProgramTexts& texts = *loaded.texts;
  const Linkage& linkage = program.linkage;
  if (linkage.stoppedAtMismatch) {
    // The record found is named by its module type, or as a routing node, or as unknown;
    // expectedModule is the module the table should have described at that point.
    const ModuleType* found = findModuleType(linkage.mismatchedModuleByte);
    const char* record = found ? found->shortName
                         : linkage.mismatchedModuleByte == kRoutingNodeByte ? "a routing node"
                                                                             : "an unknown module";
    err.printf("%s: warning: the link table's record of %s does not match module %s; the routing "
               "is drawn up to there.\n",
               toolName.c_str(), record, program.modules[linkage.expectedModule].type->shortName);
  }
  out.put(renderRoutingGraph(program, texts, linkage));
  return status;
}

}  // namespace tev
