// Rendering raw parameter values into the device's display texts: each of
// the four rules, clamping, tied rows, controller bounds and the messages.
#include "render.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "catalog.h"
#include "dump_builder.h"

namespace tev {
namespace {

// A run of MIDI words as a dump; word i lies at byte position 2 * i.
struct Words {
  explicit Words(std::vector<int> values) {
    for (int v : values) tevtest::pushWord(bytes, v);
  }
  Bytes view() const { return Bytes(bytes.data(), bytes.size()); }
  tevtest::ByteVec bytes;
};

LLparam param(const std::string& type, int tiedInfo = 0, long sysexData = 0,
              const std::string& title = "Ratio") {
  // A parameter's texts point into its definition, which must outlive it.
  static std::deque<std::string> definitions;
  definitions.push_back(title + "," + type + ",1," + std::to_string(tiedInfo) + ",1");
  LLparam p;
  p.info = parseParamInfo(definitions.back());
  p.sysexData = sysexData;
  return p;
}

struct Rendered {
  std::string text;
  std::string out;
};

// The parameter's own value, the word at `at`.
Rendered own(const std::string& type, const std::vector<int>& words, int at = 0,
             int tiedInfo = 0) {
  Words w(words);
  Sink out;
  LLparam p = param(type, tiedInfo, 2L * at);
  Rendered r;
  r.text = getTEVoutput(out, w.view(), 0, p, p.sysexData);
  r.out = out.text();
  return r;
}

TEST(GetTEVoutput, EachRule) {
  struct Case {
    const char* type;
    std::vector<int> words;
    int at;
    const char* text;
  } cases[] = {
      {"compRatio", {3}, 0, "4:1"},
      {"compRatio", {7}, 0, "Inf:1"},
      {"compRatio", {200}, 0, "Inf:1"},  // beyond the table: its last text
      {"smplTrig", {9}, 0, "+Trig"},
      {"eqLevel", {0}, 0, "-12dB"},
      {"eqLevel", {12}, 0, "+12dB"},
      {"ngtThresh", {0}, 0, "-100dB"},
      {"ngtThresh", {70}, 0, "-30dB"},
      {"ngtThresh", {71}, 0, "-27dB"},
      {"ngtAttackReleas", {92}, 0, "2000ms"},
      {"floatDelay", {5}, 0, "0.5ms"},
      {"rvrbGatedDecay", {20}, 0, "1000ms"},
      {"GEQLevel", {0}, 0, "-15dB"},
      {"GEQLevel", {15}, 0, "0dB"},
      {"GEQLevel", {30}, 0, "15dB"},
      {"GEQLevel", {31}, 0, "15dB"},  // beyond midiMax: the number for it
      {"wetDry", {50}, 0, "50:W"},
      {"inc_1_10", {0}, 0, "1"},
      {"inc_1_10", {9}, 0, "10"},
      {"inc_1_10", {40}, 0, "10"},
      {"ngtHldTim", {25}, 0, "50ms"},
      {"ngtHldTim", {255}, 0, "510ms"},
      {"pchCents", {0}, 0, "-100"},
      {"pchCents", {100}, 0, "0"},
      {"pchCents", {255}, 0, "100"},
      {"dlyDelay", {5, 0}, 0, "0.500"},
      {"dlyDelay", {12, 34}, 0, "1.234"},
      {"dlyDelay", {255, 255}, 0, "25.755"},
      {"compRatio", {0, 0, 3}, 2, "4:1"},  // read at the parameter's own position
      {"compRatio", {3}, 5, "1.5:1"},      // beyond the data: raw 0
      {"dlyDelay", {7}, 0, "0.700"},       // second word beyond the data: 0
  };
  for (const Case& c : cases) {
    Rendered r = own(c.type, c.words, c.at);
    EXPECT_EQ(r.text, c.text) << c.type << " " << c.words[0];
    EXPECT_EQ(r.out, "") << c.type;
  }
}

// All 52 table types: bound to their table and unit, clamped at its end.
TEST(GetTEVoutput, TableTypesShowTheirTables) {
  struct Case {
    const char* type;
    const TextTable& table;
    const char* unit;
  } cases[] = {
      {"bypassable", kBypassableTexts, ""},
      {"compRatio", kCompRatioTexts, ""},
      {"compThresh", kCompThreshTexts, ""},
      {"compLevel", kCompLevelTexts, ""},
      {"distType", kDistTypeTexts, ""},
      {"distGain", kDistGainTexts, ""},
      {"mvolDB", kMvolDBTexts, ""},
      {"loop", kLoopTexts, ""},
      {"eqLevel", kEqLevelTexts, "dB"},
      {"eqQ", kEqQTexts, ""},
      {"cabType", kCabTypeTexts, ""},
      {"ngtThresh", kNgtThreshTexts, "dB"},
      {"ngtHyster", kNgtHysterTexts, ""},
      {"ngtAttackReleas", kNgtAttackReleasTexts, "ms"},
      {"ngtAttn", kNgtAttnTexts, "dB"},
      {"trmDepth", kTrmDepthTexts, ""},
      {"dlyHold", kDlyHoldTexts, ""},
      {"smplTrig", kSmplTrigTexts, ""},
      {"smplMode", kSmplModeTexts, ""},
      {"smplTrg", kSmplTrgTexts, ""},
      {"smplLoop", kSmplLoopTexts, ""},
      {"pchPitch", kPchPitchTexts, ""},
      {"pchTrack", kPchTrackTexts, ""},
      {"pchYodlexFunction", kPchYodlexFunctionTexts, ""},
      {"pchYodlexFunc2", kPchYodlexFunc2Texts, ""},
      {"pchKey", kPchKeyTexts, ""},
      {"pchScale", kPchScaleTexts, ""},
      {"rvrbSpread", kRvrbSpreadTexts, ""},
      {"rvrbSpread1", kRvrbSpread1Texts, ""},
      {"rvrbSpread2", kRvrbSpread2Texts, ""},
      {"rvrbSpread3", kRvrbSpread3Texts, ""},
      {"rvrbDecay", kRvrbDecayTexts, ""},
      {"rvrbGatedDecay", kRvrbGatedDecayTexts, "ms"},
      {"rvrbGatedShape", kRvrbGatedShapeTexts, ""},
      {"rvrbRamp", kRvrbRampTexts, ""},
      {"rvrbDiffsn", kRvrbDiffsnTexts, ""},
      {"rvrbQ", kRvrbQTexts, ""},
      {"choDelay", kChoDelayTexts, ""},
      {"otherPhase", kOtherPhaseTexts, ""},
      {"duckerHldTm", kDuckerHldTmTexts, ""},
      {"duckerAttackReleas", kDuckerAttackReleasTexts, ""},
      {"tuneReference", kTuneReferenceTexts, ""},
      {"moduleBoolean", kModuleBooleanTexts, ""},
      {"inc_10_100ms_by10", kInc10_100msBy10Texts, ""},
      {"regenFdback", kRegenFdbackTexts, ""},
      {"regenFdbackNeg", kRegenFdbackNegTexts, ""},
      {"mixPan_barGraph", kMixPanBarGraphTexts, ""},
      {"audibleHzRange", kAudibleHzRangeTexts, ""},
      {"LFOSpeed", kLFOSpeedTexts, ""},
      {"LFODepth", kLFODepthTexts, ""},
      {"floatDelay", kFloatDelayTexts, "ms"},
      {"LFOWvform", kLFOWvformTexts, ""},
  };
  for (const Case& c : cases) {
    const int last = c.table.count - 1;
    for (int raw : {0, last / 2, last, last + 1, 255}) {
      const int shown = raw > last ? last : raw;
      EXPECT_EQ(own(c.type, {raw}).text, std::string(c.table[shown]) + c.unit)
          << c.type << " raw " << raw;
    }
  }
}

TEST(GetTEVoutput, LinearTypes) {
  struct Case {
    const char* type;
    const char* raw0;
    const char* raw1;
    const char* raw255;
  } cases[] = {
      {"wetDry", "0:W", "1:W", "100:W"},
      {"GEQLevel", "-15dB", "-14dB", "15dB"},
      {"eqGain", "-15dB", "-14dB", "15dB"},
      {"ngtHldTim", "0ms", "2ms", "510ms"},
      {"pchCents", "-100", "-99", "100"},
      {"rvrbAccDly", "-50ms", "-49ms", "50ms"},
      {"rvrbeqGain", "-15dB", "-14dB", "15dB"},
      {"duckerThresh", "-100dB", "-99dB", "0dB"},
      {"duckerAttn", "-100dB", "-99dB", "0dB"},
      {"inc_0_100", "0", "1", "100"},
      {"inc_0_100ms", "0ms", "1ms", "100ms"},
      {"inc_0_100_barGraph", "0", "1", "100"},
      {"inc_1_10", "1", "2", "10"},
      {"inc_1_16", "1", "2", "16"},
      {"inc_1_32", "1", "2", "32"},
      {"inc_1_100", "1", "2", "100"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(own(c.type, {0}).text, c.raw0) << c.type;
    EXPECT_EQ(own(c.type, {1}).text, c.raw1) << c.type;
    EXPECT_EQ(own(c.type, {255}).text, c.raw255) << c.type;
  }
}

// The parameter's own value counts tenths and milliseconds; a controller
// bound is one 16-bit millisecond count, low byte first.
TEST(GetTEVoutput, TwoWordTimes) {
  Words w({12, 34, 136, 19, 255, 255});
  const Bytes dump = w.view();
  for (const char* type :
       {"dlyDelay", "dly1Delay", "dly2Delay", "dly5Delay", "smplStart_tiedStop",
        "smplStop1_0_tiedStart", "smplStop2_5_tiedStart", "smplStop5_0_tiedStart",
        "pchDelayFloat"}) {
    Sink out;
    LLparam p = param(type, -1);  // a tie is ignored here
    EXPECT_EQ(getTEVoutput(out, dump, 0, p, 0), "1.234") << type;
    EXPECT_EQ(getTEVoutput(out, dump, 1, p, 4), "5.000") << type;
    EXPECT_EQ(getTEVoutput(out, dump, 1, p, 8), "65.535") << type;
    EXPECT_EQ(getTEVoutput(out, dump, 1, p, 0), "8.716") << type;  // 34 * 256 + 12
    EXPECT_EQ(out.text(), "");
  }
}

// Single precision is enough: every value of either layout prints exactly.
TEST(DoubleWord, EveryValuePrintsItsExactDecimal) {
  Words w({0, 0});
  for (int hi = 0; hi < 256; ++hi)
    for (int lo = 0; lo < 256; ++lo) {
      w.bytes = {};
      tevtest::pushWord(w.bytes, hi);
      tevtest::pushWord(w.bytes, lo);
      char expected[16];
      const int ms = hi * 100 + lo;
      std::snprintf(expected, sizeof expected, "%d.%03d", ms / 1000, ms % 1000);
      ASSERT_EQ(doubleWord(0, w.view(), 0, 0, 0, ""), expected) << hi << " " << lo;
      const int count = lo * 256 + hi;
      std::snprintf(expected, sizeof expected, "%d.%03d", count / 1000, count % 1000);
      ASSERT_EQ(doubleWord(1, w.view(), 0, 0, 0, ""), expected) << hi << " " << lo;
    }
}

TEST(GetTEVoutput, TiedRows) {
  struct Case {
    const char* type;
    int tiedInfo;
    std::vector<int> words;  // the tying word comes first, the own value last
    const char* text;
    const char* message;
  } cases[] = {
      {"distGain_tiedType", -3, {0, 0, 0, 4}, "2.0", ""},
      {"distGain_tiedType", -3, {1, 0, 0, 31}, "11.0", ""},
      {"distGain_tiedType", -3, {3, 0, 0, 4}, "", ""},
      {"distGain_tiedType", -3, {9, 0, 0, 4}, "",
       "# Data error in parameter Ratio?? tid(9->5) vid(4,4) [-3]@[00000000]\n"},
      {"distGain_tiedType", -3, {0, 0, 0, 32}, "11.0",
       "# Data error in parameter Ratio?? tid(0->0) vid(32,31) [-3]@[00000000]\n"},
      {"pchIntrvl_tiedScale", -1, {7, 10}, "+#4th", ""},
      {"pchIntrvl_tiedScale", -1, {9, 12}, "", ""},
      {"pchIntrvl_tiedScale", -1, {0, 14}, "+Oct", ""},
      // columns 15 and 16: the two 17-interval scales use them, the others
      // show their empty texts
      {"pchIntrvl_tiedScale", -1, {0, 15}, "", ""},
      {"pchIntrvl_tiedScale", -1, {8, 16}, "", ""},
      {"pchIntrvl_tiedScale", -1, {12, 15}, "+7th", ""},
      {"pchIntrvl_tiedScale", -1, {12, 16}, "+Oct", ""},
      {"pchIntrvl_tiedScale", -1, {13, 15}, "+b7th", ""},
      {"pchIntrvl_tiedScale", -1, {12, 17}, "+Oct",
       "# Data error in parameter Ratio?? tid(12->12) vid(17,16) [-1]@[00000000]\n"},
      {"pchIntrvl_tiedScale", -1, {200, 255}, "+Oct",
       "# Data error in parameter Ratio?? tid(200->13) vid(255,16) [-1]@[00000000]\n"},
      {"rvrbRT_tiedSize", -1, {4, 25}, "5.00 S", ""},
      {"rvrbRT_tiedSize", -1, {4, 29}, "10.00", ""},
      {"rvrbRT_tiedSize", -2, {9, 0, 28}, "17.50 S", ""},
      {"rvrbRT_tiedSize", -1, {10, 0}, "0.10 S",
       "# Data error in parameter Ratio?? tid(10->9) vid(0,0) [-1]@[00000000]\n"},
  };
  for (const Case& c : cases) {
    const int at = static_cast<int>(c.words.size()) - 1;
    Rendered r = own(c.type, c.words, at, c.tiedInfo);
    EXPECT_EQ(r.text, c.text) << c.type << " " << c.words[0] << " " << c.words[at];
    EXPECT_EQ(r.out, c.message) << c.type;
  }
}

// The data error line names the tying word by its byte offset in the dump;
// one that would lie before the dump shows as a 32-bit two's complement.
TEST(GetTEVoutput, DataErrorLineLocatesTheTyingWord) {
  Words w({0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 4});
  Sink out;
  LLparam gain2 = param("distGain_tiedType", -3, 22, "Gain2");
  EXPECT_EQ(getTEVoutput(out, w.view(), 0, gain2, 22), "");
  EXPECT_EQ(out.text(), "# Data error in parameter Gain2?? tid(9->5) vid(4,4) [-3]@[00000010]\n");

  out.clear();
  LLparam early = param("distGain_tiedType", -3, 2, "Gain2");  // ties to position -4: raw 0
  EXPECT_EQ(getTEVoutput(out, w.view(), 0, early, 2), "0.6");
  EXPECT_EQ(out.text(), "");
  Words high({40, 40});
  EXPECT_EQ(getTEVoutput(out, high.view(), 0, early, 2), "11.0");
  EXPECT_EQ(out.text(),
            "# Data error in parameter Gain2?? tid(0->0) vid(40,31) [-3]@[fffffffc]\n");
}

// A controller bound of a tied type takes its column from the bound and its
// row from the tying value at the parameter's own place.
TEST(GetTEVoutput, ControllerBoundsOfTiedTypes) {
  // The scale "LydAug", the interval, then a controller entry's two bounds,
  // each preceded by a 0, which as a tying value would select another row.
  Words w({7, 3, 0, 0, 10, 0, 7, 0});
  Sink out;
  LLparam p = param("pchIntrvl_tiedScale", -1, 2);
  EXPECT_EQ(getTEVoutput(out, w.view(), 1, p, 8), "+#4th");
  EXPECT_EQ(getTEVoutput(out, w.view(), 1, p, 12), "-b2nd");
  EXPECT_EQ(getTEVoutput(out, w.view(), 0, p, 2), "-b6th");
  EXPECT_EQ(out.text(), "");
}

TEST(GetTEVoutput, UnsupportedTypes) {
  struct Case {
    const char* type;
    const char* message;
  } cases[] = {
      {"fooBar", "ERROR: Gain:fooBar not supported.\n"},
      {"CompRatio", "ERROR: Gain:CompRatio not supported.\n"},  // names compare exactly
      {"compRatio ", "ERROR: Gain:compRatio  not supported.\n"},
      {"", "ERROR: Gain: not supported.\n"},
  };
  Words w({3});
  for (const Case& c : cases) {
    Sink out;
    LLparam p = param(c.type, 0, 0, "Gain");
    EXPECT_EQ(getTEVoutput(out, w.view(), 0, p, 0), "ERROR") << c.type;
    EXPECT_EQ(out.text(), c.message);
  }
}

// No table text stands for a value outside the table's highest index: the
// rule shows the raw value instead of reading past the table.
TEST(IdText, RawValueMarker) {
  Words w({5, 200});
  EXPECT_EQ(idText(w.view(), 0, -1, kCompRatioTexts, "dB"), "@{5}");
  EXPECT_EQ(idText(w.view(), 2, 255, kCompRatioTexts, ""), "@{200}");
  EXPECT_EQ(idText(w.view(), 0, 7, kCompRatioTexts, "x"), "7:1x");

  // Likewise a column bound beyond the row width of a tied table.
  Words tied({35, 0});
  Sink out;
  LLparam p = param("distGain_tiedType", 1);
  EXPECT_EQ(idTextTied(out, tied.view(), p, 0, 5, kDistGainTiedTypeRows, 40, kDistGainTiedTypeTexts),
            "@");
  EXPECT_EQ(out.text(), "");
}

// Every value type of the catalog is known, and no rendering of a catalog
// parameter reports a data error from zero values.
TEST(GetTEVoutput, KnowsEveryCatalogType) {
  Words zeros({});
  int checked = 0;
  for (const qmx_module& m : mod_array) {
    std::string_view rest(m.Params);
    while (!rest.empty()) {
      const size_t bar = rest.find('|');
      LLparam p;
      p.info = parseParamInfo(rest.substr(0, bar));
      p.sysexData = 100;
      rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
      if (p.info.title.empty()) continue;
      Sink out;
      EXPECT_NE(getTEVoutput(out, zeros.view(), 0, p, 100), "ERROR") << p.info.type;
      EXPECT_EQ(out.text(), "") << m.ModuleName << " " << p.info.title;
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace tev
