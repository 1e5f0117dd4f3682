#include "program_diff.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string_view>
#include <utility>

#include "catalog.h"

namespace tev {

namespace {

// Sorts the master mix, which the listing shows last, after every module.
constexpr size_t kListedLast = kAbsent - 1;

// Where a module stands for matching: its place in the listing order, given
// by its position in the algorithm, and its catalog number.
struct MatchKey {
  size_t key = 0;
  int number = 0;
};

std::vector<MatchKey> matchKeysOf(const Program& p, const std::vector<size_t>& positions) {
  std::vector<MatchKey> keys(p.modules.size());
  for (size_t i = 0; i < p.modules.size(); ++i) {
    const int number = p.modules[i].type->number;
    keys[i] = {number == kMasterMixNumber ? kListedLast : positions[i], number};
  }
  return keys;
}

// Pairs the entries of two sequences sorted by key: the same key and number
// pair up; between two pairs, A's unpaired entries come first, then B's.
std::vector<std::pair<size_t, size_t>> alignByKey(const std::vector<MatchKey>& a,
                                                  const std::vector<MatchKey>& b) {
  std::vector<std::pair<size_t, size_t>> aligned;
  std::vector<size_t> onlyA, onlyB;
  auto flush = [&] {
    for (size_t i : onlyA) aligned.emplace_back(i, kAbsent);
    for (size_t j : onlyB) aligned.emplace_back(kAbsent, j);
    onlyA.clear();
    onlyB.clear();
  };
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    const bool haveA = i < a.size(), haveB = j < b.size();
    if (haveA && haveB && a[i].key == b[j].key && a[i].number == b[j].number) {
      flush();
      aligned.emplace_back(i++, j++);
    } else if (haveA && (!haveB || a[i].key <= b[j].key)) {
      if (haveB && a[i].key == b[j].key) onlyB.push_back(j++);
      onlyA.push_back(i++);
    } else {
      onlyB.push_back(j++);
    }
  }
  flush();
  return aligned;
}

const ControllerAssignment* findController(const Program& p, const Parameter& parameter) {
  if (parameter.controller == kNoController) return nullptr;
  return &p.controllers[static_cast<size_t>(parameter.controller)];
}

void diffParameters(const ProgramDiff& diff, const Module& ma, const Module& mb,
                    std::vector<ParameterDifference>& differences) {
  const Program& a = *diff.programA;
  const Program& b = *diff.programB;
  const size_t count = std::min(ma.parameterCount, mb.parameterCount);
  for (size_t k = 0; k < count; ++k) {
    const size_t ia = ma.firstParameter + k, ib = mb.firstParameter + k;
    const Parameter& pa = a.parameters[ia];
    const Parameter& pb = b.parameters[ib];
    if (pa.isPlaceholder()) continue;
    const ParameterTexts& ta = diff.textsA->parameters[ia];
    const ParameterTexts& tb = diff.textsB->parameters[ib];

    ParameterDifference d;
    d.a = ia;
    d.b = ib;
    d.valueDiffers = pa.words != pb.words || ta.value != tb.value;
    const ControllerAssignment* ca = findController(a, pa);
    const ControllerAssignment* cb = findController(b, pb);
    d.controllerDiffers = !ca != !cb ||
                          (ca && (ca->source != cb->source || ca->lowerBoundWords != cb->lowerBoundWords ||
                                  ca->upperBoundWords != cb->upperBoundWords)) ||
                          ta.lowerBound != tb.lowerBound || ta.upperBound != tb.upperBound;
    for (int key = 1; key <= kSlotCount; ++key)
      if (a.isOnSlot(pa, key) != b.isOnSlot(pb, key)) d.slotsDiffer = true;
    if (d.valueDiffers || d.controllerDiffers || d.slotsDiffer) differences.push_back(d);
  }
}

bool sameInput(const LinkageInput& x, const LinkageInput& y, const std::vector<MatchKey>& keysA,
               const std::vector<MatchKey>& keysB) {
  if (x.source != y.source) return false;
  if (x.source != LinkageInput::Source::kModuleOutput) return true;
  const MatchKey& kx = keysA[x.sourceModule];
  const MatchKey& ky = keysB[y.sourceModule];
  return kx.key == ky.key && kx.number == ky.number && x.sourceOutput == y.sourceOutput;
}

void diffRouting(ProgramDiff& diff, const std::vector<MatchKey>& keysA,
                 const std::vector<MatchKey>& keysB) {
  diff.comparesRouting = true;
  diff.linkageA = decodeLinkage(*diff.programA);
  diff.linkageB = decodeLinkage(*diff.programB);
  const std::vector<LinkageRow>& rowsA = diff.linkageA.rows;
  const std::vector<LinkageRow>& rowsB = diff.linkageB.rows;
  std::vector<MatchKey> rowKeysA, rowKeysB;
  for (const LinkageRow& r : rowsA) rowKeysA.push_back(keysA[r.module]);
  for (const LinkageRow& r : rowsB) rowKeysB.push_back(keysB[r.module]);

  for (auto [ra, rb] : alignByKey(rowKeysA, rowKeysB)) {
    if (ra != kAbsent && rb != kAbsent) {
      const std::vector<LinkageInput>& x = rowsA[ra].inputs;
      const std::vector<LinkageInput>& y = rowsB[rb].inputs;
      bool same = x.size() == y.size();
      for (size_t k = 0; same && k < x.size(); ++k) same = sameInput(x[k], y[k], keysA, keysB);
      if (same) continue;
    }
    diff.routing.push_back({ra, rb});
  }
}

// The algorithm as the listing names it; a factory algorithm with the name
// field too when the two programs' fields differ, as nothing else shows it.
std::string renderAlgorithmOf(const Program& p, bool withNameField) {
  std::string name = renderAlgorithmName(p);
  if (withNameField && !p.layout.isUser) name += " (" + p.names.algorithmName + ")";
  return name;
}

void diffNames(ProgramDiff& diff) {
  const Program& a = *diff.programA;
  const Program& b = *diff.programB;
  if (a.names.programName != b.names.programName)
    diff.names.push_back({NameField::kProgramName, a.names.programName, b.names.programName});
  const bool nameFieldsDiffer = a.names.algorithmName != b.names.algorithmName;
  std::string algorithmA = renderAlgorithmOf(a, nameFieldsDiffer);
  std::string algorithmB = renderAlgorithmOf(b, nameFieldsDiffer);
  if (algorithmA != algorithmB)
    diff.names.push_back({NameField::kAlgorithm, std::move(algorithmA), std::move(algorithmB)});
  if (a.names.quickKeyNames != b.names.quickKeyNames)
    diff.names.push_back({NameField::kQuickKeyNames, a.names.quickKeyNames, b.names.quickKeyNames});
}

// --- Text ------------------------------------------------------------------

// One line of the text form before the columns are known.
struct TextLine {
  char mark = ' ';
  enum class Kind { kName, kParameter, kModule, kRouting } kind = Kind::kName;
  std::string name;   // label, or module display name
  std::string title;  // parameter title, module long name, or the inputs
  std::string a, b;   // the two texts of a change
};

std::string renderWords(const unsigned* words, int count) {
  std::string s = std::to_string(words[0]);
  if (count > 1) s += ' ' + std::to_string(words[1]);
  return s;
}

// The raw words behind a parameter, for a change that its texts do not show.
std::string renderRawNote(const Program& p, const Parameter& parameter, bool withController) {
  const int count = std::max(1, parameter.definition->wordCount);
  std::string note = " (raw " + renderWords(parameter.words.data(), count);
  if (const ControllerAssignment* c = withController ? findController(p, parameter) : nullptr) {
    note += ", cc " + std::to_string(c->source) + " bounds " +
            renderWords(c->lowerBoundWords.data(), 2) + ".." + renderWords(c->upperBoundWords.data(), 2);
  }
  return note + ")";
}

// A display name without the chip marker that a two-chip program puts first.
std::string_view withoutChipMarker(const Program& p, std::string_view name) {
  return p.usesSecondChip ? name.substr(std::min<size_t>(2, name.size())) : name;
}

// A's name of a module both programs have, or "4x2A/4x2" when B names it
// otherwise (not counting the chip markers).
std::string renderModuleName(const ProgramDiff& diff, const ModuleDifference& m) {
  if (m.b == kAbsent) return diff.textsA->moduleNames[m.a];
  if (m.a == kAbsent) return diff.textsB->moduleNames[m.b];
  const std::string& a = diff.textsA->moduleNames[m.a];
  const std::string& b = diff.textsB->moduleNames[m.b];
  if (withoutChipMarker(*diff.programA, a) == withoutChipMarker(*diff.programB, b)) return a;
  return a + "/" + b;
}

std::string renderInputs(const LinkageRow& row, const ProgramTexts& texts) {
  std::string s = "<- (";
  for (size_t k = 0; k < row.inputs.size(); ++k) {
    if (k > 0) s += ", ";
    s += renderLinkageInput(row.inputs[k], texts);
  }
  return s + ")";
}

// "Program Name", "Algorithm", "Quick Keys".
const char* renderNameFieldLabel(NameField field) {
  switch (field) {
    case NameField::kProgramName: return "Program Name";
    case NameField::kAlgorithm: return "Algorithm";
    case NameField::kQuickKeyNames: return "Quick Keys";
  }
  return "";
}

std::vector<TextLine> collectTextLines(const ProgramDiff& diff) {
  using Kind = TextLine::Kind;
  const Program& a = *diff.programA;
  const Program& b = *diff.programB;
  std::vector<TextLine> lines;
  for (const NameDifference& n : diff.names)
    lines.push_back({' ', Kind::kName, renderNameFieldLabel(n.field), "", n.a, n.b});

  for (const ModuleDifference& m : diff.modules) {
    const std::string name = renderModuleName(diff, m);
    if (m.a == kAbsent || m.b == kAbsent) {
      const Module& module = m.a != kAbsent ? a.modules[m.a] : b.modules[m.b];
      lines.push_back({m.a != kAbsent ? '-' : '+', Kind::kModule, name, module.type->longName, "", ""});
      continue;
    }
    for (const ParameterDifference& d : m.parameters) {
      const Parameter& pa = a.parameters[d.a];
      const Parameter& pb = b.parameters[d.b];
      TextLine line{' ', Kind::kParameter, name, std::string(pa.definition->title),
                    std::string(diff.textsA->parameters[d.a].listed),
                    std::string(diff.textsB->parameters[d.b].listed)};
      if (line.a == line.b) {
        line.a += renderRawNote(a, pa, d.controllerDiffers);
        line.b += renderRawNote(b, pb, d.controllerDiffers);
      }
      lines.push_back(std::move(line));
    }
  }

  for (const RoutingDifference& r : diff.routing) {
    if (r.a != kAbsent) {
      const LinkageRow& row = diff.linkageA.rows[r.a];
      lines.push_back({'-', Kind::kRouting, diff.textsA->moduleNames[row.module],
                       renderInputs(row, *diff.textsA), "", ""});
    }
    if (r.b != kAbsent) {
      const LinkageRow& row = diff.linkageB.rows[r.b];
      lines.push_back({'+', Kind::kRouting, diff.textsB->moduleNames[row.module],
                       renderInputs(row, *diff.textsB), "", ""});
    }
  }
  return lines;
}

void appendPadded(std::string& to, const std::string& s, size_t width) {
  to += s;
  if (s.size() < width) to.append(width - s.size(), ' ');
}

}  // namespace

// The layout's numbers that the catalog lacks gave no module, so the
// modules in dump order take the positions of the numbers the catalog has.
std::vector<size_t> findAlgorithmPositions(const Program& p) {
  std::vector<size_t> dumpOrder(p.modules.size());
  std::iota(dumpOrder.begin(), dumpOrder.end(), size_t{0});
  std::stable_sort(dumpOrder.begin(), dumpOrder.end(), [&](size_t x, size_t y) {
    return p.modules[x].blockAt < p.modules[y].blockAt;
  });
  std::vector<size_t> positions(p.modules.size(), kAbsent);
  size_t next = 0;
  const std::vector<int>& numbers = p.layout.moduleNumbers;
  for (size_t i = 0; i < numbers.size() && next < dumpOrder.size(); ++i)
    if (findModuleType(numbers[i])) positions[dumpOrder[next++]] = i;
  return positions;
}

ProgramDiff diffPrograms(const Program& a, const ProgramTexts& textsA, const Program& b,
                         const ProgramTexts& textsB) {
  ProgramDiff diff;
  diff.programA = &a;
  diff.programB = &b;
  diff.textsA = &textsA;
  diff.textsB = &textsB;
  diffNames(diff);

  const std::vector<MatchKey> keysA = matchKeysOf(a, findAlgorithmPositions(a));
  const std::vector<MatchKey> keysB = matchKeysOf(b, findAlgorithmPositions(b));
  for (auto [ia, ib] : alignByKey(keysA, keysB)) {
    ModuleDifference m;
    m.a = ia;
    m.b = ib;
    if (ia != kAbsent && ib != kAbsent) {
      diffParameters(diff, a.modules[ia], b.modules[ib], m.parameters);
      if (m.parameters.empty()) continue;
    }
    diff.modules.push_back(std::move(m));
  }

  if (a.layout.isUser && b.layout.isUser) diffRouting(diff, keysA, keysB);
  return diff;
}

void writeProgramDiff(Sink& out, const ProgramDiff& diff) {
  using Kind = TextLine::Kind;
  const std::vector<TextLine> lines = collectTextLines(diff);

  // Module names in one column, parameter titles in the next, the texts of
  // A in the third with the arrows in line; a label spans the first two.
  size_t nameWidth = 0, titleWidth = 0, labelWidth = 0, textWidth = 0;
  bool anyParameter = false;
  for (const TextLine& l : lines) {
    if (l.kind == Kind::kName) {
      labelWidth = std::max(labelWidth, l.name.size());
    } else {
      nameWidth = std::max(nameWidth, l.name.size());
    }
    if (l.kind == Kind::kParameter) {
      titleWidth = std::max(titleWidth, l.title.size());
      anyParameter = true;
    }
    if (l.kind == Kind::kName || l.kind == Kind::kParameter) textWidth = std::max(textWidth, l.a.size());
  }
  const size_t textColumn = std::max(labelWidth + 2, anyParameter ? nameWidth + 2 + titleWidth + 2 : 0);

  std::string text;
  for (const TextLine& l : lines) {
    text += l.mark;
    text += ' ';
    switch (l.kind) {
      case Kind::kName:
        appendPadded(text, l.name, textColumn);
        break;
      case Kind::kParameter:
        appendPadded(text, l.name, nameWidth + 2);
        appendPadded(text, l.title, textColumn - nameWidth - 2);
        break;
      case Kind::kModule:
      case Kind::kRouting:
        appendPadded(text, l.name, nameWidth + 2);
        text += l.title;
        text += '\n';
        continue;
    }
    appendPadded(text, l.a, textWidth);
    text += " ->";
    if (!l.b.empty()) text += ' ' + l.b;
    text += '\n';
  }
  out.put(text);
}

}  // namespace tev
