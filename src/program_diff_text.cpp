/*
 * Turns a ProgramDiff into aligned text. collectTextLines first builds one TextLine per name
 * change, per changed parameter of a module both programs have, per module only one program has,
 * and per routing row on either side. writeProgramDiff then measures the columns over every line
 * and pads each line into place. The widths depend on all the lines, so every line is gathered
 * before any text is written, and the whole text goes to the sink in a single put.
 */
#include "program_diff_text.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "value_text.h"

namespace tev {

namespace {

// One line of the text form before the columns are known.
struct TextLine {
  // ' ' marks a change present in both programs, '-' a line from A only and '+' a line from B
  // only.
  char mark = ' ';
  enum class Kind { kName, kParameter, kModule, kRouting } kind = Kind::kName;
  std::string name;   // label, or module display name
  std::string title;  // parameter title, module long name, or the inputs
  std::string a, b;   // the two texts of a change
};

// Only the first word is shown, or the first two when count exceeds one; count must be at least
// one because words[0] is always read.
std::string renderWords(const unsigned* words, int count) {
  std::string s = std::to_string(words[0]);
  if (count > 1) s += ' ' + std::to_string(words[1]);
  return s;
}

// The raw words behind a parameter, for a change that its texts do not show.
std::string renderRawNote(const Program& p, const Parameter& parameter, bool withController) {
  // At least one word is shown, even when the definition gives a word count of zero or less.
  const int count = std::max(1, parameter.definition->wordCount);
  std::string note = " (raw " + renderWords(parameter.words.data(), count);
  // The controller's source and bounds are added only when withController is set and the program
  // has a controller for this parameter.
  if (const ControllerAssignment* c = withController ? p.controllerOf(parameter) : nullptr) {
    note += ", cc " + std::to_string(c->source) + " bounds " +
            renderWords(c->lowerBoundWords.data(), 2) + ".." + renderWords(c->upperBoundWords.data(), 2);
  }
  return note + ")";
}

// A's name of a module both programs have, or "4x2A/4x2" when B names it
// otherwise (not counting the chip markers).
std::string renderModuleName(const ProgramDiff& diff, const ModuleDifference& m) {
  // A module that only one program has takes its name from that program's texts.
  if (m.b == kAbsent) return diff.textsA->moduleNames[m.a];
  if (m.a == kAbsent) return diff.textsB->moduleNames[m.b];
  const std::string& a = diff.textsA->moduleNames[m.a];
  const std::string& b = diff.textsB->moduleNames[m.b];
  // When the two names match once the chip markers are dropped, A's name alone is shown; otherwise
  // both are shown, joined by "/".
  if (diff.textsA->unmarkedModuleName(m.a) == diff.textsB->unmarkedModuleName(m.b)) return a;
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
      // A module only A has is marked '-', one only B has '+'. Both texts stay empty, so these
      // lines add nothing to the text column's width.
      lines.push_back({m.a != kAbsent ? '-' : '+', Kind::kModule, name, module.type->longName, "", ""});
      continue;
    }
    for (const ParameterDifference& d : m.parameters) {
      const Parameter& pa = a.parameters[d.a];
      const Parameter& pb = b.parameters[d.b];
      TextLine line{' ', Kind::kParameter, name, std::string(pa.definition->title),
                    std::string(diff.textsA->parameters[d.a].listed),
                    std::string(diff.textsB->parameters[d.b].listed)};
      // When the listed texts are equal although a difference was recorded, the raw words are
      // added so the two sides visibly differ. The controller part is added only when it is the
      // controller that differs.
      if (line.a == line.b) {
        line.a += renderRawNote(a, pa, d.controllerDiffers);
        line.b += renderRawNote(b, pb, d.controllerDiffers);
      }
      lines.push_back(std::move(line));
    }
  }

  // One routing difference gives up to two lines: A's row marked '-', then B's row marked '+'.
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

// Pads s with blanks up to width; a longer s is kept whole and pushes the rest of the line right.
void appendPadded(std::string& to, const std::string& s, size_t width) {
  to += s;
  if (s.size() < width) to.append(width - s.size(), ' ');
}

}  // namespace

void writeProgramDiff(Sink& out, const ProgramDiff& diff) {
  using Kind = TextLine::Kind;
  const std::vector<TextLine> lines = collectTextLines(diff);

  // Module names in one column, parameter titles in the next, the texts of
  // A in the third with the arrows in line; a label spans the first two.
  size_t nameWidth = 0, titleWidth = 0, labelWidth = 0, textWidth = 0;
  // The title column only takes up room when at least one parameter line exists.
  bool anyParameter = false;
  for (const TextLine& l : lines) {
    if (l.kind == Kind::kName) {
      labelWidth = std::max(labelWidth, l.name.size());
    } else {
      // Parameter, module and routing lines share the name column; name-change labels are measured
      // apart because they span the name and title columns.
      nameWidth = std::max(nameWidth, l.name.size());
    }
    if (l.kind == Kind::kParameter) {
      titleWidth = std::max(titleWidth, l.title.size());
      anyParameter = true;
    }
    // Only lines that carry an arrow set the width of A's text.
    if (l.kind == Kind::kName || l.kind == Kind::kParameter) textWidth = std::max(textWidth, l.a.size());
  }
  // For example, a "Program Name" label (12) gives 14, while names of 3 and titles of 5 give
  // 3+2+5+2 = 12; the arrows start after column 14.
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
        // The title is padded to the rest of the text column, so a parameter's A text starts where
        // a label's does.
        appendPadded(text, l.title, textColumn - nameWidth - 2);
        break;
      case Kind::kModule:
      // These lines have no arrow: the title (long name or inputs) is written as it is, and
      // continue skips the arrow part.
      case Kind::kRouting:
        appendPadded(text, l.name, nameWidth + 2);
        text += l.title;
        text += '\n';
        continue;
    }
    appendPadded(text, l.a, textWidth);
    text += " ->";
    // An empty B text leaves the line ending in "->".
    if (!l.b.empty()) text += ' ' + l.b;
    text += '\n';
  }
  out.put(text);
}

}  // namespace tev
