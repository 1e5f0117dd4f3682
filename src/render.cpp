#include "render.h"

#include <charconv>
#include <cstdio>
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

// The rows of kValueTypes in name order, for a binary search per parameter.
struct NameOrder {
  unsigned char row[kTypeCount];
};

constexpr NameOrder sortByName() {
  NameOrder o{};
  for (int i = 0; i < kTypeCount; ++i) {
    int j = i;
    for (; j > 0 && kValueTypes[i].name < kValueTypes[o.row[j - 1]].name; --j)
      o.row[j] = o.row[j - 1];
    o.row[j] = static_cast<unsigned char>(i);
  }
  return o;
}

constexpr NameOrder kByName = sortByName();

constexpr bool namesDistinct() {
  for (int i = 1; i < kTypeCount; ++i)
    if (kValueTypes[kByName.row[i - 1]].name == kValueTypes[kByName.row[i]].name) return false;
  return true;
}
static_assert(namesDistinct(), "a value type is listed twice");

const ValueType* findValueType(std::string_view type) {
  int lo = 0, hi = kTypeCount;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    const ValueType& t = kValueTypes[kByName.row[mid]];
    const int c = type.compare(t.name);
    if (c == 0) return &t;
    if (c < 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  return nullptr;
}

// "@{raw}": shown for a value that no text stands for.
std::string rawValueMarker(const Bytes& dump, long sysexData) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "@{%u}", midi2Word(dump, sysexData));
  return buf;
}

}  // namespace

std::string idText(const Bytes& dump, long sysexData, int maxV, const TextTable& pArray,
                   const char* plusText) {
  int id = static_cast<int>(midi2Word(dump, sysexData));
  if (id > maxV) id = maxV;
  // Only a bound that does not fit its table gets here.
  if (id < 0 || id >= pArray.count) return rawValueMarker(dump, sysexData);
  std::string r(pArray[id]);
  r += plusText;
  return r;
}

std::string idTextTied(Sink& out, const Bytes& dump, const LLparam& p, long sysexData, int maxID,
                       const int16_t* IDArray, int maxV, const TextGrid& pArray) {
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
    out.printf("# Data error in parameter %s?? tid(%d->%d) vid(%d,%d) [%d]@[%08x]\n",
               p.info.title.c_str(), tieValue, correctedTieValue, vid, correctedVid, tieLoc,
               static_cast<unsigned>(static_cast<uint32_t>(tiePos)));
  if (tid < 0 || tid >= pArray.rows || correctedVid < 0 || correctedVid >= pArray.cols)
    return "@";
  return pArray.at(tid, correctedVid);
}

std::string idWord(const Bytes& dump, long sysexData, int stepBy, int iWmin, int /*iWmax*/,
                   int /*midiMin*/, int midiMax, const char* plusText) {
  int id = static_cast<int>(midi2Word(dump, sysexData));
  if (id > midiMax) id = midiMax;
  int v = id * (stepBy == 0 ? 1 : stepBy) + iWmin;
  if (v < iWmin) v = iWmin;
  char buf[16];
  const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  std::string r(buf, end);
  r += plusText;
  return r;
}

std::string doubleWord(int isCC, const Bytes& dump, long sysexData, int /*dWmin*/, int /*dWmax*/,
                       const char* plusText) {
  const unsigned hi = midi2Word(dump, sysexData);
  const unsigned lo = midi2Word(dump, sysexData + 2);
  // Every value is a whole number of thousandths below 66, well inside
  // single precision, so three decimals print it exactly.
  const float v = isCC ? static_cast<float>(lo * 256 + hi) / 1000.0f
                       : static_cast<float>(hi) * 0.1f + static_cast<float>(lo) * 0.001f;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%1.03f%s", static_cast<double>(v), plusText);
  return buf;
}

std::string getTEVoutput(Sink& out, const Bytes& dump, int isCC, const LLparam& p,
                         long sysexData) {
  const ValueType* t = findValueType(p.info.type);
  if (!t) {
    out.printf("ERROR: %s:%s not supported.\n", p.info.title.c_str(), p.info.type.c_str());
    return "ERROR";
  }
  switch (t->rule) {
    case Rule::Text:
      return idText(dump, sysexData, t->maxV, *t->table, t->plusText);
    case Rule::Tied:
      return idTextTied(out, dump, p, sysexData, t->maxID, t->IDArray, t->maxV, *t->grid);
    case Rule::Word:
      return idWord(dump, sysexData, t->stepBy, t->min, t->max, t->midiMin, t->midiMax,
                    t->plusText);
    case Rule::DoubleWord:
      return doubleWord(isCC, dump, sysexData, t->min, t->max, t->plusText);
  }
  return "ERROR";
}

}  // namespace tev
