// The value-text tables: sizes, the texts where a rule changes its step, and
// the generated decimal tables against an independent printf rendering.
#include "value_tables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace tev {
namespace {

struct Sized {
  const char* name;
  const TextTable& table;
  int count;
};

const Sized kTables[] = {
    {"bypassable", _bypassable_, 2},
    {"compRatio", _compRatio_, 8},
    {"compThresh", _compThresh_, 4},
    {"compLevel", _compLevel_, 3},
    {"distType", _distType_, 6},
    {"distGain", _distGain_, 32},
    {"mvolDB", _mvolDB_, 32},
    {"loop", _loop_, 3},
    {"eqLevel", _eqLevel_, 13},
    {"eqQ", _eqQ_, 10},
    {"cabType", _cabType_, 10},
    {"ngtThresh", _ngtThresh_, 80},
    {"ngtHyster", _ngtHyster_, 13},
    {"ngtAttackReleas", _ngtAttackReleas_, 93},
    {"ngtAttn", _ngtAttn_, 52},
    {"trmDepth", _trmDepth_, 52},
    {"dlyHold", _dlyHold_, 2},
    {"smplTrig", _smplTrig_, 1},
    {"smplMode", _smplMode_, 2},
    {"smplTrg", _smplTrg_, 3},
    {"smplLoop", _smplLoop_, 2},
    {"pchPitch", _pchPitch_, 49},
    {"pchTrack", _pchTrack_, 10},
    {"pchYodlexFunction", _pchYodlexFunction_, 16},
    {"pchYodlexFunc2", _pchYodlexFunc2_, 15},
    {"pchKey", _pchKey_, 12},
    {"pchScale", _pchScale_, 14},
    {"rvrbSpread", _rvrbSpread_, 18},
    {"rvrbSpread1", _rvrbSpread1_, 10},
    {"rvrbSpread2", _rvrbSpread2_, 10},
    {"rvrbSpread3", _rvrbSpread3_, 10},
    {"rvrbDecay", _rvrbDecay_, 12},
    {"rvrbGatedDecay", _rvrbGatedDecay_, 21},
    {"rvrbGatedShape", _rvrbGatedShape_, 3},
    {"rvrbRamp", _rvrbRamp_, 3},
    {"rvrbDiffsn", _rvrbDiffsn_, 10},
    {"rvrbQ", _rvrbQ_, 10},
    {"choDelay", _choDelay_, 241},
    {"otherPhase", _otherPhase_, 2},
    {"duckerHldTm", _duckerHldTm_, 150},
    {"duckerAttackReleas", _duckerAttackReleas_, 231},
    {"tuneReference", _tuneReference_, 32},
    {"moduleBoolean", _moduleBoolean_, 2},
    {"inc_10_100ms_by10", _inc_10_100ms_by10_, 10},
    {"regenFdback", _regenFdback_, 100},
    {"regenFdbackNeg", _regenFdbackNeg_, 199},
    {"mixPan_barGraph", _mixPan_barGraph_, 27},
    {"audibleHzRange", _audibleHzRange_, 30},
    {"LFOSpeed", _LFOSpeed_, 245},
    {"LFODepth", _LFODepth_, 161},
    {"floatDelay", _floatDelay_, 101},
    {"LFOWvform", _LFOWvform_, 4},
};

TEST(ValueTables, EntryCounts) {
  EXPECT_EQ(std::size(kTables), 52u);
  for (const Sized& t : kTables) {
    EXPECT_EQ(t.table.count, t.count) << t.name;
    // Only the interval rows hold empty texts; a hole here is a lost entry.
    for (int i = 0; i < t.table.count; ++i) EXPECT_STRNE(t.table[i], "") << t.name << " " << i;
  }
}

TEST(ValueTables, TextsWhereTheRulesChangeStep) {
  struct Case {
    const TextTable& table;
    int index;
    const char* text;
  } cases[] = {
      // the listing reads these to tell a module that is switched off
      {_bypassable_, 0, "Bypass"},
      {_moduleBoolean_, 0, "Off"},
      {_mvolDB_, 15, "-1dB"},
      {_mvolDB_, 16, "0"},
      {_mvolDB_, 17, "+1dB"},
      {_audibleHzRange_, 25, "8000Hz"},
      {_audibleHzRange_, 26, "10000"},
      {_tuneReference_, 3, "G3: 196.00 Hz"},
      {_tuneReference_, 27, "440 Hz"},
      {_tuneReference_, 31, "1000 Hz"},
      {_ngtThresh_, 0, "-100"},
      {_ngtThresh_, 70, "-30"},
      {_ngtThresh_, 71, "-27"},
      {_ngtThresh_, 79, "-3"},
      {_ngtAttackReleas_, 20, "20"},
      {_ngtAttackReleas_, 21, "25"},
      {_ngtAttackReleas_, 56, "200"},
      {_ngtAttackReleas_, 57, "250"},
      {_ngtAttackReleas_, 92, "2000"},
      {_ngtAttn_, 30, "30"},
      {_ngtAttn_, 31, "33"},
      {_ngtAttn_, 50, "90"},
      {_ngtAttn_, 51, "100"},
      {_trmDepth_, 51, "100"},
      {_pchPitch_, 0, "-24"},
      {_pchPitch_, 23, "-1"},
      {_pchPitch_, 24, "0Tones"},
      {_pchPitch_, 33, "9Tones"},
      {_pchPitch_, 34, "10"},
      {_pchPitch_, 40, "16"},
      {_pchPitch_, 48, "24"},
      {_choDelay_, 240, "60.00"},
      {_duckerHldTm_, 100, "0.100"},
      {_duckerHldTm_, 101, "0.200"},
      {_duckerHldTm_, 149, "5.000"},
      {_duckerAttackReleas_, 100, "1.00"},
      {_duckerAttackReleas_, 101, "1.10"},
      {_duckerAttackReleas_, 230, "14.00"},
      {_regenFdback_, 0, "Off"},
      {_regenFdback_, 1, "1 %"},
      {_regenFdback_, 99, "99 %"},
      {_regenFdbackNeg_, 0, "-99 %"},
      {_regenFdbackNeg_, 98, "-1 %"},
      {_regenFdbackNeg_, 99, "Off"},
      {_regenFdbackNeg_, 100, "1 %"},
      {_regenFdbackNeg_, 198, "99 %"},
      {_LFOSpeed_, 0, "0.06Hz"},
      {_LFOSpeed_, 94, "1.00Hz"},
      {_LFOSpeed_, 95, "1.10Hz"},
      {_LFOSpeed_, 183, "9.90Hz"},
      {_LFOSpeed_, 184, "10.00"},
      {_LFOSpeed_, 244, "16.00"},
      {_LFODepth_, 160, "40.00"},
      {_floatDelay_, 0, "0.0"},
      {_floatDelay_, 100, "10.0"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.table[c.index], c.text) << c.text;
}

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
    std::function<std::string(int)> text;
  } rules[] = {
      {"choDelay", _choDelay_, [](int i) { return fixed("%.2f", i * 0.25); }},
      {"LFODepth", _LFODepth_, [](int i) { return fixed("%.2f", i * 0.25); }},
      {"floatDelay", _floatDelay_, [](int i) { return fixed("%.1f", i * 0.1); }},
      {"duckerHldTm", _duckerHldTm_,
       [](int i) { return fixed("%.3f", i <= 100 ? i * 0.001 : 0.2 + (i - 101) * 0.1); }},
      {"duckerAttackReleas", _duckerAttackReleas_,
       [](int i) { return fixed("%.2f", i <= 100 ? i * 0.01 : 1.1 + (i - 101) * 0.1); }},
      {"LFOSpeed", _LFOSpeed_,
       [](int i) {
         if (i <= 94) return fixed("%.2fHz", 0.06 + i * 0.01);
         if (i <= 183) return fixed("%.2fHz", 1.1 + (i - 95) * 0.1);
         return fixed("%.2f", 10.0 + (i - 184) * 0.1);
       }},
  };
  for (const Rule& r : rules)
    for (int i = 0; i < r.table.count; ++i) EXPECT_EQ(r.table[i], r.text(i)) << r.name << " " << i;
}

TEST(TiedTables, IdArraysAndShapes) {
  const int16_t distIds[] = {0, 0, 1, 1, 1, 1};
  const int16_t scaleIds[] = {0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(_distGain_tiedType_id[i], distIds[i]);
  for (int i = 0; i < 14; ++i) EXPECT_EQ(_pchIntrvl_tiedScale_id[i], scaleIds[i]);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(_rvrbRT_tiedSize_id[i], i);

  struct Shape {
    const TextGrid& grid;
    int rows, cols;
  } shapes[] = {{_distGain_tiedType_, 2, 32}, {_pchIntrvl_tiedScale_, 8, 17},
                {_rvrbRT_tiedSize_, 10, 30}};
  for (const Shape& s : shapes) {
    EXPECT_EQ(s.grid.rows, s.rows);
    EXPECT_EQ(s.grid.cols, s.cols);
    EXPECT_EQ(s.grid.cells.count, s.rows * s.cols);
  }
}

TEST(TiedTables, DistortionGainRows) {
  for (int c = 0; c < 32; ++c) {
    EXPECT_STREQ(_distGain_tiedType_.at(0, c), _distGain_[c]);
    // The listing tells a second gain stage by a non-empty text.
    EXPECT_STREQ(_distGain_tiedType_.at(1, c), "");
  }
}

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
    EXPECT_STREQ(_pchIntrvl_tiedScale_.at(c.row, c.col), c.text) << c.row << "," << c.col;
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
    EXPECT_STREQ(_rvrbRT_tiedSize_.at(c.row, c.col), c.text) << c.row << "," << c.col;

  // Base times worked in floating point, as the device's manual lists them.
  auto base = [](int c) {
    if (c <= 9) return 0.01 * (c + 1);
    if (c <= 14) return 0.12 + 0.02 * (c - 10);
    if (c <= 20) return 0.25 + 0.05 * (c - 15);
    if (c <= 25) return 0.60 + 0.10 * (c - 21);
    return 1.25 + 0.25 * (c - 26);
  };
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 30; ++c) {
      const bool unitless = c == 29 && r >= 4;
      EXPECT_EQ(_rvrbRT_tiedSize_.at(r, c), fixed(unitless ? "%.2f" : "%.2f S", (r + 1) * base(c)))
          << r << "," << c;
    }
}

}  // namespace
}  // namespace tev
