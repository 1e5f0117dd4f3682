// Value entry: display texts back into raw words for every value type and
// context, the texts that several raw values show, what a refusal lists,
// raw entries against their ranges, and the words written into a dump.
#include "value_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "catalog.h"
#include "decode.h"
#include "display_texts.h"
#include "test_support.h"
#include "value_types.h"

namespace tev {
namespace {

using tevtest::Words;

// A parameter of value type `type` whose own value is word `valueWord`, tied
// (for a tied type) to the word `tieOffsetWords` from it.
Parameter parameterOf(const std::string& type, int tieOffsetWords = 0, int valueWord = 0) {
  // Both live in static deques because a deque's push_back never moves existing elements. The
  // pointer kept in p.definition, and the text each definition was parsed from, therefore stay in
  // place for every Parameter made earlier in the run.
  static std::deque<std::string> items;
  static std::deque<ParameterDefinition> definitions;
  // Only the type name and the tie offset vary; the other two fields are the same for every test
  // parameter.
  items.push_back("Value," + type + ",0," + std::to_string(tieOffsetWords) + ",1");
  definitions.push_back(parseParameterDefinition(items.back()));
  definitions.back().valueType = valueTypeByName(definitions.back().typeName);
  Parameter p;
  p.definition = &definitions.back();
  // valueAt counts bytes and each MIDI word takes two (Words puts word i at byte 2 * i), so word 1
  // lies at byte 2.
  p.valueAt = 2L * valueWord;
  return p;
}

// A one-word value leaves the unused second word 0, so two RawWords compare equal only when count
// and both words match.
RawWords one(unsigned v) { return {{v, 0}, 1}; }
RawWords two(unsigned a, unsigned b) { return {{a, b}, 2}; }

std::string describe(const RawWords& r) {
  return r.count == 2 ? std::to_string(r.words[0]) + "," + std::to_string(r.words[1])
                      : std::to_string(r.words[0]);
}

// The tie offset the catalog gives a value type, 0 for one it does not use.
int catalogTieOffsetOf(const ValueType& t) {
  // Takes the first parameter definition in the catalog that uses the type.
  for (const ModuleType& m : kModuleTypes)
    for (const ParameterDefinition& d : parameterDefinitionsOf(m))
      if (d.valueType == &t) return d.tieOffsetWords;
  return 0;
}

// Every value type, every tying value, both roles, every raw value in range:
// the text each raw value renders enters that raw value back, or a lower one
// that shows the same text; the choices list each rendered text once.
// Where a lower raw value is entered is tallied by type, row and role.
TEST(ValueEntry, EveryRenderedTextEntersItsRawValue) {
  // Counts, per type, row and role, the raw values whose text enters back as a lower raw value
  // showing the same text.
  std::map<std::string, int> lowerEntered;
  for (const ValueType& t : kValueTypes) {
    const int tieOffset = t.rule == Rule::Tied ? catalogTieOffsetOf(t) : 0;
    // The tying word must lie before the own value. With tie offset -1, valueWord is 1 and the
    // tying value is word 0, the word the loop below fills with `tie`.
    ASSERT_TRUE(t.rule != Rule::Tied || tieOffset < 0) << t.name;
    // The tying value first, then the own value; a bound's two words after.
    const int valueWord = -tieOffset;
    const Parameter p = parameterOf(std::string(t.name), tieOffset, valueWord);
    // Two words past the own value, so a two-word own value (bytes valueAt to valueAt + 3) and the
    // bound never overlap.
    const long boundAt = p.valueAt + 4;
    std::set<int> rowsSeen;
    for (int tie = 0; tie <= (t.rule == Rule::Tied ? t.maxTieValue : 0); ++tie) {
      // Tie values that select an already tried row show the same texts, so only the first tie
      // value of each row is run; an untied type runs once with tie 0.
      if (t.rule == Rule::Tied && !rowsSeen.insert(t.tieRows[tie]).second) continue;
      for (ValueRole role : {ValueRole::kOwnValue, ValueRole::kControllerBound}) {
        const long at = role == ValueRole::kOwnValue ? p.valueAt : boundAt;
        const char* roleName = role == ValueRole::kOwnValue ? "own" : "bound";
        std::string context = std::string(t.name) + " " + roleName;
        if (t.rule == Rule::Tied)
          context = std::string(t.name) + " row " + std::to_string(t.tieRows[tie]) + " " + roleName;
        // Room for the tying word, the own value's two words and the bound's two words; for an
        // untied type word 0 is the own value itself.
        std::vector<int> words(static_cast<size_t>(valueWord + 4), 0);
        words[0] = tie;
        Words dump(words);
        TextStore store;
        // The text of `raw` written at its place.
        const auto textOf = [&](const RawWords& raw) {
          EXPECT_TRUE(writeRawWords(dump.bytes, at, raw));
          appendValueText(store, dump.view(), p, at, role);
          // The view finish() returns stays valid while the store grows, so the texts collected
          // below need no copy.
          return store.finish();
        };
        std::unordered_set<std::string> texts;
        int accepted = 0;
        for (unsigned hi = 0; hi < 256; ++hi)
          for (unsigned lo = 0; lo < (t.rule == Rule::DoubleWord ? 256u : 1u); ++lo) {
            const RawWords raw = t.rule == Rule::DoubleWord ? two(hi, lo) : one(hi);
            if (!checkRawWords(dump.view(), p, raw).isAccepted()) continue;
            ++accepted;
            const std::string_view text = textOf(raw);
            texts.emplace(text);
            const EnteredValue e = parseValueText(dump.view(), p, role, text);
            ASSERT_TRUE(e.isAccepted()) << context << " " << describe(raw) << ": " << e.refusal;
            // For example, own time (0,100) shows "0.100", which enters as (1,0): the milliseconds
            // word 0 is lower than 100, and (1,0) must render "0.100" again.
            if (e.raw != raw) {
              // A lower raw value, in the second word for a time.
              const size_t word = t.rule == Rule::DoubleWord ? 1 : 0;
              ASSERT_LT(e.raw.words[word], raw.words[word]) << context << " " << text;
              ASSERT_EQ(textOf(e.raw), text) << context;
              ++lowerEntered[context];
            }
            // Case and outer blanks do not matter (for a time, every 64th is
            // enough to show it).
            if (lo % 64 != 0) continue;
            // Adds a leading space and tab and two trailing spaces, then uppercases the whole
            // text; the entry must still give the same raw value.
            std::string shouted = " \t" + std::string(text) + "  ";
            for (char& c : shouted)
              c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            ASSERT_EQ(parseValueText(dump.view(), p, role, shouted).raw, e.raw) << context << text;
          }
        ASSERT_GT(accepted, 0) << context;

        // 70,000 is more than the 65,536 pairs of any two-word type, so the list is never cut
        // short here.
        const std::vector<ValueChoice> choices = listValueChoices(dump.view(), p, role, 70000);
        std::unordered_set<std::string> listed;
        for (const ValueChoice& c : choices) {
          EXPECT_TRUE(listed.insert(c.text).second) << context << " twice: " << c.text;
          // Each choice carries the raw value its own text enters, so a text with several raw
          // forms is listed once with that one.
          EXPECT_EQ(parseValueText(dump.view(), p, role, c.text).raw, c.raw) << context;
        }
        // Every text some accepted raw value renders is listed, and no other.
        EXPECT_EQ(listed, texts) << context;
      }
    }
  }
  // Every time from 0.100 s on has several forms as the own value: 65,536
  // pairs of words show 25,756 texts.
  const int timeForms = 256 * 256 - 25756;
  // 65,536 − 25,756 = 39,780 own time pairs share their text with a lower pair. A controller bound
  // of a time is one count, so its pairs never share. distGain_tiedType row 1 is the only other
  // type that does, 31 times in each role.
  const std::map<std::string, int> expected = {
      {"distGain_tiedType row 1 own", 31},
      {"distGain_tiedType row 1 bound", 31},
      {"dlyDelay own", timeForms},
      {"dly1Delay own", timeForms},
      {"dly2Delay own", timeForms},
      {"dly5Delay own", timeForms},
      {"smplStart_tiedStop own", timeForms},
      {"smplStop1_0_tiedStart own", timeForms},
      {"smplStop2_5_tiedStart own", timeForms},
      {"smplStop5_0_tiedStart own", timeForms},
      {"pchDelayFloat own", timeForms},
  };
  EXPECT_EQ(lowerEntered, expected);
}

// `text` entered for a parameter whose own value is word 1, tied (for a tied
// type) to word 0, which holds `tie`.
struct Entry {
  const char* type;
  const char* text;
  // kRefused and any value-initialised RawWords have count 0, which marks a case that must be
  // refused.
  RawWords raw;  // count 0: refused
  ValueRole role = ValueRole::kOwnValue;
  int tie = 0;
};

void expectEntries(const std::vector<Entry>& cases) {
  for (const Entry& c : cases) {
    // The tying word is word 0 and the own value is word 1, matching parameterOf(type, -1, 1); the
    // bound, two words past it, falls inside the four words.
    Words w({c.tie, 0, 0, 0});
    const Parameter p = parameterOf(c.type, -1, 1);
    // parseValueEntry takes display texts here and "raw:" entries in RawEntries.
    const EnteredValue e = parseValueEntry(w.view(), p, c.role, c.text);
    if (c.raw.count == 0) {
      EXPECT_FALSE(e.isAccepted()) << c.type << " \"" << c.text << "\" gave " << describe(e.raw);
    } else {
      EXPECT_TRUE(e.isAccepted()) << c.type << " \"" << c.text << "\": " << e.refusal;
      EXPECT_EQ(e.raw, c.raw) << c.type << " \"" << c.text << "\" gave " << describe(e.raw);
    }
  }
}

const RawWords kRefused{};

TEST(ValueEntry, BlanksUnitsAndNumbers) {
  // The worked numbers follow from the ranges listed in the refusals. GEQLevel raw 0 to 30 shows
  // -15dB to 15dB, so "5dB" is raw 20 and "-0" is raw 15. ngtHldTim shows 2 ms per count, so "4ms"
  // is raw 2 and "3ms" falls between steps.
  expectEntries({
      // blanks inside are set aside: either spelling of "0 dB" enters either
      {"compLevel", "0dB", one(1)},
      {"ngtHyster", "0 dB", one(0)},
      {"distType", "cleantube", one(2)},
      {"tuneReference", "ab2:103.83 hz", one(13)},
      // the value type's unit may be left out, a table text's unit not
      {"eqLevel", "-12", one(0)},
      {"eqLevel", "+12 DB", one(12)},
      {"wetDry", "50", one(50)},
      {"wetDry", "50 : w", one(50)},
      {"floatDelay", "0.5", one(5)},
      {"LFOSpeed", "1.00hz", one(94)},
      {"LFOSpeed", "1.00", kRefused},
      // a text without a unit among texts with one takes the unit they show
      {"LFOSpeed", "12.00", one(204)},
      {"LFOSpeed", "12.00 Hz", one(204)},
      {"LFOSpeed", "12Hz", one(204)},
      {"LFOSpeed", "12.00dB", kRefused},
      {"mvolDB", "0dB", one(16)},
      {"mvolDB", "0", one(16)},
      {"regenFdback", "5", kRefused},
      {"rvrbRT_tiedSize", "0.05", kRefused},
      // a number equal in value to a shown one enters it, and only that
      {"GEQLevel", "5dB", one(20)},
      {"GEQLevel", "+5dB", one(20)},
      {"GEQLevel", "05", one(20)},
      {"GEQLevel", "-0", one(15)},
      {"GEQLevel", "5.5", kRefused},
      {"GEQLevel", "16", kRefused},
      {"ngtHldTim", "4ms", one(2)},
      {"ngtHldTim", "3ms", kRefused},
      {"ngtHldTim", "510", one(255)},  // midiMax 500 is beyond what a word holds
      {"inc_1_10", "0", kRefused},
      {"pchCents", "-100", one(0)},
      {"dlyDelay", "0.500", two(5, 0)},
      {"dlyDelay", "0.5", two(5, 0)},
      {"dlyDelay", "1.2345", kRefused},
      {"dlyDelay", ".5", two(5, 0)},
      {"dlyDelay", "-0.100", kRefused},
      {"dlyDelay", "0,500", kRefused},
      {"dlyDelay", "", kRefused},
      {"compRatio", "", kRefused},
      {"fooBar", "1", kRefused},
  });
}

// An own time takes the lowest milliseconds word; a bound is one count.
TEST(ValueEntry, TwoWordTimes) {
  // An own time is tenths of a second plus milliseconds: 1.234 is (12, 34), and 25.755 is 255 ×
  // 100 + 255. A bound reads word 0 plus 256 × word 1 milliseconds: (12, 34) is 12 + 34 × 256 =
  // 8,716, and (0, 1) is 256.
  expectEntries({
      {"dly2Delay", "0.099", two(0, 99)},
      {"dly2Delay", "0.100", two(1, 0)},
      {"dly2Delay", "1.234", two(12, 34)},
      {"dly2Delay", "25.599", two(255, 99)},
      {"dly2Delay", "25.600", two(255, 100)},
      {"dly2Delay", "25.755", two(255, 255)},
      {"dly2Delay", "25.756", kRefused},
      {"dly2Delay", "0.256", two(0, 1), ValueRole::kControllerBound},
      {"dly2Delay", "8.716", two(12, 34), ValueRole::kControllerBound},
      {"dly2Delay", "65.535", two(255, 255), ValueRole::kControllerBound},
      {"dly2Delay", "65.536", kRefused, ValueRole::kControllerBound},
  });
}

// A tied value reads its row from the tying value as it stands in the dump,
// in either role.
TEST(ValueEntry, TiedValuesFollowTheTyingValue) {
  // Each case's tie value is written to word 0 before the entry, and the tying value picks the
  // column of texts the own value is read against.
  expectEntries({
      {"pchIntrvl_tiedScale", "+4th", one(10), ValueRole::kOwnValue, 0},
      {"pchIntrvl_tiedScale", "+#4th", kRefused, ValueRole::kOwnValue, 0},
      {"pchIntrvl_tiedScale", "+#4th", one(10), ValueRole::kOwnValue, 7},
      {"pchIntrvl_tiedScale", "+#4th", one(10), ValueRole::kControllerBound, 7},
      {"pchIntrvl_tiedScale", "+7th", one(15), ValueRole::kOwnValue, 12},
      {"pchIntrvl_tiedScale", "+b7th", one(15), ValueRole::kOwnValue, 200},  // clamped to 13
      {"pchIntrvl_tiedScale", "", kRefused, ValueRole::kOwnValue, 8},        // no padding column
      {"distGain_tiedType", "2.0", one(4), ValueRole::kOwnValue, 1},
      {"distGain_tiedType", "2.0", kRefused, ValueRole::kOwnValue, 2},
      {"distGain_tiedType", "", one(0), ValueRole::kOwnValue, 2},
      {"rvrbRT_tiedSize", "0.50 S", one(20), ValueRole::kOwnValue, 0},
      {"rvrbRT_tiedSize", "0.50 S", one(9), ValueRole::kOwnValue, 4},
  });

  // After the tying value is written, the same text enters another column.
  Words w({0, 0});
  const Parameter p = parameterOf("pchIntrvl_tiedScale", -1, 1);
  // parseValueText reads the tying word from the dump on each call. Rewriting word 0 from 0 to 8
  // moves "+Oct" from raw 14 to raw 10 with no new Parameter.
  EXPECT_EQ(parseValueText(w.view(), p, ValueRole::kOwnValue, "+Oct").raw, one(14));
  ASSERT_TRUE(writeRawWords(w.bytes, 0, one(8)));  // MajPen
  EXPECT_EQ(parseValueText(w.view(), p, ValueRole::kOwnValue, "+Oct").raw, one(10));
}

// A refusal quotes the entry without its outer blanks and groups the valid texts into runs of one
// step. It names the unit the device shows when the entry carries another, and cuts a long entry
// short with "...".
TEST(ValueEntry, RefusalsListWhatIsValid) {
  const std::string longText(60, 'x');
  struct Case {
    const char* type;
    int tie;
    ValueRole role;
    const char* text;
    const char* refusal;
  } cases[] = {
      {"moduleBoolean", 0, ValueRole::kOwnValue, " Maybe ",
       "no value shows \"Maybe\"; valid: Off, On"},
      {"dly2Delay", 0, ValueRole::kOwnValue, "3.0001",
       "no value shows \"3.0001\"; valid: 0.000 to 25.755 in steps of 0.001"},
      {"dly2Delay", 0, ValueRole::kControllerBound, "3.0001",
       "no value shows \"3.0001\"; valid: 0.000 to 65.535 in steps of 0.001"},
      {"GEQLevel", 0, ValueRole::kOwnValue, "16dB",
       "no value shows \"16dB\"; valid: -15dB to 15dB in steps of 1"},
      {"ngtHldTim", 0, ValueRole::kOwnValue, "3",
       "no value shows \"3\"; valid: 0ms to 510ms in steps of 2"},
      {"ngtThresh", 0, ValueRole::kOwnValue, "0",
       "no value shows \"0\"; valid: -100dB to -30dB in steps of 1, -27dB to -3dB in steps of 3"},
      {"ngtAttn", 0, ValueRole::kOwnValue, "99",
       "no value shows \"99\"; valid: 0dB to 30dB in steps of 1, 33dB to 90dB in steps of 3, "
       "100dB"},
      {"LFOSpeed", 0, ValueRole::kOwnValue, "0",
       "no value shows \"0\"; valid: 0.06Hz to 1.00Hz in steps of 0.01, 1.10Hz to 9.90Hz in steps "
       "of 0.10, 10.00 to 16.00 in steps of 0.10"},
      {"eqQ", 0, ValueRole::kOwnValue, "0",
       "no value shows \"0\"; valid: .25 to 1.50 in steps of 0.25, 2.00, 4.00, 8.00, 16.00"},
      {"mvolDB", 0, ValueRole::kOwnValue, "+16dB",
       "no value shows \"+16dB\"; valid: -16dB to -1dB in steps of 1, 0, +1dB to +15dB in steps of "
       "1"},
      // a unit the value does not show is named
      {"eqLevel", 0, ValueRole::kOwnValue, "3Hz",
       "no value shows \"3Hz\"; the device shows this value in dB; valid: -12dB to +12dB in steps "
       "of 2"},
      {"wetDry", 0, ValueRole::kOwnValue, "50%",
       "no value shows \"50%\"; the device shows this value in :W; valid: 0:W to 100:W in steps "
       "of 1"},
      {"floatDelay", 0, ValueRole::kOwnValue, "0.5s",
       "no value shows \"0.5s\"; the device shows this value in ms; valid: 0.0ms to 10.0ms in "
       "steps of 0.1"},
      {"dlyDelay", 0, ValueRole::kOwnValue, "0.500s",
       "no value shows \"0.500s\"; the device shows this value without a unit; valid: 0.000 to "
       "25.755 in steps of 0.001"},
      {"LFOSpeed", 0, ValueRole::kControllerBound, "1dB",
       "no value shows \"1dB\"; the device shows this value in Hz, or without a unit; valid: "
       "0.06Hz to 1.00Hz in steps of 0.01, 1.10Hz to 9.90Hz in steps of 0.10, 10.00 to 16.00 in "
       "steps of 0.10"},
      {"regenFdback", 0, ValueRole::kOwnValue, "0",
       "no value shows \"0\"; valid: Off, 1 % to 99 % in steps of 1"},
      {"rvrbDiffsn", 0, ValueRole::kOwnValue, "0",
       "no value shows \"0\"; valid: 1 Shor, 2 Shor, 3 Shor, 4 Shor, 5 Med, 6 Med, 7 Med, 8 Long, "
       "9 Long, 10 Lon"},
      {"pchIntrvl_tiedScale", 8, ValueRole::kOwnValue, "+7th",
       "no value shows \"+7th\"; valid: NA, -Oct, -b7th, -b6th, -4th, -b3rd, +2nd, +3rd, +5th, "
       "+6th, "
       "+Oct"},
      {"distGain_tiedType", 3, ValueRole::kControllerBound, "1.0",
       "no value shows \"1.0\"; valid: \"\""},
      {"smplTrig", 0, ValueRole::kOwnValue, "-Trig", "no value shows \"-Trig\"; valid: +Trig"},
      {"compRatio", 0, ValueRole::kOwnValue, longText.c_str(),
       "no value shows \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\"; valid: 1.5:1, 2:1, 3:1, "
       "4:1, 5:1, 7:1, 10:1, Inf:1"},
      {"fooBar", 0, ValueRole::kOwnValue, "1", "value type \"fooBar\" is not supported"},
  };
  for (const Case& c : cases) {
    Words w({c.tie, 0});
    const Parameter p = parameterOf(c.type, -1, 1);
    // Word 0 holds the tie value and word 1 the own value, as parameterOf(type, -1, 1) places
    // them.
    EXPECT_EQ(parseValueText(w.view(), p, c.role, c.text).refusal, c.refusal) << c.type;
  }
}

// A "raw:" entry skips display texts. Case and blanks around "raw" and its numbers do not matter,
// one number is checked against the type's raw range (for a tied type, the range of the tie's
// row), and a two-word type needs N,M with each word from 0 to 255.
TEST(ValueEntry, RawEntries) {
  struct Case {
    const char* type;
    int tie;
    const char* entry;
    RawWords raw;
    const char* refusal;
  } cases[] = {
      {"compRatio", 0, "raw:7", one(7), ""},
      {"compRatio", 0, " RAW : 0 ", one(0), ""},
      {"compRatio", 0, "raw:8", {}, "raw value 8 is out of range; valid: 0 to 7"},
      {"compRatio", 0, "raw:-1", {}, "raw value -1 is out of range; valid: 0 to 7"},
      {"compRatio",
       0,
       "raw:9999999999",
       {},
       "raw value \"9999999999\" is not a number; valid: 0 to 7"},
      {"compRatio", 0, "raw:", {}, "raw value \"\" is not a number; valid: 0 to 7"},
      {"compRatio", 0, "raw:3x", {}, "raw value \"3x\" is not a number; valid: 0 to 7"},
      {"compRatio", 0, "raw:1,0", {}, "the value takes one raw word, not two; valid: 0 to 7"},
      {"smplTrig", 0, "raw:1", {}, "raw value 1 is out of range; valid: 0 to 0"},
      {"GEQLevel", 0, "raw:30", one(30), ""},
      {"GEQLevel", 0, "raw:31", {}, "raw value 31 is out of range; valid: 0 to 30"},
      {"ngtHldTim", 0, "raw:255", one(255), ""},
      {"ngtHldTim", 0, "raw:256", {}, "raw value 256 is out of range; valid: 0 to 255"},
      {"pchIntrvl_tiedScale", 8, "raw:10", one(10), ""},
      {"pchIntrvl_tiedScale", 8, "raw:11", {}, "raw value 11 is out of range; valid: 0 to 10"},
      {"pchIntrvl_tiedScale", 13, "raw:16", one(16), ""},
      {"distGain_tiedType", 5, "raw:31", one(31), ""},
      {"distGain_tiedType", 5, "raw:32", {}, "raw value 32 is out of range; valid: 0 to 31"},
      {"dlyDelay", 0, "raw:5,200", two(5, 200), ""},
      {"dlyDelay", 0, "raw:255,255", two(255, 255), ""},
      {"dlyDelay",
       0,
       "raw:5",
       {},
       "the value takes two raw words (N,M), not one; valid: 0 to 255 for each of two words"},
      {"dlyDelay",
       0,
       "raw:5,256",
       {},
       "raw words 5,256 are out of range; valid: 0 to 255 for each of two words"},
      {"dlyDelay",
       0,
       "raw:1,2,3",
       {},
       "raw value \"1,2,3\" is not two numbers N,M; valid: 0 to 255 for each of two words"},
      {"fooBar", 0, "raw:1", {}, "value type \"fooBar\" is not supported"},
  };
  for (const Case& c : cases) {
    Words w({c.tie, 0, 0});
    const Parameter p = parameterOf(c.type, -1, 1);
    const EnteredValue e = parseValueEntry(w.view(), p, ValueRole::kOwnValue, c.entry);
    // An accepted entry has an empty refusal, so the refusal is compared even for the cases that
    // pass.
    EXPECT_EQ(e.refusal, c.refusal) << c.type << " " << c.entry;
    if (e.isAccepted()) {
      EXPECT_EQ(e.raw, c.raw) << c.type << " " << c.entry;
    }
  }
  // Called with words as numbers.
  Words w({0, 0});
  // Numbers past a byte reach the range check too: 300 is refused against compRatio's 0 to 7.
  EXPECT_EQ(checkRawWords(w.view(), parameterOf("compRatio"), one(300)).refusal,
            "raw value 300 is out of range; valid: 0 to 7");
  EXPECT_TRUE(checkRawWords(w.view(), parameterOf("dlyDelay"), two(0, 255)).isAccepted());
}

TEST(ValueEntry, ChoicesAreBounded) {
  Words w({0, 0});
  const Parameter delay = parameterOf("dlyDelay");
  const std::vector<ValueChoice> first =
      listValueChoices(w.view(), delay, ValueRole::kControllerBound, 3);
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[2].text, "0.002");
  EXPECT_EQ(first[2].raw, two(2, 0));
  // Own times show 25,756 distinct texts while every bound pair shows its own, 65,536. A limit of
  // 0 and an unknown type both give an empty list.
  EXPECT_EQ(listValueChoices(w.view(), delay, ValueRole::kOwnValue, 100000).size(), 25756u);
  EXPECT_EQ(listValueChoices(w.view(), delay, ValueRole::kControllerBound, 100000).size(), 65536u);
  EXPECT_TRUE(listValueChoices(w.view(), delay, ValueRole::kOwnValue, 0).empty());
  EXPECT_TRUE(listValueChoices(w.view(), parameterOf("fooBar"), ValueRole::kOwnValue, 10).empty());
  const std::vector<ValueChoice> level =
      listValueChoices(w.view(), parameterOf("eqLevel"), ValueRole::kOwnValue, 100);
  ASSERT_EQ(level.size(), 13u);
  EXPECT_EQ(level[0].text, "-12dB");
  EXPECT_EQ(level[12].raw, one(12));
}

TEST(WriteRawWords, MidiWordsAtTheirPlace) {
  std::vector<uint8_t> bytes(8, 0x55);
  ASSERT_TRUE(writeRawWords(bytes, 2, one(200)));
  // A word is written as two 7-bit MIDI bytes, high then low: 200 = 1 × 128 + 72 gives 1, 72.
  // Later 127 gives 0, 127 and 128 gives 1, 0.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x55, 0x55, 1, 72, 0x55, 0x55, 0x55, 0x55}));
  ASSERT_TRUE(writeRawWords(bytes, 4, two(127, 128)));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x55, 0x55, 1, 72, 0, 127, 1, 0}));

  const std::vector<uint8_t> before = bytes;
  // At byte 6 two words need bytes 6 to 9 of an 8-byte buffer.
  EXPECT_FALSE(writeRawWords(bytes, 6, two(1, 1)));  // the second word would not fit
  EXPECT_FALSE(writeRawWords(bytes, 7, one(1)));
  EXPECT_FALSE(writeRawWords(bytes, -2, one(1)));
  EXPECT_FALSE(writeRawWords(bytes, 0, two(1, 256)));
  // Each refused write leaves every byte as it was, with no partial write.
  EXPECT_EQ(bytes, before);
}

// Entered texts written into a decoded dump show as entered: a two-word
// time's own value and a one-word value's controller bound.
TEST(WriteRawWords, EnteredTextsShowInTheListing) {
  const tevtest::ByteVec bytes = tevtest::exampleF2Lead().build();
  // The texts are entered against this decode, written into a copy of its bytes, and checked in a
  // second decode of that copy.
  const Program before =
      decodeProgram(Bytes(bytes.data(), bytes.size()), *factoryAlgorithmLayout(2));
  auto byType = [&](std::string_view type) -> const Parameter& {
    return *std::find_if(before.parameters.begin(), before.parameters.end(),
                         [&](const Parameter& p) { return p.definition->typeName == type; });
  };
  const Parameter& delay = byType("dly2Delay");
  const Parameter& volume = byType("mvolDB");
  ASSERT_NE(volume.controller, kNoController);
  const ControllerAssignment& c = before.controllers[static_cast<size_t>(volume.controller)];

  std::vector<uint8_t> edited = before.bytes;
  const EnteredValue time = parseValueText(before.dump(), delay, ValueRole::kOwnValue, "1.250");
  const EnteredValue upper =
      parseValueText(before.dump(), volume, ValueRole::kControllerBound, "+3dB");
  ASSERT_TRUE(time.isAccepted() && upper.isAccepted());
  ASSERT_TRUE(writeRawWords(edited, delay.valueAt, time.raw));
  // The controller's upper bound is written at its own place, away from the parameter's own value.
  ASSERT_TRUE(writeRawWords(edited, c.upperBoundAt, upper.raw));

  const Program after =
      decodeProgram(Bytes(edited.data(), edited.size()), *factoryAlgorithmLayout(2));
  const ProgramTexts texts = renderProgramTexts(after);
  const auto textsOf = [&](const Parameter& p) {
    // Looks up the second decode's texts by the parameter's index in the first decode, so both
    // decodes must list the parameters in the same order.
    return texts.parameters[&p - before.parameters.data()];
  };
  EXPECT_EQ(textsOf(delay).value, "1.250");
  EXPECT_EQ(textsOf(volume).upperBound, "+3dB");
  // The lower bound was not written, so it must still show what the dump held.
  EXPECT_EQ(textsOf(volume).lowerBound, "-16dB");
}

}  // namespace
}  // namespace tev
