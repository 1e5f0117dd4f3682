// The value-text tables: sizes, the texts where a rule changes its step, and
// the generated decimal tables against an independent printf rendering.
#include "value_tables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace tev {
namespace {

// Sized pairs a table with the entry count it must have and a name that is streamed into failure
// messages; the table is held by reference, so each check reads the global table itself.
struct Sized {
  const char* name;
  const TextTable& table;
  int count;
};

// One row per table type; EntryCounts pins the length at 52, so adding or dropping a row here also
// means changing that number.
const Sized kTables[] = {
    {"bypassable", kBypassableTexts, 2},
    {"compRatio", kCompRatioTexts, 8},
    {"compThresh", kCompThreshTexts, 4},
    {"compLevel", kCompLevelTexts, 3},
    {"distType", kDistTypeTexts, 6},
    {"distGain", kDistGainTexts, 32},
    {"mvolDB", kMvolDBTexts, 32},
    {"loop", kLoopTexts, 3},
    {"eqLevel", kEqLevelTexts, 13},
    {"eqQ", kEqQTexts, 10},
    {"cabType", kCabTypeTexts, 10},
    {"ngtThresh", kNgtThreshTexts, 80},
    {"ngtHyster", kNgtHysterTexts, 13},
    {"ngtAttackReleas", kNgtAttackReleasTexts, 93},
    {"ngtAttn", kNgtAttnTexts, 52},
    {"trmDepth", kTrmDepthTexts, 52},
    {"dlyHold", kDlyHoldTexts, 2},
    {"smplTrig", kSmplTrigTexts, 1},
    {"smplMode", kSmplModeTexts, 2},
    {"smplTrg", kSmplTrgTexts, 3},
    {"smplLoop", kSmplLoopTexts, 2},
    {"pchPitch", kPchPitchTexts, 49},
    {"pchTrack", kPchTrackTexts, 10},
    {"pchYodlexFunction", kPchYodlexFunctionTexts, 16},
    {"pchYodlexFunc2", kPchYodlexFunc2Texts, 15},
    {"pchKey", kPchKeyTexts, 12},
    {"pchScale", kPchScaleTexts, 14},
    {"rvrbSpread", kRvrbSpreadTexts, 18},
    {"rvrbSpread1", kRvrbSpread1Texts, 10},
    {"rvrbSpread2", kRvrbSpread2Texts, 10},
    {"rvrbSpread3", kRvrbSpread3Texts, 10},
    {"rvrbDecay", kRvrbDecayTexts, 12},
    {"rvrbGatedDecay", kRvrbGatedDecayTexts, 21},
    {"rvrbGatedShape", kRvrbGatedShapeTexts, 3},
    {"rvrbRamp", kRvrbRampTexts, 3},
    {"rvrbDiffsn", kRvrbDiffsnTexts, 10},
    {"rvrbQ", kRvrbQTexts, 10},
    {"choDelay", kChoDelayTexts, 241},
    {"otherPhase", kOtherPhaseTexts, 2},
    {"duckerHldTm", kDuckerHldTmTexts, 150},
    {"duckerAttackReleas", kDuckerAttackReleasTexts, 231},
    {"tuneReference", kTuneReferenceTexts, 32},
    {"moduleBoolean", kModuleBooleanTexts, 2},
    {"inc_10_100ms_by10", kInc10_100msBy10Texts, 10},
    {"regenFdback", kRegenFdbackTexts, 100},
    {"regenFdbackNeg", kRegenFdbackNegTexts, 199},
    {"mixPan_barGraph", kMixPanBarGraphTexts, 27},
    {"audibleHzRange", kAudibleHzRangeTexts, 30},
    {"LFOSpeed", kLFOSpeedTexts, 245},
    {"LFODepth", kLFODepthTexts, 161},
    {"floatDelay", kFloatDelayTexts, 101},
    {"LFOWvform", kLFOWvformTexts, 4},
};

TEST(ValueTables, EntryCounts) {
  // Pinning the array length catches a table silently left out of, or added to, the list above.
  EXPECT_EQ(std::size(kTables), 52u);
  for (const Sized& t : kTables) {
    // The name is streamed so a failing count or empty slot says which table it belongs to, e.g.
    // "ngtThresh 71".
    EXPECT_EQ(t.table.count, t.count) << t.name;
    // Only the interval rows hold empty texts; a hole here is a lost entry.
    for (int i = 0; i < t.table.count; ++i) EXPECT_STRNE(t.table[i], "") << t.name << " " << i;
  }
}

// Each case sits on one side of a step change, e.g. ngtThresh runs -100 to -30 in steps of 1 over
// indices 0 to 70, then -27 to -3 in steps of 3 over indices 71 to 79.
TEST(ValueTables, TextsWhereTheRulesChangeStep) {
  struct Case {
    const TextTable& table;
    int index;
    const char* text;
  } cases[] = {
      // the listing reads these to tell a module that is switched off
      {kBypassableTexts, 0, "Bypass"},
      {kModuleBooleanTexts, 0, "Off"},
      {kMvolDBTexts, 15, "-1dB"},
      {kMvolDBTexts, 16, "0"},
      {kMvolDBTexts, 17, "+1dB"},
      {kAudibleHzRangeTexts, 25, "8000Hz"},
      {kAudibleHzRangeTexts, 26, "10000"},
      {kTuneReferenceTexts, 3, "G3: 196.00 Hz"},
      {kTuneReferenceTexts, 27, "440 Hz"},
      {kTuneReferenceTexts, 31, "1000 Hz"},
      {kNgtThreshTexts, 0, "-100"},
      {kNgtThreshTexts, 70, "-30"},
      {kNgtThreshTexts, 71, "-27"},
      {kNgtThreshTexts, 79, "-3"},
      {kNgtAttackReleasTexts, 20, "20"},
      {kNgtAttackReleasTexts, 21, "25"},
      {kNgtAttackReleasTexts, 56, "200"},
      {kNgtAttackReleasTexts, 57, "250"},
      {kNgtAttackReleasTexts, 92, "2000"},
      {kNgtAttnTexts, 30, "30"},
      {kNgtAttnTexts, 31, "33"},
      {kNgtAttnTexts, 50, "90"},
      {kNgtAttnTexts, 51, "100"},
      {kTrmDepthTexts, 51, "100"},
      {kPchPitchTexts, 0, "-24"},
      {kPchPitchTexts, 23, "-1"},
      {kPchPitchTexts, 24, "0Tones"},
      {kPchPitchTexts, 33, "9Tones"},
      {kPchPitchTexts, 34, "10"},
      {kPchPitchTexts, 40, "16"},
      {kPchPitchTexts, 48, "24"},
      {kChoDelayTexts, 240, "60.00"},
      {kDuckerHldTmTexts, 100, "0.100"},
      {kDuckerHldTmTexts, 101, "0.200"},
      {kDuckerHldTmTexts, 149, "5.000"},
      {kDuckerAttackReleasTexts, 100, "1.00"},
      {kDuckerAttackReleasTexts, 101, "1.10"},
      {kDuckerAttackReleasTexts, 230, "14.00"},
      {kRegenFdbackTexts, 0, "Off"},
      {kRegenFdbackTexts, 1, "1 %"},
      {kRegenFdbackTexts, 99, "99 %"},
      {kRegenFdbackNegTexts, 0, "-99 %"},
      {kRegenFdbackNegTexts, 98, "-1 %"},
      {kRegenFdbackNegTexts, 99, "Off"},
      {kRegenFdbackNegTexts, 100, "1 %"},
      {kRegenFdbackNegTexts, 198, "99 %"},
      {kLFOSpeedTexts, 0, "0.06Hz"},
      {kLFOSpeedTexts, 94, "1.00Hz"},
      {kLFOSpeedTexts, 95, "1.10Hz"},
      {kLFOSpeedTexts, 183, "9.90Hz"},
      {kLFOSpeedTexts, 184, "10.00"},
      {kLFOSpeedTexts, 244, "16.00"},
      {kLFODepthTexts, 160, "40.00"},
      {kFloatDelayTexts, 0, "0.0"},
      {kFloatDelayTexts, 100, "10.0"},
  };
  // Only the expected text is streamed, which is enough to find the failing case in the list
  // above.
  for (const Case& c : cases) EXPECT_STREQ(c.table[c.index], c.text) << c.text;
}

// Renders one double through a printf format into a 32-byte buffer; snprintf cuts longer output,
// which none of the formats used here come near.
std::string fixed(const char* fmt, double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

// Every entry of the decimal tables, from the device's step rules worked in
// floating point: the tables are built from integers, so the two must agree.
TEST(ValueTables, DecimalTablesFollowTheirRules) {
  struct Rule {
    const char* name;
    const TextTable& table;
    // Each lambda maps an index to the text that index must hold, e.g. choDelay 240 gives 240 ×
    // 0.25 = "60.00".
    std::function<std::string(int)> text;
  } rules[] = {
      {"choDelay", kChoDelayTexts, [](int i) { return fixed("%.2f", i * 0.25); }},
      {"LFODepth", kLFODepthTexts, [](int i) { return fixed("%.2f", i * 0.25); }},
      {"floatDelay", kFloatDelayTexts, [](int i) { return fixed("%.1f", i * 0.1); }},
      {"duckerHldTm", kDuckerHldTmTexts,
       [](int i) { return fixed("%.3f", i <= 100 ? i * 0.001 : 0.2 + (i - 101) * 0.1); }},
      {"duckerAttackReleas", kDuckerAttackReleasTexts,
       [](int i) { return fixed("%.2f", i <= 100 ? i * 0.01 : 1.1 + (i - 101) * 0.1); }},
      {"LFOSpeed", kLFOSpeedTexts,
       [](int i) {
         // Indices 0 to 94 step by 0.01 from 0.06, so index 94 gives 0.06 + 0.94 = "1.00Hz".
         if (i <= 94) return fixed("%.2fHz", 0.06 + i * 0.01);
         // Index 95 restarts at 1.10 in steps of 0.1, so index 183 gives 1.1 + 88 × 0.1 =
         // "9.90Hz".
         if (i <= 183) return fixed("%.2fHz", 1.1 + (i - 95) * 0.1);
         // From index 184 the unit is dropped: 10.00 up to index 244, which gives 10.0 + 60 × 0.1
         // = "16.00".
         return fixed("%.2f", 10.0 + (i - 184) * 0.1);
       }},
  };
  // Bounds come from each table's own count, so every entry is compared, not a sample.
  for (const Rule& r : rules)
    for (int i = 0; i < r.table.count; ++i) EXPECT_EQ(r.table[i], r.text(i)) << r.name << " " << i;
}

TEST(TiedTables, IdArraysAndShapes) {
  // Maps each tying value to its grid row: the six distortion types share two rows, the first two
  // on row 0 and the other four on row 1.
  const int16_t distIds[] = {0, 0, 1, 1, 1, 1};
  // The fourteen scales: the first seven share row 0, and each later one has its own row, 1 to 7.
  const int16_t scaleIds[] = {0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(kDistGainTiedTypeRows[i], distIds[i]);
  for (int i = 0; i < 14; ++i) EXPECT_EQ(kPchIntrvlTiedScaleRows[i], scaleIds[i]);
  // Each of the ten reverb sizes has a row of its own, so the row equals the tying value.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(kRvrbRTTiedSizeRows[i], i);

  struct Shape {
    const TextGrid& grid;
    int rows, cols;
  } shapes[] = {{kDistGainTiedTypeTexts, 2, 32}, {kPchIntrvlTiedScaleTexts, 8, 17},
                {kRvrbRTTiedSizeTexts, 10, 30}};
  for (const Shape& s : shapes) {
    EXPECT_EQ(s.grid.rows, s.rows);
    EXPECT_EQ(s.grid.cols, s.cols);
    // The grid must hold exactly rows × cols texts, e.g. 8 × 17 = 136 for the interval grid.
    EXPECT_EQ(s.grid.cells.count, s.rows * s.cols);
  }
}

TEST(TiedTables, DistortionGainRows) {
  for (int c = 0; c < 32; ++c) {
    // Row 0 repeats the plain gain table column for column.
    EXPECT_STREQ(kDistGainTiedTypeTexts.at(0, c), kDistGainTexts[c]);
    // The listing tells a second gain stage by a non-empty text.
    EXPECT_STREQ(kDistGainTiedTypeTexts.at(1, c), "");
  }
}

// The cases mark where each row's intervals end: row 0 reaches "+Oct" at column 14 and leaves 15
// and 16 empty, while rows 6 and 7 fill all 17 columns.
TEST(TiedTables, IntervalRows) {
  struct Case {
    int row, col;
    const char* text;
  } cases[] = {
      {0, 0, "NA"},     {0, 14, "+Oct"},  {0, 15, ""},       {0, 16, ""},
      {1, 10, "+#4th"}, {2, 10, "+Oct"},  {2, 11, ""},       {3, 14, ""},
      {4, 12, "+Oct"},  {5, 13, ""},      {6, 14, "+6th"},   {6, 15, "+7th"},
      {6, 16, "+Oct"},  {7, 15, "+b7th"}, {7, 16, "+Oct"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(kPchIntrvlTiedScaleTexts.at(c.row, c.col), c.text) << c.row << "," << c.col;
}

TEST(TiedTables, ReverbTimesScaleWithTheSize) {
  struct Case {
    int row, col;
    const char* text;
  } cases[] = {
      {0, 0, "0.01 S"},  {0, 9, "0.10 S"},   {0, 10, "0.12 S"},  {0, 14, "0.20 S"},
      {0, 15, "0.25 S"}, {0, 20, "0.50 S"},  {0, 21, "0.60 S"},  {0, 25, "1.00 S"},
      {0, 26, "1.25 S"}, {0, 29, "2.00 S"},  {3, 29, "8.00 S"},  {4, 29, "10.00"},
      {4, 25, "5.00 S"}, {5, 28, "10.50 S"}, {9, 26, "12.50 S"}, {9, 27, "15.00 S"},
      {9, 28, "17.50 S"}, {9, 29, "20.00"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(kRvrbRTTiedSizeTexts.at(c.row, c.col), c.text) << c.row << "," << c.col;

  // Base times worked in floating point, as the device's manual lists them.
  auto base = [](int c) {
    // Columns 0 to 9 give 0.01 to 0.10; the later branches step by 0.02, 0.05, 0.10 and 0.25, so
    // column 10 gives 0.12, 15 gives 0.25, 21 gives 0.60, 26 gives 1.25 and 29 gives 2.00.
    if (c <= 9) return 0.01 * (c + 1);
    if (c <= 14) return 0.12 + 0.02 * (c - 10);
    if (c <= 20) return 0.25 + 0.05 * (c - 15);
    if (c <= 25) return 0.60 + 0.10 * (c - 21);
    return 1.25 + 0.25 * (c - 26);
  };
  // Row r scales the base time by r + 1, e.g. row 9, column 27: 10 × 1.50 = "15.00 S".
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 30; ++c) {
      // Only the last column of rows 4 and up drops " S": row 4 gives 5 × 2.00 = "10.00", while
      // row 3 gives "8.00 S".
      const bool unitless = c == 29 && r >= 4;
      // String equality holds only if each floating product rounds to the same two decimals as the
      // table built from integers.
      EXPECT_EQ(kRvrbRTTiedSizeTexts.at(r, c), fixed(unitless ? "%.2f" : "%.2f S", (r + 1) * base(c)))
          << r << "," << c;
    }
}

}  // namespace
}  // namespace tev
