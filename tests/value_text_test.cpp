// Value texts: raw parameter values into the device's display texts by each
// of the four rules, clamping, tied rows, controller bounds, what rendering
// reports, and the controller text.
#include "value_text.h"
#include "problem_messages.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "catalog.h"
#include "display_texts.h"
#include "dump_builder.h"
#include "test_support.h"

namespace tev {
namespace {

using tevtest::Words;

// A parameter of value type `type` whose own value lies at `valueAt`.  Its
// definition is parsed from an item and its value type resolved by name, as
// the catalog's are; an unknown name stays unresolved.
Parameter parameterOf(const std::string& type, int tieOffsetWords = 0, long valueAt = 0,
                      const std::string& title = "Ratio") {
  // A definition's texts point into its item; both must outlive the parameter.
  static std::deque<std::string> items;
  static std::deque<ParameterDefinition> definitions;
  items.push_back(title + "," + type + ",1," + std::to_string(tieOffsetWords) + ",1");
  definitions.push_back(parseParameterDefinition(items.back()));
  definitions.back().valueType = valueTypeByName(definitions.back().typeName);
  Parameter p;
  p.definition = &definitions.back();
  p.valueAt = valueAt;
  return p;
}

// The text appendValueText makes, and likewise appendControllerText.
std::string valueText(const Bytes& dump, const Parameter& p, long at, ValueRole role) {
  TextStore store;
  appendValueText(store, dump, p, at, role);
  return std::string(store.finish());
}
std::string controllerText(int source, std::string_view lower, std::string_view upper) {
  TextStore store;
  appendControllerText(store, source, lower, upper);
  return std::string(store.finish());
}

// The line the listing prints for what rendering the value at `at` reports,
// or "" when it reports nothing.
std::string reported(const Bytes& dump, const Parameter& p, long at) {
  const std::optional<Diagnostic> d = checkValue(dump, p, at, 0);
  if (!d) return "";
  Program program;
  program.parameters = {p};
  return renderDiagnostic(program, *d);
}

struct Rendered {
  std::string text;
  std::string reported;
};

// The parameter's own value, the word at `at`.
Rendered own(const std::string& type, const std::vector<int>& words, int at = 0,
             int tieOffsetWords = 0) {
  Words w(words);
  const Parameter p = parameterOf(type, tieOffsetWords, 2L * at);
  return {valueText(w.view(), p, p.valueAt, ValueRole::kOwnValue),
          reported(w.view(), p, p.valueAt)};
}

TEST(ValueText, EachRule) {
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
      {"compRatio", {0, 0, 3}, 2, "4:1"},  // read at the parameter's own offset
      {"compRatio", {3}, 5, "1.5:1"},      // beyond the data: raw 0
      {"dlyDelay", {7}, 0, "0.700"},       // second word beyond the data: 0
  };
  for (const Case& c : cases) {
    Rendered r = own(c.type, c.words, c.at);
    EXPECT_EQ(r.text, c.text) << c.type << " " << c.words[0];
    EXPECT_EQ(r.reported, "") << c.type;
  }
}

// All 52 table types: bound to their table and unit, clamped at its end.
TEST(ValueText, TableTypesShowTheirTables) {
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

TEST(ValueText, LinearTypes) {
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
TEST(ValueText, TwoWordTimes) {
  Words w({12, 34, 136, 19, 255, 255});
  const Bytes dump = w.view();
  for (const char* type :
       {"dlyDelay", "dly1Delay", "dly2Delay", "dly5Delay", "smplStart_tiedStop",
        "smplStop1_0_tiedStart", "smplStop2_5_tiedStart", "smplStop5_0_tiedStart",
        "pchDelayFloat"}) {
    const Parameter p = parameterOf(type, -1);  // a tie is ignored here
    EXPECT_EQ(valueText(dump, p, 0, ValueRole::kOwnValue), "1.234") << type;
    EXPECT_EQ(valueText(dump, p, 4, ValueRole::kControllerBound), "5.000") << type;
    EXPECT_EQ(valueText(dump, p, 8, ValueRole::kControllerBound), "65.535") << type;
    // 34 * 256 + 12
    EXPECT_EQ(valueText(dump, p, 0, ValueRole::kControllerBound), "8.716") << type;
    EXPECT_EQ(reported(dump, p, 0), "") << type;
  }
}

// Every value of either layout prints its exact decimal.
TEST(ValueText, EveryTimePrintsItsExactDecimal) {
  const Parameter p = parameterOf("dlyDelay");
  Words w({0, 0});
  for (int hi = 0; hi < 256; ++hi)
    for (int lo = 0; lo < 256; ++lo) {
      w.bytes = {};
      tevtest::pushWord(w.bytes, hi);
      tevtest::pushWord(w.bytes, lo);
      char expected[16];
      const int ms = hi * 100 + lo;
      std::snprintf(expected, sizeof expected, "%d.%03d", ms / 1000, ms % 1000);
      ASSERT_EQ(valueText(w.view(), p, 0, ValueRole::kOwnValue), expected) << hi << " " << lo;
      const int count = lo * 256 + hi;
      std::snprintf(expected, sizeof expected, "%d.%03d", count / 1000, count % 1000);
      ASSERT_EQ(valueText(w.view(), p, 0, ValueRole::kControllerBound), expected)
          << hi << " " << lo;
    }
}

TEST(ValueText, TiedRows) {
  struct Case {
    const char* type;
    int tieOffsetWords;
    std::vector<int> words;  // the tying word comes first, the own value last
    const char* text;
    const char* reported;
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
    Rendered r = own(c.type, c.words, at, c.tieOffsetWords);
    EXPECT_EQ(r.text, c.text) << c.type << " " << c.words[0] << " " << c.words[at];
    EXPECT_EQ(r.reported, c.reported) << c.type;
  }
}

// A clamped tied value is reported with the tying word's byte offset in the
// dump; one that would lie before the dump shows as a 32-bit two's
// complement in the line.
TEST(CheckValue, DataErrorLocatesTheTyingWord) {
  Words w({0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 4});
  const Parameter gain2 = parameterOf("distGain_tiedType", -3, 22, "Gain2");
  EXPECT_EQ(valueText(w.view(), gain2, 22, ValueRole::kOwnValue), "");
  const std::optional<Diagnostic> d = checkValue(w.view(), gain2, 22, 17);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->kind, DiagnosticKind::kTiedValueOutOfRange);
  EXPECT_EQ(d->at, 16);
  EXPECT_EQ(d->parameter, 17u);
  EXPECT_EQ(d->values, (std::array<long, 5>{9, 5, 4, 4, -3}));
  EXPECT_EQ(reported(w.view(), gain2, 22),
            "# Data error in parameter Gain2?? tid(9->5) vid(4,4) [-3]@[00000010]\n");

  const Parameter early = parameterOf("distGain_tiedType", -3, 2, "Gain2");  // ties to -4: raw 0
  EXPECT_EQ(valueText(w.view(), early, 2, ValueRole::kOwnValue), "0.6");
  EXPECT_FALSE(checkValue(w.view(), early, 2, 0));
  Words high({40, 40});
  EXPECT_EQ(valueText(high.view(), early, 2, ValueRole::kOwnValue), "11.0");
  EXPECT_EQ(checkValue(high.view(), early, 2, 0)->at, -4);
  EXPECT_EQ(reported(high.view(), early, 2),
            "# Data error in parameter Gain2?? tid(0->0) vid(40,31) [-3]@[fffffffc]\n");
}

// A controller bound of a tied type takes its column from the bound and its
// row from the tying value at the parameter's own place.
TEST(ValueText, ControllerBoundsOfTiedTypes) {
  // The scale "LydAug", the interval, then a controller entry's two bounds,
  // each preceded by a 0, which as a tying value would select another row.
  Words w({7, 3, 0, 0, 10, 0, 7, 0});
  const Parameter p = parameterOf("pchIntrvl_tiedScale", -1, 2);
  EXPECT_EQ(valueText(w.view(), p, 8, ValueRole::kControllerBound), "+#4th");
  EXPECT_EQ(valueText(w.view(), p, 12, ValueRole::kControllerBound), "-b2nd");
  EXPECT_EQ(valueText(w.view(), p, 2, ValueRole::kOwnValue), "-b6th");
  for (long at : {2L, 8L, 12L}) EXPECT_FALSE(checkValue(w.view(), p, at, 0)) << at;

  // A bound beyond the row is clamped and reported, the row still from the
  // parameter's own place.
  Words wide({12, 3, 0, 40});
  EXPECT_EQ(valueText(wide.view(), p, 6, ValueRole::kControllerBound), "+Oct");
  EXPECT_EQ(reported(wide.view(), p, 6),
            "# Data error in parameter Ratio?? tid(12->12) vid(40,16) [-1]@[00000000]\n");
}

TEST(CheckValue, UnsupportedTypes) {
  struct Case {
    const char* type;
    const char* line;
  } cases[] = {
      {"fooBar", "ERROR: Gain:fooBar not supported.\n"},
      {"CompRatio", "ERROR: Gain:CompRatio not supported.\n"},  // names compare exactly
      {"compRatio ", "ERROR: Gain:compRatio  not supported.\n"},
      {"", "ERROR: Gain: not supported.\n"},
  };
  Words w({3, 3});
  for (const Case& c : cases) {
    const Parameter p = parameterOf(c.type, 0, 0, "Gain");
    EXPECT_EQ(valueText(w.view(), p, 0, ValueRole::kOwnValue), "ERROR") << c.type;
    EXPECT_EQ(valueText(w.view(), p, 2, ValueRole::kControllerBound), "ERROR") << c.type;
    const std::optional<Diagnostic> d = checkValue(w.view(), p, 2, 3);
    ASSERT_TRUE(d) << c.type;
    EXPECT_EQ(d->kind, DiagnosticKind::kUnsupportedValueType);
    EXPECT_EQ(d->at, 2);
    EXPECT_EQ(d->parameter, 3u);
    EXPECT_EQ(reported(w.view(), p, 0), c.line);
  }
}

// No table text stands for a value beyond the table: a value type whose
// highest value exceeds its table shows the raw value instead of reading
// past it.  No type of the device does so; these are made up.
TEST(ValueText, RawValueMarker) {
  static constexpr ValueType kTooHigh = byTable("tooHigh", kCompRatioTexts, 255, "dB");
  static constexpr ValueType kTooLow = byTable("tooLow", kCompRatioTexts, -1, "dB");
  static constexpr ValueType kWithUnit = byTable("withUnit", kCompRatioTexts, 7, "x");
  Words w({5, 200});
  Parameter p = parameterOf("unused");
  ParameterDefinition definition = *p.definition;
  p.definition = &definition;

  definition.valueType = &kTooLow;
  EXPECT_EQ(valueText(w.view(), p, 0, ValueRole::kOwnValue), "@{5}");
  definition.valueType = &kTooHigh;
  EXPECT_EQ(valueText(w.view(), p, 2, ValueRole::kControllerBound), "@{200}");
  definition.valueType = &kWithUnit;
  EXPECT_EQ(valueText(w.view(), p, 0, ValueRole::kOwnValue), "7:1x");
  EXPECT_FALSE(checkValue(w.view(), p, 0, 0));

  // Likewise a column beyond the row width of a tied table.
  static constexpr ValueType kWideTie =
      byTiedTable("wideTie", 5, kDistGainTiedTypeRows, 40, kDistGainTiedTypeTexts);
  Words tied({35, 0});
  definition.valueType = &kWideTie;
  definition.tieOffsetWords = 1;
  EXPECT_EQ(valueText(tied.view(), p, 0, ValueRole::kOwnValue), "@");
  EXPECT_FALSE(checkValue(tied.view(), p, 0, 0));
}

// Every catalog parameter renders with a known value type, and no rendering
// of one reports anything for zero values.
TEST(ValueText, KnowsEveryCatalogType) {
  Words values({0, 0, 0, 0, 0, 0, 0, 0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  int checked = 0;
  for (const ModuleType& m : kModuleTypes) {
    for (const ParameterDefinition& d : parameterDefinitionsOf(m)) {
      if (d.title.empty()) continue;
      Parameter p;
      p.definition = &d;
      p.valueAt = 16;
      for (long at : {16L, 20L, 100L}) {
        for (ValueRole role : {ValueRole::kOwnValue, ValueRole::kControllerBound})
          EXPECT_NE(valueText(values.view(), p, at, role), "ERROR")
              << m.shortName << " " << d.title;
      }
      p.valueAt = 100;  // every word it reads is 0
      EXPECT_FALSE(checkValue(values.view(), p, 100, 0)) << m.shortName << " " << d.title;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 1043 - 151);  // every item but the placeholders
}

TEST(ValueTypeByName, ExactNamesOnly) {
  for (const ValueType& t : kValueTypes) EXPECT_EQ(valueTypeByName(t.name), &t) << t.name;
  for (const char* name : {"", "CompRatio", "compRatio ", " compRatio", "compRati", "dlyDelay2",
                           "inc_0_1000", "x", "ERROR"})
    EXPECT_EQ(valueTypeByName(name), nullptr) << "[" << name << "]";
}

TEST(ControllerText, SourceNames) {
  struct Case {
    int source;
    const char* name;
  } cases[] = {
      {0, "0"},      {7, "7"},     {127, "127"},  {128, "chP"}, {129, ""},
      {139, ""},     {140, ""},    {141, "EXP"},  {142, "FS10"}, {143, "FS1"},
      {147, "FS5"},  {151, "FS9"}, {152, ""},     {255, ""},    {-1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(renderControllerSourceName(c.source), c.name) << c.source;
    const std::string text = controllerText(c.source, "lo", "hi");
    EXPECT_EQ(text, *c.name ? std::string("cc:") + c.name + "[lo,hi]" : "cc[lo,hi]") << c.source;
  }
}

TEST(ControllerText, BoundsLowerFirstWithoutBlanks) {
  EXPECT_EQ(controllerText(7, "0", "100"), "cc:7[0,100]");
  EXPECT_EQ(controllerText(141, "-16dB", "+15dB"), "cc:EXP[-16dB,+15dB]");
  EXPECT_EQ(controllerText(7, "", ""), "cc:7[,]");
  EXPECT_EQ(controllerText(140, "", ""), "cc[,]");

  // Appended to a store, the same text.
  TextStore store;
  store += "x ";
  appendControllerText(store, 141, "-16dB", "+15dB");
  EXPECT_EQ(store.finish(), "x cc:EXP[-16dB,+15dB]");
}

}  // namespace
}  // namespace tev
