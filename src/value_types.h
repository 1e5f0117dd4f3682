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
// use stay null or 0 (offValue -1).
struct ValueType {
  std::string_view name;
  Rule rule;
  const TextTable* table;   // Text
  const TextGrid* grid;     // Tied
  const int16_t* tieRows;   // Tied: the grid row of each value of the tying value
  int maxTieValue;          // Tied: the tying value is clamped to this
  int maxValue;             // Text, Tied: the value is clamped to this column
  int stepBy;               // Word
  int min, max;             // Word, DoubleWord: the range shown (max only documents it)
  int midiMin, midiMax;     // Word: the raw range; the raw value is clamped to midiMax
  std::string_view unit;    // Text, Word, DoubleWord: appended to the value
  // Text: the value shown as "Bypass" or "Off", -1 for none.  A module whose
  // first parameter holds it is switched off and shows nothing after it.
  int offValue;
};

constexpr ValueType byTable(std::string_view name, const TextTable& t, int maxValue,
                            std::string_view unit = "") {
  return {name, Rule::Text, &t, nullptr, nullptr, 0, maxValue, 0, 0, 0, 0, 0, unit, -1};
}

constexpr ValueType byTiedTable(std::string_view name, int maxTieValue, const int16_t* tieRows,
                                int maxValue, const TextGrid& g) {
  return {name, Rule::Tied, nullptr, &g, tieRows, maxTieValue, maxValue, 0, 0, 0, 0, 0, "", -1};
}

constexpr ValueType byWord(std::string_view name, int stepBy, int min, int midiMax,
                           std::string_view unit, int max, int midiMin) {
  return {name,   Rule::Word, nullptr, nullptr, nullptr, 0,    0,
          stepBy, min,        max,     midiMin, midiMax, unit, -1};
}

constexpr ValueType byDoubleWord(std::string_view name, int min, int max) {
  return {name, Rule::DoubleWord, nullptr, nullptr, nullptr, 0, 0, 0, min, max, 0, 0, "", -1};
}

// A table type whose value `off` switches a module off.
constexpr ValueType switchingOffAt(int off, ValueType t) {
  t.offValue = off;
  return t;
}

// Whether raw value `raw` of type `t` shows "Bypass" or "Off": the value the
// table clamps it to is the type's offValue.
constexpr bool isOffValue(const ValueType& t, unsigned raw) {
  if (t.rule != Rule::Text || t.offValue < 0) return false;
  const int clamped = static_cast<int>(raw) > t.maxValue ? t.maxValue : static_cast<int>(raw);
  return clamped == t.offValue;
}

inline constexpr ValueType kValueTypes[] = {
    switchingOffAt(0, byTable("bypassable", kBypassableTexts, 1)),
    byTable("compRatio", kCompRatioTexts, 7),
    byTable("compThresh", kCompThreshTexts, 3),
    byTable("compLevel", kCompLevelTexts, 2),
    byTable("distType", kDistTypeTexts, 5),
    byTable("distGain", kDistGainTexts, 31),
    byTable("mvolDB", kMvolDBTexts, 31),
    switchingOffAt(0, byTable("loop", kLoopTexts, 2)),
    byTable("eqLevel", kEqLevelTexts, 12, "dB"),
    byTable("eqQ", kEqQTexts, 9),
    byTable("cabType", kCabTypeTexts, 9),
    byTable("ngtThresh", kNgtThreshTexts, 79, "dB"),
    byTable("ngtHyster", kNgtHysterTexts, 12),
    byTable("ngtAttackReleas", kNgtAttackReleasTexts, 92, "ms"),
    byTable("ngtAttn", kNgtAttnTexts, 51, "dB"),
    byTable("trmDepth", kTrmDepthTexts, 51),
    switchingOffAt(0, byTable("dlyHold", kDlyHoldTexts, 1)),
    byTable("smplTrig", kSmplTrigTexts, 0),
    byTable("smplMode", kSmplModeTexts, 1),
    byTable("smplTrg", kSmplTrgTexts, 2),
    byTable("smplLoop", kSmplLoopTexts, 1),
    byTable("pchPitch", kPchPitchTexts, 48),
    byTable("pchTrack", kPchTrackTexts, 9),
    byTable("pchYodlexFunction", kPchYodlexFunctionTexts, 15),
    byTable("pchYodlexFunc2", kPchYodlexFunc2Texts, 14),
    byTable("pchKey", kPchKeyTexts, 11),
    byTable("pchScale", kPchScaleTexts, 13),
    byTable("rvrbSpread", kRvrbSpreadTexts, 17),
    byTable("rvrbSpread1", kRvrbSpread1Texts, 9),
    byTable("rvrbSpread2", kRvrbSpread2Texts, 9),
    byTable("rvrbSpread3", kRvrbSpread3Texts, 9),
    byTable("rvrbDecay", kRvrbDecayTexts, 11),
    byTable("rvrbGatedDecay", kRvrbGatedDecayTexts, 20, "ms"),
    byTable("rvrbGatedShape", kRvrbGatedShapeTexts, 2),
    byTable("rvrbRamp", kRvrbRampTexts, 2),
    byTable("rvrbDiffsn", kRvrbDiffsnTexts, 9),
    byTable("rvrbQ", kRvrbQTexts, 9),
    byTable("choDelay", kChoDelayTexts, 240),
    byTable("otherPhase", kOtherPhaseTexts, 1),
    byTable("duckerHldTm", kDuckerHldTmTexts, 149),
    byTable("duckerAttackReleas", kDuckerAttackReleasTexts, 230),
    byTable("tuneReference", kTuneReferenceTexts, 31),
    switchingOffAt(0, byTable("moduleBoolean", kModuleBooleanTexts, 1)),
    byTable("inc_10_100ms_by10", kInc10_100msBy10Texts, 9),
    switchingOffAt(0, byTable("regenFdback", kRegenFdbackTexts, 99)),
    switchingOffAt(99, byTable("regenFdbackNeg", kRegenFdbackNegTexts, 198)),
    byTable("mixPan_barGraph", kMixPanBarGraphTexts, 26),
    byTable("audibleHzRange", kAudibleHzRangeTexts, 29),
    byTable("LFOSpeed", kLFOSpeedTexts, 244),
    byTable("LFODepth", kLFODepthTexts, 160),
    byTable("floatDelay", kFloatDelayTexts, 100, "ms"),
    byTable("LFOWvform", kLFOWvformTexts, 3),

    // The harmony interval may select all 17 columns: the two 17-interval
    // scales use them all, the shorter ones show empty texts there.
    byTiedTable("distGain_tiedType", 5, kDistGainTiedTypeRows, 31, kDistGainTiedTypeTexts),
    byTiedTable("pchIntrvl_tiedScale", 13, kPchIntrvlTiedScaleRows, 16, kPchIntrvlTiedScaleTexts),
    byTiedTable("rvrbRT_tiedSize", 9, kRvrbRTTiedSizeRows, 29, kRvrbRTTiedSizeTexts),

    //     name                stepBy    min midiMax unit    max midiMin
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
// scan, run when the program is built: the catalog's definitions keep what it
// finds, so rendering looks no name up.
constexpr const ValueType* valueTypeByName(std::string_view name) {
  for (const ValueType& t : kValueTypes)
    if (t.name == name) return &t;
  return nullptr;
}

}  // namespace tev
