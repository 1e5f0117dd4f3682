// The value types: every rule by which the QMX-7400 shows a raw parameter
// value, with the fixed arguments of that rule.  The table is constant data;
// the catalog resolves its parameters' value-type names against it when the
// program is built, so rendering a catalog parameter needs no name lookup.
#pragma once

#include <cstdint>
#include <string_view>

#include "value_tables.h"

namespace tev {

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
  std::string_view plusText;  // Text, Word, DoubleWord
};

constexpr ValueType byTable(std::string_view name, const TextTable& t, int maxV,
                            std::string_view plusText = "") {
  return {name, Rule::Text, &t, nullptr, nullptr, 0, maxV, 0, 0, 0, 0, 0, plusText};
}

constexpr ValueType byTiedTable(std::string_view name, int maxID, const int16_t* IDArray,
                                int maxV, const TextGrid& g) {
  return {name, Rule::Tied, nullptr, &g, IDArray, maxID, maxV, 0, 0, 0, 0, 0, ""};
}

constexpr ValueType byWord(std::string_view name, int stepBy, int iWmin, int midiMax,
                           std::string_view plusText, int iWmax, int midiMin) {
  return {name,   Rule::Word, nullptr, nullptr, nullptr, 0,      0,
          stepBy, iWmin,      iWmax,   midiMin, midiMax, plusText};
}

constexpr ValueType byDoubleWord(std::string_view name, int dWmin, int dWmax) {
  return {name, Rule::DoubleWord, nullptr, nullptr, nullptr, 0, 0, 0, dWmin, dWmax, 0, 0, ""};
}

inline constexpr ValueType kValueTypes[] = {
    byTable("bypassable", _bypassable_, 1),
    byTable("compRatio", _compRatio_, 7),
    byTable("compThresh", _compThresh_, 3),
    byTable("compLevel", _compLevel_, 2),
    byTable("distType", _distType_, 5),
    byTable("distGain", _distGain_, 31),
    byTable("mvolDB", _mvolDB_, 31),
    byTable("loop", _loop_, 2),
    byTable("eqLevel", _eqLevel_, 12, "dB"),
    byTable("eqQ", _eqQ_, 9),
    byTable("cabType", _cabType_, 9),
    byTable("ngtThresh", _ngtThresh_, 79, "dB"),
    byTable("ngtHyster", _ngtHyster_, 12),
    byTable("ngtAttackReleas", _ngtAttackReleas_, 92, "ms"),
    byTable("ngtAttn", _ngtAttn_, 51, "dB"),
    byTable("trmDepth", _trmDepth_, 51),
    byTable("dlyHold", _dlyHold_, 1),
    byTable("smplTrig", _smplTrig_, 0),
    byTable("smplMode", _smplMode_, 1),
    byTable("smplTrg", _smplTrg_, 2),
    byTable("smplLoop", _smplLoop_, 1),
    byTable("pchPitch", _pchPitch_, 48),
    byTable("pchTrack", _pchTrack_, 9),
    byTable("pchYodlexFunction", _pchYodlexFunction_, 15),
    byTable("pchYodlexFunc2", _pchYodlexFunc2_, 14),
    byTable("pchKey", _pchKey_, 11),
    byTable("pchScale", _pchScale_, 13),
    byTable("rvrbSpread", _rvrbSpread_, 17),
    byTable("rvrbSpread1", _rvrbSpread1_, 9),
    byTable("rvrbSpread2", _rvrbSpread2_, 9),
    byTable("rvrbSpread3", _rvrbSpread3_, 9),
    byTable("rvrbDecay", _rvrbDecay_, 11),
    byTable("rvrbGatedDecay", _rvrbGatedDecay_, 20, "ms"),
    byTable("rvrbGatedShape", _rvrbGatedShape_, 2),
    byTable("rvrbRamp", _rvrbRamp_, 2),
    byTable("rvrbDiffsn", _rvrbDiffsn_, 9),
    byTable("rvrbQ", _rvrbQ_, 9),
    byTable("choDelay", _choDelay_, 240),
    byTable("otherPhase", _otherPhase_, 1),
    byTable("duckerHldTm", _duckerHldTm_, 149),
    byTable("duckerAttackReleas", _duckerAttackReleas_, 230),
    byTable("tuneReference", _tuneReference_, 31),
    byTable("moduleBoolean", _moduleBoolean_, 1),
    byTable("inc_10_100ms_by10", _inc_10_100ms_by10_, 9),
    byTable("regenFdback", _regenFdback_, 99),
    byTable("regenFdbackNeg", _regenFdbackNeg_, 198),
    byTable("mixPan_barGraph", _mixPan_barGraph_, 26),
    byTable("audibleHzRange", _audibleHzRange_, 29),
    byTable("LFOSpeed", _LFOSpeed_, 244),
    byTable("LFODepth", _LFODepth_, 160),
    byTable("floatDelay", _floatDelay_, 100, "ms"),
    byTable("LFOWvform", _LFOWvform_, 3),

    // The harmony interval may select all 17 columns: the two 17-interval
    // scales use them all, the shorter ones show empty texts there.
    byTiedTable("distGain_tiedType", 5, _distGain_tiedType_id, 31, _distGain_tiedType_),
    byTiedTable("pchIntrvl_tiedScale", 13, _pchIntrvl_tiedScale_id, 16, _pchIntrvl_tiedScale_),
    byTiedTable("rvrbRT_tiedSize", 9, _rvrbRT_tiedSize_id, 29, _rvrbRT_tiedSize_),

    //     name                stepBy  iWmin midiMax unit  iWmax midiMin
    byWord("wetDry",              0,     0,  100, ":W",  100, 0),
    byWord("GEQLevel",            0,   -15,   30, "dB",   15, 0),
    byWord("eqGain",              0,   -15,   30, "dB",   15, 0),
    byWord("ngtHldTim",           2,     0,  500, "ms",  500, 0),
    byWord("pchCents",            0,  -100,  200, "",    100, 0),
    byWord("rvrbAccDly",          0,   -50,  100, "ms",   50, 0),
    byWord("rvrbeqGain",          0,   -15,   30, "dB",   15, 0),
    byWord("duckerThresh",        0,  -100,  100, "dB",    0, 0),
    byWord("duckerAttn",          0,  -100,  100, "dB",    0, 0),
    byWord("inc_0_100",           0,     0,  100, "",    100, 0),
    byWord("inc_0_100ms",         0,     0,  100, "ms",  100, 0),
    byWord("inc_0_100_barGraph",  0,     0,  100, "",    100, 0),
    byWord("inc_1_10",            0,     1,    9, "",     10, 0),
    byWord("inc_1_16",            0,     1,   15, "",     16, 0),
    byWord("inc_1_32",            0,     1,   31, "",     32, 0),
    byWord("inc_1_100",           0,     1,   99, "",    100, 0),

    byDoubleWord("dlyDelay", 0, 0),
    byDoubleWord("dly1Delay", 0, 1),
    byDoubleWord("dly2Delay", 0, 2),
    byDoubleWord("dly5Delay", 0, 5),
    byDoubleWord("smplStart_tiedStop", 0, 0),
    byDoubleWord("smplStop1_0_tiedStart", 0, 1),
    byDoubleWord("smplStop2_5_tiedStart", 0, 2),
    byDoubleWord("smplStop5_0_tiedStart", 0, 5),
    byDoubleWord("pchDelayFloat", 0, 1),
};

inline constexpr int kValueTypeCount = static_cast<int>(sizeof kValueTypes / sizeof kValueTypes[0]);
static_assert(kValueTypeCount == 80, "the device knows 80 value types");

// The value type of this name (exact, case-sensitive), or null.  A plain
// scan, meant for tables made when the program is built; at run time the
// renderer looks names up by hash.
constexpr const ValueType* valueTypeByName(std::string_view name) {
  for (const ValueType& t : kValueTypes)
    if (t.name == name) return &t;
  return nullptr;
}

}  // namespace tev
