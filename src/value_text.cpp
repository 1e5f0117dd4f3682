#include "value_text.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "dump_layout.h"

namespace tev {

namespace {

// The device's own control sources, sources 140 to 151.  "INT" is shown as
// no name; the footswitch FS10 comes before FS1.
constexpr std::string_view kSourceNames[12] = {"INT", "EXP", "FS10", "FS1", "FS2", "FS3",
                                          "FS4", "FS5", "FS6",  "FS7", "FS8", "FS9"};

// A value text and its unit.
void appendJoined(TextStore& to, std::string_view a, std::string_view unit) {
  char* room = to.extend(a.size() + unit.size());
  copyText(copyText(room, a), unit);
}

// "@{raw}": shown for a value that no text stands for.
void appendRawValueMarker(TextStore& to, const Bytes& dump, long at) {
  char buf[16];
  const int n = std::snprintf(buf, sizeof buf, "@{%u}", readMidiWord(dump, at));
  to.append(buf, static_cast<size_t>(n));
}

// The rules, each appending its text to `to`.

void appendTableText(TextStore& to, const Bytes& dump, long at, int maxValue,
                     const TextTable& table, std::string_view unit) {
  int index = static_cast<int>(readMidiWord(dump, at));
  if (index > maxValue) index = maxValue;
  // Only a bound that does not fit its table gets here.
  if (index < 0 || index >= table.count) return appendRawValueMarker(to, dump, at);
  appendJoined(to, table.text(index), unit);
}

// The row and column a tied value selects, each clamped to its table.
struct TiedCell {
  long tieAt;
  int tieValue, clampedTie;
  int value, clampedValue;
};

TiedCell tiedCell(const Bytes& dump, const Parameter& p, long at, const ValueType& t) {
  TiedCell c;
  c.tieAt = p.valueAt + kMidiWordBytes * p.definition->tieOffsetWords;
  c.tieValue = static_cast<int>(readMidiWord(dump, c.tieAt));
  c.clampedTie = c.tieValue > t.maxTieValue ? t.maxTieValue : c.tieValue;
  c.value = static_cast<int>(readMidiWord(dump, at));
  c.clampedValue = c.value > t.maxValue ? t.maxValue : c.value;
  return c;
}

const char* tiedText(const Bytes& dump, const Parameter& p, long at, const ValueType& t) {
  // The row always comes from the tying value at the parameter's own place,
  // also when a controller bound is rendered.
  const TiedCell c = tiedCell(dump, p, at, t);
  const int row = c.clampedTie >= 0 ? t.tieRows[c.clampedTie] : -1;
  const TextGrid& grid = *t.grid;
  if (row < 0 || row >= grid.rows || c.clampedValue < 0 || c.clampedValue >= grid.cols) return "@";
  return grid.at(row, c.clampedValue);
}

// min(raw, midiMax) * step + min as a whole number; a step of 0 counts as 1.
void appendWholeNumber(TextStore& to, const Bytes& dump, long at, int step, int min, int midiMax,
                       std::string_view unit) {
  int raw = static_cast<int>(readMidiWord(dump, at));
  if (raw > midiMax) raw = midiMax;
  int v = raw * (step == 0 ? 1 : step) + min;
  if (v < min) v = min;
  char buf[16];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  appendJoined(to, std::string_view(buf, static_cast<size_t>(end - buf)), unit);
}

// Seconds with three decimals from the two words at `at`.
void appendSeconds(TextStore& to, bool isBound, const Bytes& dump, long at, std::string_view unit) {
  const unsigned hi = readMidiWord(dump, at);
  const unsigned lo = readMidiWord(dump, at + kMidiWordBytes);
  // A whole number of milliseconds, printed as seconds with three decimals
  // ("%1.03f" of the same value in single precision gives the same text).
  const unsigned ms = isBound ? lo * 256 + hi : hi * 100 + lo;
  char buf[16];
  char* end = std::to_chars(buf, buf + 8, ms / 1000).ptr;
  const unsigned frac = ms % 1000;
  *end++ = '.';
  *end++ = static_cast<char>('0' + frac / 100);
  *end++ = static_cast<char>('0' + frac / 10 % 10);
  *end++ = static_cast<char>('0' + frac % 10);
  appendJoined(to, std::string_view(buf, static_cast<size_t>(end - buf)), unit);
}

// The name of a control source, written into `number` for a MIDI
// controller; empty for a source without a name.
std::string_view sourceName(int source, char (&number)[8]) {
  if (source >= 0 && source <= 127) {
    const char* end = std::to_chars(number, number + sizeof number, source).ptr;
    return std::string_view(number, static_cast<size_t>(end - number));
  }
  if (source == 128) return "chP";
  if (source > 140 && source <= 151) return kSourceNames[source - 140];
  return std::string_view();  // "INT" (140) is shown as no name, as is an unknown source
}

}  // namespace

void appendValueText(TextStore& to, const Bytes& dump, const Parameter& p, long at,
                     ValueRole role) {
  const ValueType* t = p.definition->valueType;
  if (!t) {
    to.append("ERROR", 5);
    return;
  }
  switch (t->rule) {
    case Rule::Text:
      return appendTableText(to, dump, at, t->maxValue, *t->table, t->unit);
    case Rule::Tied: {
      const char* text = tiedText(dump, p, at, *t);
      to.append(text, std::strlen(text));
      return;
    }
    case Rule::Word:
      return appendWholeNumber(to, dump, at, t->stepBy, t->min, t->midiMax, t->unit);
    case Rule::DoubleWord:
      return appendSeconds(to, role == ValueRole::kControllerBound, dump, at, t->unit);
  }
  to.append("ERROR", 5);
}

std::optional<Diagnostic> checkValue(const Bytes& dump, const Parameter& p, long at,
                                     size_t parameterIndex) {
  const ParameterDefinition& d = *p.definition;
  const ValueType* t = d.valueType;
  Diagnostic found;
  found.parameter = parameterIndex;
  if (!t) {
    found.kind = DiagnosticKind::kUnsupportedValueType;
    found.at = at;
    return found;
  }
  if (t->rule != Rule::Tied) return std::nullopt;
  const TiedCell c = tiedCell(dump, p, at, *t);
  if (c.tieValue == c.clampedTie && c.value == c.clampedValue) return std::nullopt;
  found.kind = DiagnosticKind::kTiedValueOutOfRange;
  found.at = c.tieAt;
  found.values = {c.tieValue, c.clampedTie, c.value, c.clampedValue, d.tieOffsetWords};
  return found;
}

void appendControllerText(TextStore& to, int source, std::string_view lower,
                          std::string_view upper) {
  char number[8];
  const std::string_view name = sourceName(source, number);

  // Put together in place: the text is made for every parameter that a
  // controller moves.
  const size_t head = name.empty() ? 3 : 4 + name.size();  // "cc[" or "cc:NAME["
  char* w = to.extend(head + lower.size() + upper.size() + 2);
  std::memcpy(w, name.empty() ? "cc[" : "cc:", 3);
  w += 3;
  if (!name.empty()) {
    std::memcpy(w, name.data(), name.size());
    w += name.size();
    *w++ = '[';
  }
  w = copyText(w, lower);
  *w++ = ',';
  w = copyText(w, upper);
  *w = ']';
}

std::string renderControllerSourceName(int source) {
  char number[8];
  return std::string(sourceName(source, number));
}

}  // namespace tev
