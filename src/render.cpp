#include "render.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>

namespace tev {

namespace {

enum class Rule : unsigned char { Text, Tied, Word, DoubleWord };

// One value type and the fixed arguments of its rule; fields a rule does not
// use stay null or 0.
struct ValueType {
  std::string_view name;
  Rule rule;
  const TextTable* table;  // Text
  const TextGrid* grid;    // Tied
  const int16_t* IDArray;  // Tied
  int maxID;               // Tied
  int maxV;                // Text, Tied: highest column that may be selected
  int stepBy;              // Word
  int min, max;            // Word: iWmin, iWmax; DoubleWord: dWmin, dWmax
  int midiMin, midiMax;    // Word
  const char* plusText;    // Text, Word, DoubleWord
};

constexpr ValueType text(std::string_view name, const TextTable& t, int maxV,
                         const char* plusText = "") {
  return {name, Rule::Text, &t, nullptr, nullptr, 0, maxV, 0, 0, 0, 0, 0, plusText};
}

constexpr ValueType tied(std::string_view name, int maxID, const int16_t* IDArray, int maxV,
                         const TextGrid& g) {
  return {name, Rule::Tied, nullptr, &g, IDArray, maxID, maxV, 0, 0, 0, 0, 0, ""};
}

constexpr ValueType word(std::string_view name, int stepBy, int iWmin, int midiMax,
                         const char* plusText, int iWmax, int midiMin) {
  return {name, Rule::Word, nullptr, nullptr, nullptr, 0,      0,
          stepBy, iWmin, iWmax, midiMin, midiMax, plusText};
}

constexpr ValueType dword(std::string_view name, int dWmin, int dWmax) {
  return {name, Rule::DoubleWord, nullptr, nullptr, nullptr, 0, 0, 0, dWmin, dWmax, 0, 0, ""};
}

constexpr ValueType kValueTypes[] = {
    text("bypassable", _bypassable_, 1),
    text("compRatio", _compRatio_, 7),
    text("compThresh", _compThresh_, 3),
    text("compLevel", _compLevel_, 2),
    text("distType", _distType_, 5),
    text("distGain", _distGain_, 31),
    text("mvolDB", _mvolDB_, 31),
    text("loop", _loop_, 2),
    text("eqLevel", _eqLevel_, 12, "dB"),
    text("eqQ", _eqQ_, 9),
    text("cabType", _cabType_, 9),
    text("ngtThresh", _ngtThresh_, 79, "dB"),
    text("ngtHyster", _ngtHyster_, 12),
    text("ngtAttackReleas", _ngtAttackReleas_, 92, "ms"),
    text("ngtAttn", _ngtAttn_, 51, "dB"),
    text("trmDepth", _trmDepth_, 51),
    text("dlyHold", _dlyHold_, 1),
    text("smplTrig", _smplTrig_, 0),
    text("smplMode", _smplMode_, 1),
    text("smplTrg", _smplTrg_, 2),
    text("smplLoop", _smplLoop_, 1),
    text("pchPitch", _pchPitch_, 48),
    text("pchTrack", _pchTrack_, 9),
    text("pchYodlexFunction", _pchYodlexFunction_, 15),
    text("pchYodlexFunc2", _pchYodlexFunc2_, 14),
    text("pchKey", _pchKey_, 11),
    text("pchScale", _pchScale_, 13),
    text("rvrbSpread", _rvrbSpread_, 17),
    text("rvrbSpread1", _rvrbSpread1_, 9),
    text("rvrbSpread2", _rvrbSpread2_, 9),
    text("rvrbSpread3", _rvrbSpread3_, 9),
    text("rvrbDecay", _rvrbDecay_, 11),
    text("rvrbGatedDecay", _rvrbGatedDecay_, 20, "ms"),
    text("rvrbGatedShape", _rvrbGatedShape_, 2),
    text("rvrbRamp", _rvrbRamp_, 2),
    text("rvrbDiffsn", _rvrbDiffsn_, 9),
    text("rvrbQ", _rvrbQ_, 9),
    text("choDelay", _choDelay_, 240),
    text("otherPhase", _otherPhase_, 1),
    text("duckerHldTm", _duckerHldTm_, 149),
    text("duckerAttackReleas", _duckerAttackReleas_, 230),
    text("tuneReference", _tuneReference_, 31),
    text("moduleBoolean", _moduleBoolean_, 1),
    text("inc_10_100ms_by10", _inc_10_100ms_by10_, 9),
    text("regenFdback", _regenFdback_, 99),
    text("regenFdbackNeg", _regenFdbackNeg_, 198),
    text("mixPan_barGraph", _mixPan_barGraph_, 26),
    text("audibleHzRange", _audibleHzRange_, 29),
    text("LFOSpeed", _LFOSpeed_, 244),
    text("LFODepth", _LFODepth_, 160),
    text("floatDelay", _floatDelay_, 100, "ms"),
    text("LFOWvform", _LFOWvform_, 3),

    // The harmony interval may select all 17 columns: the two 17-interval
    // scales use them all, the shorter ones show empty texts there.
    tied("distGain_tiedType", 5, _distGain_tiedType_id, 31, _distGain_tiedType_),
    tied("pchIntrvl_tiedScale", 13, _pchIntrvl_tiedScale_id, 16, _pchIntrvl_tiedScale_),
    tied("rvrbRT_tiedSize", 9, _rvrbRT_tiedSize_id, 29, _rvrbRT_tiedSize_),

    //   name                stepBy  iWmin midiMax unit  iWmax midiMin
    word("wetDry",              0,     0,  100, ":W",  100, 0),
    word("GEQLevel",            0,   -15,   30, "dB",   15, 0),
    word("eqGain",              0,   -15,   30, "dB",   15, 0),
    word("ngtHldTim",           2,     0,  500, "ms",  500, 0),
    word("pchCents",            0,  -100,  200, "",    100, 0),
    word("rvrbAccDly",          0,   -50,  100, "ms",   50, 0),
    word("rvrbeqGain",          0,   -15,   30, "dB",   15, 0),
    word("duckerThresh",        0,  -100,  100, "dB",    0, 0),
    word("duckerAttn",          0,  -100,  100, "dB",    0, 0),
    word("inc_0_100",           0,     0,  100, "",    100, 0),
    word("inc_0_100ms",         0,     0,  100, "ms",  100, 0),
    word("inc_0_100_barGraph",  0,     0,  100, "",    100, 0),
    word("inc_1_10",            0,     1,    9, "",     10, 0),
    word("inc_1_16",            0,     1,   15, "",     16, 0),
    word("inc_1_32",            0,     1,   31, "",     32, 0),
    word("inc_1_100",           0,     1,   99, "",    100, 0),

    dword("dlyDelay", 0, 0),
    dword("dly1Delay", 0, 1),
    dword("dly2Delay", 0, 2),
    dword("dly5Delay", 0, 5),
    dword("smplStart_tiedStop", 0, 0),
    dword("smplStop1_0_tiedStart", 0, 1),
    dword("smplStop2_5_tiedStart", 0, 2),
    dword("smplStop5_0_tiedStart", 0, 5),
    dword("pchDelayFloat", 0, 1),
};

constexpr int kTypeCount = static_cast<int>(std::size(kValueTypes));
static_assert(kTypeCount == 80, "the device knows 80 value types");

// The value types by name in an open-addressed hash table built at compile
// time, so that a lookup costs a few character reads and, as a rule, one
// comparison, where a chain of comparisons would test up to 80 names per
// parameter.  The hash reads the length and three characters only; the
// build checks that no name lies far from its first slot.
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
  for (int i = 0; i < kTypeCount; ++i) {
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

// Appends `a` then `b` to `to` in one step: a value text and its unit.
void appendJoined(std::string& to, std::string_view a, std::string_view b) {
  char buf[64];
  if (a.size() + b.size() > sizeof buf) {
    to.append(a).append(b);
    return;
  }
  std::memcpy(buf, a.data(), a.size());
  std::memcpy(buf + a.size(), b.data(), b.size());
  to.append(buf, a.size() + b.size());
}

// "@{raw}": shown for a value that no text stands for.
void appendRawValueMarker(std::string& to, const Bytes& dump, long sysexData) {
  char buf[16];
  const int n = std::snprintf(buf, sizeof buf, "@{%u}", midi2Word(dump, sysexData));
  to.append(buf, static_cast<size_t>(n));
}

// The rules, each appending its text to `to`; the public functions below
// return the same texts as new strings.

void appendIdText(std::string& to, const Bytes& dump, long sysexData, int maxV,
                  const TextTable& pArray, const char* plusText) {
  int id = static_cast<int>(midi2Word(dump, sysexData));
  if (id > maxV) id = maxV;
  // Only a bound that does not fit its table gets here.
  if (id < 0 || id >= pArray.count) return appendRawValueMarker(to, dump, sysexData);
  appendJoined(to, pArray[id], plusText);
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

void appendIdWord(std::string& to, const Bytes& dump, long sysexData, int stepBy, int iWmin,
                  int midiMax, const char* plusText) {
  int id = static_cast<int>(midi2Word(dump, sysexData));
  if (id > midiMax) id = midiMax;
  int v = id * (stepBy == 0 ? 1 : stepBy) + iWmin;
  if (v < iWmin) v = iWmin;
  char buf[16];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  appendJoined(to, std::string_view(buf, static_cast<size_t>(end - buf)), plusText);
}

void appendDoubleWord(std::string& to, int isCC, const Bytes& dump, long sysexData,
                      const char* plusText) {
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

void appendTEVoutput(std::string& to, Sink& out, const Bytes& dump, int isCC, const LLparam& p,
                     long sysexData) {
  const ValueType* t = findValueType(p.info.type);
  if (!t) {
    out.printf("ERROR: %.*s:%.*s not supported.\n", static_cast<int>(p.info.title.size()),
               p.info.title.data(), static_cast<int>(p.info.type.size()), p.info.type.data());
    to += "ERROR";
    return;
  }
  switch (t->rule) {
    case Rule::Text:
      return appendIdText(to, dump, sysexData, t->maxV, *t->table, t->plusText);
    case Rule::Tied:
      to += idTextTiedText(out, dump, p, sysexData, t->maxID, t->IDArray, t->maxV, *t->grid);
      return;
    case Rule::Word:
      return appendIdWord(to, dump, sysexData, t->stepBy, t->min, t->midiMax, t->plusText);
    case Rule::DoubleWord:
      return appendDoubleWord(to, isCC, dump, sysexData, t->plusText);
  }
  to += "ERROR";
}

std::string getTEVoutput(Sink& out, const Bytes& dump, int isCC, const LLparam& p,
                         long sysexData) {
  std::string r;
  appendTEVoutput(r, out, dump, isCC, p, sysexData);
  return r;
}

}  // namespace tev
