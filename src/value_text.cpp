#include "value_text.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace tev {

namespace {

// The value types by name in an open-addressed hash table built at compile
// time, for definitions parsed at run time (the catalog's own are resolved
// when the program is built): a lookup costs a few character reads and, as a
// rule, one comparison, where a chain of comparisons would test up to 80
// names.  The hash reads the length and three characters only; the build
// checks that no name lies far from its first slot.
constexpr uint32_t hashName(std::string_view s) {
  if (s.empty()) return 0;
  const auto c = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(s[i])); };
  return static_cast<uint32_t>(s.size()) + c(0) + c(s.size() / 2) + c(s.size() - 1) * 17u;
}

constexpr int kHashSlots = 256;  // a power of two, over three times the types
constexpr int kMaxProbe = 3;     // slots tested at most for a known name
constexpr unsigned char kNoRow = 0xFF;

struct NameIndex {
  unsigned char row[kHashSlots];
};

constexpr NameIndex indexByName() {
  NameIndex x{};
  for (unsigned char& r : x.row) r = kNoRow;
  for (int i = 0; i < kValueTypeCount; ++i) {
    uint32_t slot = hashName(kValueTypes[i].name) & (kHashSlots - 1);
    for (int tested = 1; x.row[slot] != kNoRow; ++tested) {
      if (kValueTypes[x.row[slot]].name == kValueTypes[i].name)
        throw "a value type is listed twice";
      if (tested == kMaxProbe) throw "the value-type hash crowds its slots";
      slot = (slot + 1) & (kHashSlots - 1);
    }
    x.row[slot] = static_cast<unsigned char>(i);
  }
  return x;
}

constexpr NameIndex kByName = indexByName();

const ValueType* findValueTypeByHash(std::string_view type) {
  for (uint32_t slot = hashName(type) & (kHashSlots - 1);; slot = (slot + 1) & (kHashSlots - 1)) {
    const unsigned char row = kByName.row[slot];
    if (row == kNoRow) return nullptr;
    if (kValueTypes[row].name == type) return &kValueTypes[row];
  }
}

// The device's own control sources, sources 140 to 151.  "INT" is shown as
// no name; the footswitch FS10 comes before FS1.
constexpr std::string_view kSourceNames[12] = {"INT", "EXP", "FS10", "FS1", "FS2", "FS3",
                                          "FS4", "FS5", "FS6",  "FS7", "FS8", "FS9"};

// A value text and its unit.
template <typename Text>
void appendJoined(Text& to, std::string_view a, std::string_view unit) {
  char* room = appendRoom(to, a.size() + unit.size());
  copyText(copyText(room, a), unit);
}

// "@{raw}": shown for a value that no text stands for.
template <typename Text>
void appendRawValueMarker(Text& to, const Bytes& dump, long at) {
  char buf[16];
  const int n = std::snprintf(buf, sizeof buf, "@{%u}", readMidiWord(dump, at));
  to.append(buf, static_cast<size_t>(n));
}

// The rules, each appending its text to `to`: a std::string or a program's
// TextStore.

template <typename Text>
void appendTableText(Text& to, const Bytes& dump, long at, int maxValue, const TextTable& table,
                     std::string_view unit) {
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
  c.tieAt = p.valueAt + 2L * p.definition->tieOffsetWords;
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
template <typename Text>
void appendWholeNumber(Text& to, const Bytes& dump, long at, int step, int min, int midiMax,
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
template <typename Text>
void appendSeconds(Text& to, bool isBound, const Bytes& dump, long at, std::string_view unit) {
  const unsigned hi = readMidiWord(dump, at);
  const unsigned lo = readMidiWord(dump, at + 2);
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

template <typename Text>
void appendValue(Text& to, const Bytes& dump, const Parameter& p, long at, ValueRole role) {
  const ParameterDefinition& d = *p.definition;
  const ValueType* t = d.valueType ? d.valueType : findValueType(d.typeName);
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

template <typename Text>
void appendControllerParts(Text& to, int source, std::string_view lower, std::string_view upper) {
  char number[8];
  const std::string_view name = sourceName(source, number);

  // Put together in place: the text is made for every parameter that a
  // controller moves.
  const size_t head = name.empty() ? 3 : 4 + name.size();  // "cc[" or "cc:NAME["
  char* w = appendRoom(to, head + lower.size() + upper.size() + 2);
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

}  // namespace

const ValueType* findValueType(std::string_view name) { return findValueTypeByHash(name); }

std::string renderValueText(const Bytes& dump, const Parameter& p, long at, ValueRole role) {
  std::string text;
  appendValue(text, dump, p, at, role);
  return text;
}

void appendValueText(TextStore& to, const Bytes& dump, const Parameter& p, long at, ValueRole role) {
  appendValue(to, dump, p, at, role);
}

std::optional<Diagnostic> checkValue(const Bytes& dump, const Parameter& p, long at,
                                     size_t parameterIndex) {
  const ParameterDefinition& d = *p.definition;
  const ValueType* t = d.valueType ? d.valueType : findValueType(d.typeName);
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

std::string renderControllerText(int source, std::string_view lower, std::string_view upper) {
  std::string text;
  appendControllerParts(text, source, lower, upper);
  return text;
}

void appendControllerText(TextStore& to, int source, std::string_view lower, std::string_view upper) {
  appendControllerParts(to, source, lower, upper);
}

std::string renderControllerSourceName(int source) {
  char number[8];
  return std::string(sourceName(source, number));
}

}  // namespace tev
