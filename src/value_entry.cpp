#include "value_entry.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>

#include "dump_layout.h"
#include "text_store.h"
#include "text_trim.h"
#include "value_types.h"

namespace tev {

namespace {

// ---- Texts as they are compared: lower case, without blanks ----

bool isBlank(char c) { return isAsciiWhiteSpace(c); }
char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string keyOf(std::string_view text) {
  std::string key;
  key.reserve(text.size());
  for (char c : text)
    if (!isBlank(c)) key += folded(c);
  return key;
}

// Matches `s` against `key` from position k on, moving k past it.
bool consume(std::string_view key, size_t& k, std::string_view s) {
  for (char c : s) {
    if (isBlank(c)) continue;
    if (k == key.size() || key[k] != folded(c)) return false;
    ++k;
  }
  return true;
}

// Whether `key` reads as `text`, followed by `unit` or not.
bool reads(std::string_view key, std::string_view text, std::string_view unit) {
  size_t k = 0;
  if (!consume(key, k, text)) return false;
  return k == key.size() || (consume(key, k, unit) && k == key.size());
}

// Whether `text` may read as `key` by its first two characters (a blank
// among them leaves it to reads()): the quick test that passes over most
// texts of a long table.
bool mayRead(std::string_view key, std::string_view text) {
  for (size_t i = 0; i < 2 && i < text.size(); ++i) {
    const char c = text[i];
    if (i < key.size() && c == key[i]) continue;
    if (isBlank(c)) return true;
    if (i == key.size() || folded(c) != key[i]) return false;
  }
  return true;
}

// A rendered text (which ends in the value type's unit) read the same way.
bool readsRendered(std::string_view key, std::string_view rendered, std::string_view unit) {
  if (rendered.size() >= unit.size() && rendered.substr(rendered.size() - unit.size()) == unit)
    rendered.remove_suffix(unit.size());
  return reads(key, rendered, unit);
}

// The text as a refusal quotes it: without its outer blanks, cut short.
std::string quoted(std::string_view text) {
  constexpr size_t kShownLength = 40;
  text = trimmed(text, isBlank);
  std::string q = "\"";
  q += text.substr(0, kShownLength);
  if (text.size() > kShownLength) q += "...";
  return q + "\"";
}

// A whole number at key[k], optionally signed, moving k past it; false for
// no digits or more than fit.
bool readWholeNumber(std::string_view key, size_t& k, long& value) {
  constexpr int kMostDigits = 9;
  bool negative = false;
  if (k < key.size() && (key[k] == '-' || key[k] == '+')) negative = key[k++] == '-';
  long v = 0;
  int digits = 0;
  for (; k < key.size() && key[k] >= '0' && key[k] <= '9'; ++k, ++digits) {
    if (digits == kMostDigits) return false;
    v = v * 10 + (key[k] - '0');
  }
  value = negative ? -v : v;
  return digits > 0;
}

// ---- Raw words and their range ----

RawWords oneWord(int v) {
  RawWords r;
  r.words = {static_cast<unsigned>(v), 0};
  r.count = 1;
  return r;
}

RawWords twoWords(unsigned first, unsigned second) {
  RawWords r;
  r.words = {first, second};
  r.count = 2;
  return r;
}

// The values each word of a value may take; empty when last < first.
struct WordRange {
  int first = 0;
  int last = -1;
  int count = 1;  // words
};

// The grid row a tied value reads, chosen as the renderer chooses it; -1 for
// none.
int tiedRow(const Bytes& dump, const Parameter& p, const ValueType& t) {
  const long tieAt = p.valueAt + kMidiWordBytes * p.definition->tieOffsetWords;
  int tie = static_cast<int>(readMidiWord(dump, tieAt));
  if (tie > t.maxTieValue) tie = t.maxTieValue;
  const int row = tie >= 0 ? t.tieRows[tie] : -1;
  return row < t.grid->rows ? row : -1;
}

// Rows of the short scales end in empty texts, which are no columns of the
// row; a row of nothing but empty texts keeps them all.
WordRange tiedRange(int row, const ValueType& t) {
  WordRange r;
  if (row < 0) return r;
  r.last = std::min({t.maxValue, t.grid->cols - 1, 255});
  int lastText = r.last;
  while (lastText >= 0 && *t.grid->at(row, lastText) == '\0') --lastText;
  if (lastText >= 0) r.last = lastText;
  return r;
}

WordRange rangeOf(const Bytes& dump, const Parameter& p, const ValueType& t) {
  WordRange r;
  switch (t.rule) {
    case Rule::Text:
      r.last = std::min({t.maxValue, t.table->count - 1, 255});
      break;
    case Rule::Tied:
      return tiedRange(tiedRow(dump, p, t), t);
    case Rule::Word:
      r.first = std::max(t.midiMin, 0);
      r.last = std::min(t.midiMax, 255);
      break;
    case Rule::DoubleWord:
      r.last = 255;
      r.count = 2;
      break;
  }
  return r;
}

// "0 to 7", "0 to 255 for each of two words".
std::string describeRange(const WordRange& r) {
  if (r.last < r.first) return "none";
  std::string s = std::to_string(r.first) + " to " + std::to_string(r.last);
  return r.count == 2 ? s + " for each of two words" : s;
}

// ---- Rendering ----

// The renderer's text for `raw` in `role`, from a scratch dump that holds
// just those words.  Not for a tied value, whose row lies elsewhere.
std::string_view renderRaw(TextStore& store, const Parameter& p, ValueRole role,
                           const RawWords& raw) {
  uint8_t bytes[2 * kMidiWordBytes];
  for (size_t i = 0; i < 2; ++i) writeMidiWord(bytes + kMidiWordBytes * i, raw.words[i]);
  Parameter scratch = p;
  scratch.valueAt = 0;
  appendValueText(store, Bytes(bytes, sizeof bytes), scratch, 0, role);
  return store.finish();
}

// The longest time each role can hold, in milliseconds.
int mostMilliseconds(ValueRole role) {
  return role == ValueRole::kOwnValue ? 255 * 100 + 255 : 65535;
}

// A time in the words of `role`: tenths and the rest (the lowest
// milliseconds word: the device's own form), or a 16-bit count low byte
// first.
RawWords timeWords(int ms, ValueRole role) {
  if (role == ValueRole::kControllerBound)
    return twoWords(static_cast<unsigned>(ms & 0xFF), static_cast<unsigned>(ms >> 8));
  const int tenths = std::min(ms / 100, 255);
  return twoWords(static_cast<unsigned>(tenths), static_cast<unsigned>(ms - 100 * tenths));
}

// Calls take(text, raw) for each valid text of the value in raw order, each
// text once at its lowest raw value, until take returns false.
template <typename Take>
void forEachChoice(const Bytes& dump, const Parameter& p, ValueRole role, const ValueType& t,
                   Take take) {
  TextStore store;
  if (t.rule == Rule::DoubleWord) {
    // Every time has its own text: nothing to skip.
    for (int ms = 0; ms <= mostMilliseconds(role); ++ms) {
      const RawWords raw = timeWords(ms, role);
      if (!take(renderRaw(store, p, role, raw), raw)) return;
    }
    return;
  }
  const WordRange r = rangeOf(dump, p, t);
  const int row = t.rule == Rule::Tied ? tiedRow(dump, p, t) : -1;
  std::unordered_set<std::string> seen(static_cast<size_t>(std::max(r.last - r.first + 1, 0)));
  std::string text;
  for (int v = r.first; v <= r.last; ++v) {
    const RawWords raw = oneWord(v);
    if (t.rule == Rule::Word) {
      text = renderRaw(store, p, role, raw);
    } else {
      text = t.rule == Rule::Text ? t.table->text(v) : std::string_view(t.grid->at(row, v));
      text += t.unit;
    }
    if (!seen.insert(keyOf(text)).second) continue;
    if (!take(std::string_view(text), raw)) return;
  }
}

// ---- Describing the valid texts ----

// A text read as an optional sign, digits with an optional decimal point,
// then anything: "-27dB" is -27 with suffix "dB", "0.25" is 25 in
// hundredths.
struct NumberForm {
  bool isNumber = false;
  long value = 0;
  int decimals = 0;
  std::string_view suffix;
};

NumberForm numberFormOf(std::string_view s) {
  NumberForm f;
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int digits = 0;
  bool inFraction = false;
  for (; i < s.size() && digits < 9; ++i) {
    if (s[i] == '.' && !inFraction) {
      inFraction = true;
      continue;
    }
    if (s[i] < '0' || s[i] > '9') break;
    f.value = f.value * 10 + (s[i] - '0');
    ++digits;
    if (inFraction) ++f.decimals;
  }
  if (negative) f.value = -f.value;
  f.suffix = s.substr(i);
  f.isNumber = digits > 0 && (!inFraction || f.decimals > 0) &&
               !(i < s.size() && s[i] >= '0' && s[i] <= '9');
  return f;
}

std::string renderStep(long step, int decimals) {
  long scale = 1;
  for (int d = 0; d < decimals; ++d) scale *= 10;
  std::string s = std::to_string(step / scale);
  if (decimals > 0) {
    std::string fraction = std::to_string(step % scale + scale);  // leading "1" keeps the zeros
    s += '.' + fraction.substr(1);
  }
  return s;
}

// The texts joined by ", ", where five or more numbers in a row with the
// same decimals, the same unit and one step become "first to last in steps
// of step".
std::string describeTexts(const std::vector<std::string>& texts) {
  constexpr size_t kShortestRun = 5;
  std::vector<NumberForm> forms;
  forms.reserve(texts.size());
  for (const std::string& t : texts) forms.push_back(numberFormOf(t));
  std::string s;
  for (size_t i = 0; i < texts.size();) {
    if (!s.empty()) s += ", ";
    size_t end = i + 1;
    long step = 0;
    if (forms[i].isNumber && end < texts.size()) step = forms[end].value - forms[i].value;
    while (step > 0 && end < texts.size() && forms[end].isNumber &&
           forms[end].decimals == forms[i].decimals && forms[end].suffix == forms[i].suffix &&
           forms[end].value - forms[end - 1].value == step)
      ++end;
    if (end - i >= kShortestRun) {
      s += texts[i] + " to " + texts[end - 1] + " in steps of " +
           renderStep(step, forms[i].decimals);
      i = end;
    } else {
      s += texts[i].empty() ? "\"\"" : texts[i];
      ++i;
    }
  }
  return s;
}

std::string describeChoices(const Bytes& dump, const Parameter& p, ValueRole role,
                            const ValueType& t) {
  if (t.rule == Rule::DoubleWord) {
    TextStore store;
    const std::string first(renderRaw(store, p, role, timeWords(0, role)));
    const std::string last(renderRaw(store, p, role, timeWords(mostMilliseconds(role), role)));
    return first + " to " + last + " in steps of 0.001";
  }
  std::vector<std::string> texts;
  forEachChoice(dump, p, role, t, [&](std::string_view text, const RawWords&) {
    texts.emplace_back(text);
    return true;
  });
  return texts.empty() ? "none" : describeTexts(texts);
}

// ---- Units ----

// The units the numbered texts of a value show, each once ("Hz"), and
// whether some numbered text shows none ("10.00" beside "9.90Hz").
// A unit begins with a letter or "%" ("Hz", "dB", "%"); ":1" of a ratio
// is none.
bool isUnit(std::string_view suffix) {
  const char c = suffix.empty() ? '\0' : folded(suffix[0]);
  return (c >= 'a' && c <= 'z') || c == '%';
}

struct ShownUnits {
  std::vector<std::string> units;
  bool hasNumberWithoutUnit = false;
  bool hasNumber = false;
};

ShownUnits shownUnitsOf(const Bytes& dump, const Parameter& p, ValueRole role, const ValueType& t) {
  ShownUnits shown;
  if (t.rule == Rule::DoubleWord) {
    // Times show no unit.
    shown.hasNumber = shown.hasNumberWithoutUnit = true;
    return shown;
  }
  if (t.rule == Rule::Word) {
    shown.hasNumber = true;
    if (std::string_view(t.unit).empty()) shown.hasNumberWithoutUnit = true;
    else shown.units.emplace_back(t.unit);
    return shown;
  }
  forEachChoice(dump, p, role, t, [&](std::string_view text, const RawWords&) {
    const NumberForm form = numberFormOf(text);
    const std::string_view unit = trimmed(form.suffix, isBlank);
    if (!form.isNumber || !(unit.empty() || isUnit(unit))) return true;
    shown.hasNumber = true;
    if (unit.empty()) {
      shown.hasNumberWithoutUnit = true;
    } else if (std::none_of(shown.units.begin(), shown.units.end(),
                            [&](const std::string& u) { return keyOf(u) == keyOf(unit); })) {
      shown.units.emplace_back(unit);
    }
    return true;
  });
  return shown;
}

// A table or row whose numbers show a unit in part of their range and none
// in the rest ("9.90Hz", "10.00"): `key` with the unit the rest shows,
// entering the one text without a unit it then reads; nothing when no text
// or more than one reads so.
std::optional<RawWords> findWithUnitLeftOut(const Bytes& dump, const Parameter& p,
                                            const ValueType& t, std::string_view key) {
  const ShownUnits shown = shownUnitsOf(dump, p, ValueRole::kOwnValue, t);
  if (!shown.hasNumberWithoutUnit) return std::nullopt;
  for (const std::string& unit : shown.units) {
    const std::string unitKey = keyOf(unit);
    if (key.size() <= unitKey.size() || key.substr(key.size() - unitKey.size()) != unitKey)
      continue;
    const std::string_view number = key.substr(0, key.size() - unitKey.size());
    std::optional<RawWords> found;
    int count = 0;
    forEachChoice(dump, p, ValueRole::kOwnValue, t, [&](std::string_view text, const RawWords& raw) {
      const NumberForm form = numberFormOf(text);
      if (form.isNumber && trimmed(form.suffix, isBlank).empty() && keyOf(text) == number) {
        found = raw;
        ++count;
      }
      return count < 2;
    });
    if (count == 1) return found;
  }
  return std::nullopt;
}

// For an entry refused with a unit the value does not show: "; the device
// shows this value in dB" (or "without a unit"); else "".
std::string describeUnitShown(const Bytes& dump, const Parameter& p, ValueRole role,
                              const ValueType& t, std::string_view key) {
  const NumberForm entered = numberFormOf(key);
  if (!entered.isNumber || !isUnit(entered.suffix)) return std::string();
  const ShownUnits shown = shownUnitsOf(dump, p, role, t);
  if (!shown.hasNumber) return std::string();
  for (const std::string& unit : shown.units)
    if (keyOf(unit) == entered.suffix) return std::string();
  std::string units;
  for (size_t i = 0; i < shown.units.size(); ++i)
    units += (i == 0 ? "" : i + 1 == shown.units.size() ? " or " : ", ") + shown.units[i];
  if (units.empty()) return "; the device shows this value without a unit";
  return "; the device shows this value in " + units +
         (shown.hasNumberWithoutUnit ? ", or without a unit" : "");
}

// ---- Entries ----

EnteredValue accepted(const RawWords& raw) {
  EnteredValue e;
  e.raw = raw;
  return e;
}

EnteredValue refused(std::string why) {
  EnteredValue e;
  e.refusal = std::move(why);
  return e;
}

EnteredValue unsupported(const Parameter& p) {
  const std::string_view name = p.definition ? p.definition->typeName : std::string_view();
  return refused("value type \"" + std::string(name) + "\" is not supported");
}

const ValueType* valueTypeOf(const Parameter& p) {
  return p.definition ? p.definition->valueType : nullptr;
}

// The table or row entry that `key` reads as, lowest first.
std::optional<RawWords> findInTable(const Bytes& dump, const Parameter& p, const ValueType& t,
                                    std::string_view key) {
  const WordRange r = rangeOf(dump, p, t);
  if (t.rule == Rule::Text) {
    const TextTable& table = *t.table;
    for (int v = r.first; v <= r.last; ++v) {
      const std::string_view text = table.text(v);
      if (mayRead(key, text) && reads(key, text, t.unit)) return oneWord(v);
    }
    return std::nullopt;
  }
  const int row = tiedRow(dump, p, t);
  for (int v = r.first; v <= r.last; ++v) {
    const std::string_view text = t.grid->at(row, v);
    if (mayRead(key, text) && reads(key, text, "")) return oneWord(v);
  }
  return std::nullopt;
}

// min + raw * step, solved for raw.
std::optional<RawWords> invertWholeNumber(const Bytes& dump, const Parameter& p, const ValueType& t,
                                          std::string_view key) {
  size_t k = 0;
  long v = 0;
  if (!readWholeNumber(key, k, v)) return std::nullopt;
  if (k != key.size() && !(consume(key, k, t.unit) && k == key.size())) return std::nullopt;
  const long step = t.stepBy == 0 ? 1 : t.stepBy;
  const long offset = v - t.min;
  const WordRange r = rangeOf(dump, p, t);
  if (offset < 0 || offset % step != 0 || offset / step < r.first || offset / step > r.last)
    return std::nullopt;
  return oneWord(static_cast<int>(offset / step));
}

// Seconds with three decimals, as milliseconds in the words of `role`.
std::optional<RawWords> invertTime(ValueRole role, std::string_view key) {
  constexpr size_t kMostWholeDigits = 5;
  const size_t point = key.find('.');
  if (point == 0 || point > kMostWholeDigits || key.size() != point + 4) return std::nullopt;
  long ms = 0;
  for (size_t i = 0; i < key.size(); ++i) {
    if (i == point) continue;
    if (key[i] < '0' || key[i] > '9') return std::nullopt;
    ms = ms * 10 + (key[i] - '0');
  }
  if (ms > mostMilliseconds(role)) return std::nullopt;
  return timeWords(static_cast<int>(ms), role);
}

// `shown` makes the words as a refusal quotes them; only a refusal calls it.
template <typename Shown>
EnteredValue checkRaw(const Bytes& dump, const Parameter& p, const long (&words)[2], int count,
                      Shown shown) {
  const ValueType* t = valueTypeOf(p);
  if (!t) return unsupported(p);
  const WordRange r = rangeOf(dump, p, *t);
  if (count != r.count)
    return refused((r.count == 2 ? "the value takes two raw words (N,M), not one"
                                 : "the value takes one raw word, not two") +
                   std::string("; valid: ") + describeRange(r));
  for (int i = 0; i < count; ++i)
    if (words[i] < r.first || words[i] > r.last)
      return refused(
          (count == 2 ? "raw words " + shown() + " are" : "raw value " + shown() + " is") +
          " out of range; valid: " + describeRange(r));
  return accepted(count == 2
                      ? twoWords(static_cast<unsigned>(words[0]), static_cast<unsigned>(words[1]))
                      : oneWord(static_cast<int>(words[0])));
}

// "N" or "N,M" (blanks already gone).
EnteredValue parseRawNumbers(const Bytes& dump, const Parameter& p, std::string_view numbers) {
  long words[2] = {0, 0};
  int count = 0;
  size_t k = 0;
  bool isWellFormed = true;
  while (isWellFormed && count < 2) {
    isWellFormed = readWholeNumber(numbers, k, words[count]);
    ++count;
    if (k == numbers.size() || numbers[k] != ',') break;
    ++k;
  }
  if (!isWellFormed || k != numbers.size()) {
    const ValueType* t = valueTypeOf(p);
    if (!t) return unsupported(p);
    return refused("raw value " + quoted(numbers) + " is not " +
                   (t->rule == Rule::DoubleWord ? "two numbers N,M" : "a number") +
                   "; valid: " + describeRange(rangeOf(dump, p, *t)));
  }
  return checkRaw(dump, p, words, count, [&] { return std::string(numbers); });
}

}  // namespace

std::string describeValidTexts(const Bytes& dump, const Parameter& p, ValueRole role) {
  const ValueType* t = valueTypeOf(p);
  return t ? describeChoices(dump, p, role, *t) : std::string();
}

namespace {

// The raw words whose text `key` reads as, written as the device writes it.
std::optional<RawWords> findWrittenAsShown(const Bytes& dump, const Parameter& p, ValueRole role,
                                           const ValueType& t, const std::string& key) {
  std::optional<RawWords> raw;
  switch (t.rule) {
    case Rule::Text:
    case Rule::Tied:
      raw = findInTable(dump, p, t, key);
      if (!raw) raw = findWithUnitLeftOut(dump, p, t, key);
      break;
    case Rule::Word:
    case Rule::DoubleWord: {
      raw = t.rule == Rule::Word ? invertWholeNumber(dump, p, t, key) : invertTime(role, key);
      // The arithmetic answers to what the renderer makes of its result.
      TextStore store;
      if (raw && !readsRendered(key, renderRaw(store, p, role, *raw), t.unit)) raw.reset();
      break;
    }
  }
  return raw;
}

bool isSameNumber(const NumberForm& a, const NumberForm& b) {
  auto scaled = [](long value, int decimals) {
    for (int i = 0; i < decimals; ++i) value *= 10;
    return value;
  };
  return scaled(a.value, b.decimals) == scaled(b.value, a.decimals);
}

// A number entered otherwise than the device writes it ("0.6" for the time
// "0.600", "+4" for "4", "05" for "5"): the text of equal value the value
// shows, its number spelled as shown and the unit as entered, entered as
// that text is.  Only an exact equal counts.
std::optional<RawWords> findEqualNumber(const Bytes& dump, const Parameter& p, ValueRole role,
                                        const ValueType& t, const std::string& key) {
  const NumberForm entered = numberFormOf(key);
  if (!entered.isNumber) return std::nullopt;
  const std::string unit(entered.suffix);
  std::optional<RawWords> found;
  std::string tried;
  forEachChoice(dump, p, role, t, [&](std::string_view text, const RawWords&) {
    const std::string shownKey = keyOf(text);
    const NumberForm shown = numberFormOf(shownKey);
    if (!shown.isNumber || !isSameNumber(shown, entered)) return true;
    const std::string respelled = shownKey.substr(0, shownKey.size() - shown.suffix.size()) + unit;
    if (respelled == key || respelled == tried) return true;
    tried = respelled;
    found = findWrittenAsShown(dump, p, role, t, respelled);
    return !found;
  });
  return found;
}

}  // namespace

EnteredValue parseValueText(const Bytes& dump, const Parameter& p, ValueRole role,
                            std::string_view text) {
  const ValueType* t = valueTypeOf(p);
  if (!t) return unsupported(p);
  const std::string key = keyOf(text);
  std::optional<RawWords> raw = findWrittenAsShown(dump, p, role, *t, key);
  if (!raw) raw = findEqualNumber(dump, p, role, *t, key);
  if (raw) return accepted(*raw);
  return refused("no value shows " + quoted(text) + describeUnitShown(dump, p, role, *t, key) +
                 "; valid: " + describeChoices(dump, p, role, *t));
}

EnteredValue checkRawWords(const Bytes& dump, const Parameter& p, const RawWords& raw) {
  const long words[2] = {static_cast<long>(raw.words[0]), static_cast<long>(raw.words[1])};
  return checkRaw(dump, p, words, raw.count, [&] {
    std::string shown = std::to_string(raw.words[0]);
    return raw.count == 2 ? shown + "," + std::to_string(raw.words[1]) : shown;
  });
}

EnteredValue parseValueEntry(const Bytes& dump, const Parameter& p, ValueRole role,
                             std::string_view entry) {
  constexpr std::string_view kRawPrefix = "raw:";
  const std::string key = keyOf(entry);
  if (key.compare(0, kRawPrefix.size(), kRawPrefix) == 0)
    return parseRawNumbers(dump, p, std::string_view(key).substr(kRawPrefix.size()));
  return parseValueText(dump, p, role, entry);
}

bool isShownByOtherRawValues(const Bytes& dump, const Parameter& p, const RawWords& raw) {
  const ValueType* t = valueTypeOf(p);
  if (!t || raw.count != 1 || t->rule == Rule::DoubleWord) return false;
  const WordRange r = rangeOf(dump, p, *t);
  const int own = static_cast<int>(raw.words[0]);
  if (own < r.first || own > r.last) return false;
  TextStore store;
  const std::string key = keyOf(renderRaw(store, p, ValueRole::kOwnValue, raw));
  // Another value of the table or row that shows the same text.
  if (t->rule != Rule::Word) {
    const int row = t->rule == Rule::Tied ? tiedRow(dump, p, *t) : 0;
    for (int v = r.first; v <= r.last; ++v) {
      const std::string_view text = t->rule == Rule::Text ? t->table->text(v) : t->grid->at(row, v);
      if (v != own && keyOf(text) == key) return true;
    }
  }
  // The words past the highest valid value show the highest's text.
  return own == r.last && r.last < kMidiWordValues - 1 &&
         keyOf(renderRaw(store, p, ValueRole::kOwnValue, oneWord(own + 1))) == key;
}

std::vector<ValueChoice> listValueChoices(const Bytes& dump, const Parameter& p, ValueRole role,
                                          size_t limit) {
  std::vector<ValueChoice> choices;
  const ValueType* t = valueTypeOf(p);
  if (!t || limit == 0) return choices;
  forEachChoice(dump, p, role, *t, [&](std::string_view text, const RawWords& raw) {
    choices.push_back({std::string(text), raw});
    return choices.size() < limit;
  });
  return choices;
}

bool writeRawWords(std::vector<uint8_t>& dump, long at, const RawWords& raw) {
  if (at < 0 || raw.count < 0 || raw.count > 2 ||
      static_cast<size_t>(at + kMidiWordBytes * raw.count) > dump.size())
    return false;
  for (int i = 0; i < raw.count; ++i)
    if (raw.words[static_cast<size_t>(i)] >= static_cast<unsigned>(kMidiWordValues)) return false;
  for (int i = 0; i < raw.count; ++i)
    writeMidiWord(dump.data() + at + kMidiWordBytes * i, raw.words[static_cast<size_t>(i)]);
  return true;
}

}  // namespace tev
