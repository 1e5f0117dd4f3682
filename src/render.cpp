#include "render.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "value_types.h"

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

const ValueType* findValueType(std::string_view type) {
  for (uint32_t slot = hashName(type) & (kHashSlots - 1);; slot = (slot + 1) & (kHashSlots - 1)) {
    const unsigned char row = kByName.row[slot];
    if (row == kNoRow) return nullptr;
    if (kValueTypes[row].name == type) return &kValueTypes[row];
  }
}

// A value text and its unit.
template <typename Text>
void appendJoined(Text& to, std::string_view a, std::string_view unit) {
  char* room = appendRoom(to, a.size() + unit.size());
  copyText(copyText(room, a), unit);
}

// "@{raw}": shown for a value that no text stands for.
template <typename Text>
void appendRawValueMarker(Text& to, const Bytes& dump, long sysexData) {
  char buf[16];
  const int n = std::snprintf(buf, sizeof buf, "@{%u}", midi2Word(dump, sysexData));
  to.append(buf, static_cast<size_t>(n));
}

// The rules, each appending its text to `to`: a std::string for the public
// functions below, the program's TextStore for the decoder.

template <typename Text>
void appendIdText(Text& to, const Bytes& dump, long sysexData, int maxV, const TextTable& pArray,
                  std::string_view plusText) {
  int id = static_cast<int>(midi2Word(dump, sysexData));
  if (id > maxV) id = maxV;
  // Only a bound that does not fit its table gets here.
  if (id < 0 || id >= pArray.count) return appendRawValueMarker(to, dump, sysexData);
  appendJoined(to, pArray.text(id), plusText);
}

const char* idTextTiedText(Sink& out, const Bytes& dump, const LLparam& p, long sysexData,
                           int maxID, const int16_t* IDArray, int maxV, const TextGrid& pArray) {
  // The row always comes from the tying value at the parameter's own place,
  // also when a controller bound is rendered.
  const int tieLoc = p.info.tiedInfo;
  const long tiePos = p.sysexData + 2L * tieLoc;
  const int tieValue = static_cast<int>(midi2Word(dump, tiePos));
  const int correctedTieValue = tieValue > maxID ? maxID : tieValue;
  const int tid = correctedTieValue >= 0 ? IDArray[correctedTieValue] : -1;
  const int vid = static_cast<int>(midi2Word(dump, sysexData));
  const int correctedVid = vid > maxV ? maxV : vid;
  if (tieValue != correctedTieValue || vid != correctedVid)
    out.printf("# Data error in parameter %.*s?? tid(%d->%d) vid(%d,%d) [%d]@[%08x]\n",
               static_cast<int>(p.info.title.size()), p.info.title.data(), tieValue, correctedTieValue, vid, correctedVid, tieLoc,
               static_cast<unsigned>(static_cast<uint32_t>(tiePos)));
  if (tid < 0 || tid >= pArray.rows || correctedVid < 0 || correctedVid >= pArray.cols)
    return "@";
  return pArray.at(tid, correctedVid);
}

template <typename Text>
void appendIdWord(Text& to, const Bytes& dump, long sysexData, int stepBy, int iWmin, int midiMax,
                  std::string_view plusText) {
  int id = static_cast<int>(midi2Word(dump, sysexData));
  if (id > midiMax) id = midiMax;
  int v = id * (stepBy == 0 ? 1 : stepBy) + iWmin;
  if (v < iWmin) v = iWmin;
  char buf[16];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  appendJoined(to, std::string_view(buf, static_cast<size_t>(end - buf)), plusText);
}

template <typename Text>
void appendDoubleWord(Text& to, int isCC, const Bytes& dump, long sysexData,
                      std::string_view plusText) {
  const unsigned hi = midi2Word(dump, sysexData);
  const unsigned lo = midi2Word(dump, sysexData + 2);
  // A whole number of milliseconds, printed as seconds with three decimals
  // ("%1.03f" of the same value in single precision gives the same text).
  const unsigned ms = isCC ? lo * 256 + hi : hi * 100 + lo;
  char buf[16];
  char* end = std::to_chars(buf, buf + 8, ms / 1000).ptr;
  const unsigned frac = ms % 1000;
  *end++ = '.';
  *end++ = static_cast<char>('0' + frac / 100);
  *end++ = static_cast<char>('0' + frac / 10 % 10);
  *end++ = static_cast<char>('0' + frac % 10);
  appendJoined(to, std::string_view(buf, static_cast<size_t>(end - buf)), plusText);
}

template <typename Text>
void appendValue(Text& to, Sink& out, const Bytes& dump, int isCC, const LLparam& p,
                 long sysexData) {
  const ValueType* t = p.info.valueType ? p.info.valueType : findValueType(p.info.type);
  if (!t) {
    out.printf("ERROR: %.*s:%.*s not supported.\n", static_cast<int>(p.info.title.size()),
               p.info.title.data(), static_cast<int>(p.info.type.size()), p.info.type.data());
    to.append("ERROR", 5);
    return;
  }
  switch (t->rule) {
    case Rule::Text:
      return appendIdText(to, dump, sysexData, t->maxV, *t->table, t->plusText);
    case Rule::Tied: {
      const char* text =
          idTextTiedText(out, dump, p, sysexData, t->maxID, t->IDArray, t->maxV, *t->grid);
      to.append(text, std::strlen(text));
      return;
    }
    case Rule::Word:
      return appendIdWord(to, dump, sysexData, t->stepBy, t->min, t->midiMax, t->plusText);
    case Rule::DoubleWord:
      return appendDoubleWord(to, isCC, dump, sysexData, t->plusText);
  }
  to.append("ERROR", 5);
}

}  // namespace

std::string idText(const Bytes& dump, long sysexData, int maxV, const TextTable& pArray,
                   const char* plusText) {
  std::string r;
  appendIdText(r, dump, sysexData, maxV, pArray, plusText);
  return r;
}

std::string idTextTied(Sink& out, const Bytes& dump, const LLparam& p, long sysexData, int maxID,
                       const int16_t* IDArray, int maxV, const TextGrid& pArray) {
  return idTextTiedText(out, dump, p, sysexData, maxID, IDArray, maxV, pArray);
}

std::string idWord(const Bytes& dump, long sysexData, int stepBy, int iWmin, int /*iWmax*/,
                   int /*midiMin*/, int midiMax, const char* plusText) {
  std::string r;
  appendIdWord(r, dump, sysexData, stepBy, iWmin, midiMax, plusText);
  return r;
}

std::string doubleWord(int isCC, const Bytes& dump, long sysexData, int /*dWmin*/, int /*dWmax*/,
                       const char* plusText) {
  std::string r;
  appendDoubleWord(r, isCC, dump, sysexData, plusText);
  return r;
}

void appendTEVoutput(TextStore& to, Sink& out, const Bytes& dump, int isCC, const LLparam& p,
                     long sysexData) {
  appendValue(to, out, dump, isCC, p, sysexData);
}

std::string getTEVoutput(Sink& out, const Bytes& dump, int isCC, const LLparam& p,
                         long sysexData) {
  std::string r;
  appendValue(r, out, dump, isCC, p, sysexData);
  return r;
}

}  // namespace tev
