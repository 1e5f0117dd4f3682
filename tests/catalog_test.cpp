// The module catalog: checks of its data against the device's rules, the
// lookups by number and by name, and the definitions parsed from its items.
#include "catalog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "value_text.h"

namespace tev {
namespace {

// An item as the catalog writes it, read here independently of the parser.
struct Item {
  std::string title, type;
  // The three integers are an item's third to fifth fields in that order, and they stay 0 when
  // toInt stops early on a bad field.
  int referenceValue = 0, tieOffsetWords = 0, wordCount = 0;
};

// Keeps every piece, empty ones included, so ",,0,0,1" gives five fields, the first two empty, and
// an empty string gives one empty part; a trailing separator likewise yields a trailing empty
// part.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    size_t at = s.find(sep, from);
    // When no separator is left, npos as the length takes the rest of the string; otherwise the
    // length is the distance from the piece's start to the separator.
    parts.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

// A strict decimal integer: the whole field, optional sign, digits.
bool toInt(const std::string& s, int* v) {
  // An empty string is rejected here because strtol would leave end on the terminator and so pass
  // the check below with a value of 0.
  if (s.empty()) return false;
  char* end = nullptr;
  long n = std::strtol(s.c_str(), &end, 10);
  // strtol skips leading spaces and accepts a plus sign, so both are refused by hand; any text
  // after the digits leaves end short of the terminator.
  if (*end != '\0' || s[0] == ' ' || s[0] == '+') return false;
  *v = static_cast<int>(n);
  return true;
}

// Parses a row's parameter items; fails the test on any item that is not five fields
// with three decimal integers.
std::vector<Item> items(const ModuleType& m) {
  // An item with the wrong field count fails the test and is dropped, so every count built from
  // this list in the callers shifts too.
  std::vector<Item> out;
  for (const std::string& it : split(m.parameterItems, '|')) {
    std::vector<std::string> f = split(it, ',');
    EXPECT_EQ(f.size(), 5u) << m.shortName << ": [" << it << "]";
    if (f.size() != 5) continue;
    // Aggregate initialisation fills title and type; the integer fields keep their defaults of 0
    // until toInt overwrites them.
    Item x{f[0], f[1]};
    // The && chain stops at the first field that is not an integer, so the later fields of that
    // item stay 0, and the item is still appended.
    EXPECT_TRUE(toInt(f[2], &x.referenceValue) && toInt(f[3], &x.tieOffsetWords) &&
                toInt(f[4], &x.wordCount))
        << m.shortName << ": [" << it << "]";
    out.push_back(x);
  }
  return out;
}

// The value types whose items span two words; the data test expects wordCount 2 exactly for these
// and 1 for every other named type.
bool isTwoWordType(const std::string& t) {
  static const char* const two[] = {"mvolDB",
                                    "dlyDelay",
                                    "dly1Delay",
                                    "dly2Delay",
                                    "dly5Delay",
                                    "smplStart_tiedStop",
                                    "smplStop1_0_tiedStart",
                                    "smplStop2_5_tiedStart",
                                    "smplStop5_0_tiedStart",
                                    "pchDelayFloat"};
  for (const char* n : two)
    if (t == n) return true;
  return false;
}

// The expected tie offset, counted in words from the item, for each tied type. In Dist the items
// are one word each, so Gain2 at word 4 with -3 points to Type at word 1; in Harm, Intrvl at 5
// with -1 points to Scale at 4. Gig's two rvrbRT_tiedSize items differ by title: RTMid is -1,
// RTBass is -2.
int tieOffsetWordsOfType(const Item& x) {
  if (x.type == "distGain_tiedType") return -3;
  if (x.type == "pchIntrvl_tiedScale") return -1;
  if (x.type == "smplStart_tiedStop") return 1;
  if (x.type == "smplStop1_0_tiedStart" || x.type == "smplStop2_5_tiedStart" ||
      x.type == "smplStop5_0_tiedStart")
    return -1;
  if (x.type == "rvrbRT_tiedSize") return x.title == "RTBass" ? -2 : -1;
  return 0;
}

// Matches on number and short name together, because a short name can repeat, as NGt does at -6
// and 92.
const ModuleType& row(const char* shortName, int number) {
  for (const ModuleType& m : kModuleTypes)
    if (m.number == number && std::strcmp(m.shortName, shortName) == 0) return m;
  // After recording the failure it returns the first row, so the calling test keeps running
  // instead of dereferencing nothing.
  ADD_FAILURE() << "no row " << shortName << " " << number;
  return kModuleTypes[0];
}

TEST(CatalogData, RowsAndItemsAddUp) {
  // ASSERT stops this test at once, since every total below assumes this row count.
  ASSERT_EQ(std::size(kModuleTypes), 115u);

  std::set<int> numbers;
  int total = 0, placeholders = 0, twoWord = 0, tied = 0;
  std::set<std::string> types;
  std::vector<std::string> zarnel;
  for (const ModuleType& m : kModuleTypes) {
    EXPECT_NE(m.number, 0) << m.shortName;
    // insert reports false in second when the number is already in the set, which flags a repeat.
    EXPECT_TRUE(numbers.insert(m.number).second) << "number repeats: " << m.number;
    // Negative numbers run from -1 to -7; positive ones from 6 to 121; 0 is excluded just above.
    EXPECT_TRUE(m.number < 0 ? m.number >= -7 : m.number >= 6 && m.number <= 121) << m.shortName;
    size_t shortLen = std::strlen(m.shortName);
    EXPECT_TRUE(shortLen >= 2 && shortLen <= 6) << m.shortName;
    EXPECT_LE(std::strlen(m.longName), 21u) << m.longName;
    if (m.zarnelEditionOnly) zarnel.push_back(m.shortName);

    int words = 0;
    for (const Item& x : items(m)) {
      ++total;
      words += x.wordCount;
      EXPECT_LE(x.title.size(), 12u) << m.shortName << " " << x.title;
      EXPECT_TRUE(x.referenceValue >= 0 && x.referenceValue <= 160)
          << m.shortName << " " << x.title;
      // A placeholder has an empty title; it adds one word to the row but is kept out of the type,
      // two-word and tie counts.
      if (x.title.empty()) {
        ++placeholders;
        EXPECT_TRUE(x.type.empty() && x.referenceValue == 0 && x.tieOffsetWords == 0 &&
                    x.wordCount == 1)
            << m.shortName << ": a placeholder is \",,0,0,1\"";
        continue;
      }
      types.insert(x.type);
      if (x.wordCount == 2) ++twoWord;
      if (x.tieOffsetWords != 0) ++tied;
      // The word size and the tie both follow from the value type.
      EXPECT_EQ(x.wordCount, isTwoWordType(x.type) ? 2 : 1) << m.shortName << " " << x.title;
      EXPECT_EQ(x.tieOffsetWords, tieOffsetWordsOfType(x)) << m.shortName << " " << x.title;
    }
    // The row's word count is the sum of its items' words; MVol's single mvolDB item gives 2, and
    // Comp's four one-word items give 4.
    EXPECT_EQ(words, m.wordCount) << m.shortName;
  }
  // These totals pin the whole table, so adding, removing or retyping any item changes at least
  // one of them.
  EXPECT_EQ(total, 1043);
  EXPECT_EQ(placeholders, 151);
  EXPECT_EQ(twoWord, 47);
  EXPECT_EQ(tied, 18);
  EXPECT_EQ(types.size(), 79u);
  // Compared as a vector, so the Zarnel-only rows must also appear in this table order.
  EXPECT_EQ(zarnel, (std::vector<std::string>{"Cab", "Pch2", "Harm", "Ydl2", "SWah"}));
}

TEST(CatalogData, AnalogSectionLeadsTheTable) {
  const char* names[] = {"Comp", "Dist", "EQ", "MVol", "FxL", "NGt", "MMix"};
  for (int i = 0; i < 7; ++i) {
    // The seven analog modules take rows 0 to 6 with numbers -1 to -7; only MMix has a real input
    // count, 2, the rest hold -1.
    EXPECT_STREQ(kModuleTypes[i].shortName, names[i]);
    EXPECT_EQ(kModuleTypes[i].number, -1 - i);
    EXPECT_EQ(kModuleTypes[i].inputs, i == 6 ? 2 : -1) << names[i];
    EXPECT_EQ(kModuleTypes[i].outputs, -1) << names[i];
  }
  // The DSP noise gate reuses the short name NGt at row 73 with number 92.
  EXPECT_STREQ(kModuleTypes[73].shortName, "NGt");
  EXPECT_EQ(kModuleTypes[73].number, 92);
  EXPECT_STREQ(kModuleTypes[114].shortName, "7x3");
}

// Rows whose definitions carry the device's own values or texts, typos
// included ("1.28 Hz", "630 kHz", "16 kKz", "Dly1.0" on the 5 second delay).
TEST(CatalogData, ItemsAreTheDevicesTexts) {
  struct Case {
    const char* shortName;
    int number;
    const char* params;
  } cases[] = {
      {"Comp", -1,
       "Compr,bypassable,1,0,1|Ratio,compRatio,1,0,1|Thresh,compThresh,1,0,1|"
       "Level,compLevel,1,0,1"},
      {"Dist", -2,
       "Distrt,bypassable,1,0,1|Type,distType,1,0,1|,,0,0,1|Gain1,distGain,10,0,1|"
       "Gain2,distGain_tiedType,10,-3,1"},
      {"EQ", -3,
       "80 Hz,eqLevel,15,0,1|160 Hz,eqLevel,15,0,1|320 Hz,eqLevel,15,0,1|640 Hz,eqLevel,15,0,1|"
       "1.28 Hz,eqLevel,15,0,1|2.56 Hz,eqLevel,15,0,1|5.12 Hz,eqLevel,15,0,1"},
      {"MVol", -4, " ,mvolDB,16,0,2"},
      {"MMix", -7, " ,wetDry,100,0,1"},
      {"Smpl1", 50,
       "Samplr,moduleBoolean,1,0,1|Manual,smplTrig,0,0,1|Mode,smplMode,0,0,1|"
       "Start,smplStart_tiedStop,0,1,2|Stop,smplStop1_0_tiedStart,10,-1,2|,,0,0,1|"
       "DrctLv,inc_0_100,100,0,1|PlayLv,inc_0_100,100,0,1|,,0,0,1|AudTrg,smplTrg,2,0,1|"
       "TrgLvl,inc_0_100,50,0,1|Loop,smplLoop,0,0,1"},
      {"Harm", 86,
       "Harmny,moduleBoolean,1,0,1|Level,inc_0_100,100,0,1|,,0,0,1|Key,pchKey,9,0,1|"
       "Scale,pchScale,0,0,1|Intrvl,pchIntrvl_tiedScale,9,-1,1"},
      {"PYdl", 36,
       "Yodlex,moduleBoolean,1,0,1|PchUP,pchPitch,24,0,1|DtnUP,pchCents,100,0,1|"
       "PchDN,pchPitch,0,0,1|DtnDN,pchCents,100,0,1|Pedal,inc_0_100,0,0,1|Track,pchTrack,9,0,1|"
       "YdlLvl,inc_0_100,100,0,1|DryLvl,inc_0_100,0,0,1"},
      {"GEQ6", 60,
       "33 Hz,GEQLevel,0,0,1|100 Hz,GEQLevel,0,0,1|330 Hz,GEQLevel,0,0,1|"
       "1.0 kHz,GEQLevel,0,0,1|3.3 kHz,GEQLevel,0,0,1|10.0kHz,GEQLevel,0,0,1|"
       "Level,inc_0_100,0,0,1"},
      {"GEQ15", 64,
       "25 Hz,GEQLevel,0,0,1|40 Hz,GEQLevel,0,0,1|63 Hz,GEQLevel,0,0,1|100 Hz,GEQLevel,0,0,1|"
       "160 Hz,GEQLevel,0,0,1|250 Hz,GEQLevel,0,0,1|400 Hz,GEQLevel,0,0,1|"
       "630 kHz,GEQLevel,0,0,1|1.0 kHz,GEQLevel,0,0,1|1.6 kHz,GEQLevel,0,0,1|"
       "2.5 kHz,GEQLevel,0,0,1|4.0 kHz,GEQLevel,0,0,1|6.3 kHz,GEQLevel,0,0,1|"
       "10 kHz,GEQLevel,0,0,1|16 kKz,GEQLevel,0,0,1|Level,inc_0_100,0,0,1"},
      {"Gig", 12,
       "Reverb,moduleBoolean,0,0,1|PreDly,inc_0_100ms,0,0,1|Spread,rvrbSpread,0,0,1|"
       "Shape,inc_1_16,0,0,1|Difusn,inc_1_10,0,0,1|ERLev,inc_0_100,0,0,1|"
       "PreDly,inc_0_100ms,0,0,1|Spread,rvrbSpread2,0,0,1|X_Over,audibleHzRange,0,0,1|"
       "Difusn,inc_1_10,0,0,1|HFDecy,audibleHzRange,0,0,1|Roloff,audibleHzRange,0,0,1|"
       "Size,inc_1_10,0,0,1|RTMid,rvrbRT_tiedSize,0,-1,1|RTBass,rvrbRT_tiedSize,0,-2,1|"
       "CtrFrq,audibleHzRange,0,0,1|Q,rvrbQ,0,0,1|Gain,rvrbeqGain,0,0,1|"
       "MidLev,inc_0_100,0,0,1|BasLev,inc_0_100,0,0,1|RVLev,inc_0_100,0,0,1|"
       "Master,inc_0_100,0,0,1"},
      {"SGtRv", 18,
       "GGtRvb,moduleBoolean,0,0,1|PreDly,inc_0_100ms,0,0,1|Decay,rvrbDecay,0,0,1|"
       "StBlnd,inc_0_100,0,0,1|EnvlpL,rvrbRamp,0,0,1|EnvlpR,rvrbRamp,0,0,1|"
       "Diffsn,inc_1_10,0,0,1|LPF,audibleHzRange,0,0,1|AccDly,rvrbAccDly,0,0,1|"
       "AccLvL,inc_0_100,0,0,1|AccLvR,inc_0_100,0,0,1|,,0,0,1|LftLev,inc_0_100,0,0,1|"
       "RtLev,inc_0_100,0,0,1"},
      {"Dly5", 56,
       "Dly1.0,moduleBoolean,0,0,1|Delay,dly5Delay,0,0,2|Fdback,regenFdback,0,0,1|"
       "Level,inc_0_100,0,0,1|RptHld,dlyHold,0,0,1"},
      {"Pch2", 87,
       "PShift,moduleBoolean,0,0,1|Level,inc_0_100,0,0,1|,,0,0,1|Pitch,pchPitch,0,0,1|"
       "Detune,pchCents,0,0,1|,,0,0,1"},
      {"SPch", 42,
       "Spitch,moduleBoolean,0,0,1|Level,inc_0_100,0,0,1|PreDly,inc_0_100ms,0,0,1|"
       "Pitch,pchPitch,0,0,1|Detune,inc_0_100,0,0,1|Track,pchTrack,0,0,1|"
       "Regen,regenFdbackNeg,0,0,1"},
      {"Inv", 112, "Phase,otherPhase,0,0,1|,,0,0,1|InvLvl,inc_0_100,0,0,1"},
      {"Tone", 9, "Level,inc_0_100,0,0,1|Refrnc,tuneReference,0,0,1"},
  };
  // The item text is compared as a whole string, so titles, spacing and typos must match byte for
  // byte.
  for (const Case& c : cases) EXPECT_STREQ(row(c.shortName, c.number).parameterItems, c.params);
}

// Rows given as another row's item list repeat it; the DSP noise gate keeps
// the analog gate's items with its own reference values.
TEST(CatalogData, AliasRowsRepeatTheirItems) {
  struct Case {
    const char* shortName;
    int number;
    const char* as;
    int asNumber;
  } cases[] = {
      {"HPF", 66, "LPF", 65},   {"Notch", 6, "BPF", 61},   {"SDly1", 27, "Dly1", 24},
      {"SDly2", 23, "Dly2", 20}, {"SSmpl2", 59, "SSmpl1", 53}, {"SCho", 33, "Cho", 30},
      {"SDCho", 34, "DCho", 31}, {"DFla", 71, "Fla", 70},    {"SFla", 73, "Fla", 70},
      {"SArp", 49, "Arp", 48},   {"Shhh", 91, "Shh", 90},   {"DPha", 75, "Pha", 74},
      {"SPha", 76, "Pha", 74},   {"SWah", 39, "TWah", 62},  {"SDuc", 95, "Duc", 94},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(row(c.shortName, c.number).parameterItems, row(c.as, c.asNumber).parameterItems)
        << c.shortName;

  // Reference values are left out of the comparison because the two gates may differ there.
  std::vector<Item> dsp = items(row("NGt", 92)), analogGate = items(row("NGt", -6));
  ASSERT_EQ(dsp.size(), analogGate.size());
  for (size_t i = 0; i < dsp.size(); ++i) {
    EXPECT_EQ(dsp[i].title, analogGate[i].title);
    EXPECT_EQ(dsp[i].type, analogGate[i].type);
    EXPECT_EQ(dsp[i].wordCount, analogGate[i].wordCount);
  }
}

// The mixers' definitions follow from their size alone.
TEST(CatalogData, MixersFollowTheirPattern) {
  int mixers = 0;
  for (const ModuleType& m : kModuleTypes) {
    int n = 0, outs = 0;
    char x = 0, extra = 0;
    // A return of 3 with x equal to 'x' accepts only digits, 'x', digits and nothing more: "16x2"
    // gives 16 and 2, a trailing character would fill extra and give 4, and "4PCho" stops at 'C'
    // with 2.
    if (std::sscanf(m.shortName, "%d%c%d%c", &n, &x, &outs, &extra) != 3 || x != 'x') continue;
    ++mixers;
    EXPECT_EQ(m.inputs, n) << m.shortName;
    EXPECT_EQ(m.outputs, outs) << m.shortName;
    EXPECT_EQ(std::string(m.longName), std::string(m.shortName) + " Mixer");
    std::string want;
    // Joins items with '|', starting without a separator.
    auto add = [&want](const std::string& item) { want += (want.empty() ? "" : "|") + item; };
    if (outs == 1) {
      // The default input level falls with the input count: up to 4 inputs get 100, 5 to 8 get 75,
      // more get 50, so 6x1 gives each Lev item 75.
      int v = n <= 4 ? 100 : n <= 8 ? 75 : 50;
      for (int k = 1; k <= n; ++k)
        add("Lev" + std::to_string(k) + ",inc_0_100," + std::to_string(v) + ",0,1");
      add("OutLev,inc_0_100,100,0,1");
    } else {
      // These centre their last input; 3x3 does not.
      const std::set<std::string> centred = {"3x2", "5x2", "7x2", "5x3", "7x3"};
      bool centreLast = centred.count(m.shortName) > 0;
      for (int k = 1; k <= n; ++k) {
        std::string ks = std::to_string(k);
        // Odd inputs pan to 0 and even ones to 26; in a centring mixer the last input takes 13
        // instead, so 3x2 gives 0, 26, 13 while 3x3 gives 0, 26, 0.
        int pan = (k == n && centreLast) ? 13 : k % 2 ? 0 : 26;
        add("Input " + ks + " Lev,inc_0_100_barGraph,100,0,1");
        add("Input " + ks + " Pan,mixPan_barGraph," + std::to_string(pan) + ",0,1");
        add(",,0,0,1");
      }
      // Only two-output mixers end with OutL and OutR, so 7x3 has 7 × 3 = 21 words and 16x2 has 16
      // × 3 + 2 = 50, as the lookup test below expects.
      if (outs == 2) {
        add("OutL,inc_0_100,100,0,1");
        add("OutR,inc_0_100,100,0,1");
      }
    }
    EXPECT_EQ(m.parameterItems, want) << m.shortName;
  }
  EXPECT_EQ(mixers, 25);
}

TEST(CatalogLookup, ByNumber) {
  struct Case {
    int number;
    int row;
    const char *shortName, *longName;
    int wordCount;
    bool zarnel;
  } cases[] = {
      {-1, 0, "Comp", "Compressor", 4, false},
      {-7, 6, "MMix", "Master Mix", 1, false},
      {92, 73, "NGt", "Noise Gate", 8, false},
      {88, 17, "Cab", "Cabinet Emulator", 2, true},
      {6, 16, "Notch", "Notch Filter", 3, false},
      {121, 114, "7x3", "7x3 Mixer", 21, false},
      {107, 108, "16x2", "16x2 Mixer", 50, false},
  };
  for (const Case& c : cases) {
    const ModuleType* t = findModuleType(c.number);
    // Compares pointers, so the lookup must return the table's own row at that index, not a copy.
    ASSERT_EQ(t, &kModuleTypes[c.row]) << c.number;
    EXPECT_STREQ(t->shortName, c.shortName);
    EXPECT_STREQ(t->longName, c.longName);
    EXPECT_EQ(t->wordCount, c.wordCount) << c.number;
    EXPECT_EQ(t->zarnelEditionOnly, c.zarnel) << c.number;
  }
  // kMasterMixNumber resolves to row 6, which is MMix at -7.
  EXPECT_EQ(findModuleType(kMasterMixNumber), &kModuleTypes[6]);

  // Numbers no row has, inside and around the catalog's range and beyond a byte.
  for (int n : {0, 7, 1, 5, -8, 122, 127, 0x7F, 0xF7, 255, -1000, 100000})
    EXPECT_EQ(findModuleType(n), nullptr) << n;

  // Every row is found by its own number.
  for (const ModuleType& m : kModuleTypes) EXPECT_EQ(findModuleType(m.number), &m) << m.shortName;
}

TEST(CatalogLookup, ByName) {
  struct Case {
    const char* name;
    int number;  // 0: no row
    int ins, outs;
  } cases[] = {
      {"NGt", -6, -1, -1},  // the analog gate shadows the DSP Noise Gate (92)
      {"MMix", -7, 2, -1},  {"Comp", -1, -1, -1}, {"16x2", 107, 16, 2}, {"SDuc", 95, 3, 2},
      {"4PCho", 32, 1, 4},  {"ngt", 0, 0, 0},     {"", 0, 0, 0},        {"NGt ", 0, 0, 0},
      {"FUBAR", 0, 0, 0},   {"Noise Gate", 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Names match exactly and case-sensitively, so "ngt", "NGt " and the long name "Noise Gate"
    // find nothing; among repeated names the earlier row, the analog gate, wins.
    const ModuleType* t = findModuleTypeByName(c.name);
    if (c.number == 0) {
      EXPECT_EQ(t, nullptr) << "[" << c.name << "]";
      continue;
    }
    ASSERT_NE(t, nullptr) << "[" << c.name << "]";
    EXPECT_EQ(t->number, c.number) << "[" << c.name << "]";
    EXPECT_EQ(t->inputs, c.ins) << "[" << c.name << "]";
    EXPECT_EQ(t->outputs, c.outs) << "[" << c.name << "]";
  }
  // A name is compared whole, not up to an embedded terminator.
  EXPECT_EQ(findModuleTypeByName(std::string_view("Comp\0x", 6)), nullptr);
}

// The definitions parsed when the program is built are those of the rows'
// item texts, in order, and each names a value type the renderer knows,
// resolved once.
TEST(Catalog, ParsedDefinitionsFollowTheItemText) {
  int total = 0;
  for (const ModuleType& m : kModuleTypes) {
    // The parsed list is given as a pointer to its first definition and a count.
    const ParameterDefinitions parsed = parameterDefinitionsOf(m);
    std::string_view rest(m.parameterItems);
    int i = 0;
    // Splits the item text on '|' independently of parsedDefinitionsOf; an empty item text runs no
    // iterations and expects a count of 0.
    for (; !rest.empty(); ++i) {
      const size_t bar = rest.find('|');
      // substr with npos as the length takes the rest, so the last item is parsed whole.
      const ParameterDefinition expected = parseParameterDefinition(rest.substr(0, bar));
      // Once the last item is used, rest becomes empty and ends the loop.
      rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
      // ASSERT stops before parsed.first is read past its count.
      ASSERT_LT(i, parsed.count) << m.shortName;
      const ParameterDefinition& p = parsed.first[i];
      EXPECT_EQ(p.title, expected.title) << m.shortName << " " << i;
      EXPECT_EQ(p.typeName, expected.typeName) << m.shortName << " " << i;
      EXPECT_EQ(p.referenceValue, expected.referenceValue) << m.shortName << " " << i;
      EXPECT_EQ(p.tieOffsetWords, expected.tieOffsetWords) << m.shortName << " " << i;
      EXPECT_EQ(p.wordCount, expected.wordCount) << m.shortName << " " << i;
      // A placeholder names no value type; every other item a known one.
      EXPECT_EQ(p.valueType, p.typeName.empty() ? nullptr : findValueType(p.typeName))
          << m.shortName << " " << p.typeName;
      if (!p.typeName.empty()) {
        EXPECT_NE(p.valueType, nullptr) << m.shortName << " " << p.typeName;
      }
    }
    // Equality also rules out extra parsed definitions left after the text runs out.
    EXPECT_EQ(i, parsed.count) << m.shortName;
    total += parsed.count;
  }
  // The same item total as the data test counts with its own parser, tying the two readings of the
  // table together.
  EXPECT_EQ(total, 1043);
}

}  // namespace
}  // namespace tev
