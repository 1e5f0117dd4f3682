// The listing writer: display names, the compact and verbose layouts.
#include "listing.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace tev {
namespace {

// Titles are literals: a parameter's title points into constant text.  Its
// display text points into a program's store; here into one kept for the test run.
LLmod module(const char* name, const char* longName,
             std::vector<std::pair<const char*, std::string>> titledTexts, int inMtraxII = 0) {
  static std::deque<std::string> texts;
  LLmod m;
  m.moduleName = name;
  m.longName = longName;
  m.inMtraxII = inMtraxII;
  for (auto& [title, text] : titledTexts) {
    LLparam p;
    p.info.title = title;
    p.TEVoutput = texts.emplace_back(text);
    m.param.push_back(p);
  }
  return m;
}

// The made-up five-module chain of the worked example.
ModuleChain workedExample() {
  return {
      module("Comp", "Compressor", {{"Compr", "On"}, {"Ratio", "3:1"}, {"Thresh", "-40dB"}, {"Level", "0 dB"}}),
      module("Dist", "Distortion",
             {{"Distrt", "On"}, {"Type", "Overdrive"}, {"", ""}, {"Gain1", "5.0"}, {"Gain2", ""}}),
      module("MVol", "Master Volume", {{" ", "0"}}),
      module("Cho", "Mono Chorus", {{"Chorus", "Off"}, {"Level", "100"}}),
      module("Cho", "Mono Chorus", {{"Chorus", "On"}, {"Level", "80"}}, 1),
  };
}

std::string list(ModuleChain chain, int isDual, int verbose) {
  Sink out, err;
  tev::Run run(out, err);
  run.opt.outputType = verbose;
  TEVmoduleOutput(run, chain, isDual);
  return out.text();
}

TEST(Listing, CompactOneChip) {
  EXPECT_EQ(list(workedExample(), 0, 0),
            "Comp (On, 3:1, -40dB, 0 dB)\n"
            "Dist (On, Overdrive, 5.0)\n"
            "MVol (0)\n"
            "ChoA (Off)\n"
            "ChoB (On, 80)\n");
}

TEST(Listing, VerboseOneChip) {
  EXPECT_EQ(list(workedExample(), 0, 1),
            "Comp (                      ### Compressor\n"
            "      On,                     # Compr\n"
            "      3:1,                    # Ratio\n"
            "      -40dB,                  # Thresh\n"
            "      0 dB                    # Level\n"
            "     )\n"
            "Dist (                      ### Distortion\n"
            "      On,                     # Distrt\n"
            "      Overdrive,              # Type\n"
            "      5.0                     # Gain1\n"
            "     )\n"
            "MVol (0)                    ### Master Volume\n"
            "ChoA (Off)                  ### Mono Chorus\n"
            "ChoB (                      ### Mono Chorus\n"
            "      On,                     # Chorus\n"
            "      80                      # Level\n"
            "     )\n");
}

TEST(Listing, CompactTwoChips) {
  ModuleChain chain = workedExample();
  EXPECT_EQ(list(chain, 1, 0),
            " iComp (On, 3:1, -40dB, 0 dB)\n"
            "  Dist (On, Overdrive, 5.0)\n"
            "  MVol (0)\n"
            "  ChoA (Off)\n"
            "iiChoB (On, 80)\n");
  // Without the second chip the chip flag is ignored.
  EXPECT_EQ(list(chain, 0, 0).substr(0, 5), "Comp ");
}

TEST(Listing, DisplayNamesAreStoredForTheLinkageListing) {
  ModuleChain chain = {module("4x2", "4x2 Mixer", {}), module("Dly", "Mono Delay", {}),
                       module("4x2", "4x2 Mixer", {}), module("4x2", "4x2 Mixer", {}, 1)};
  Sink out, err;
  tev::Run run(out, err);
  TEVmoduleOutput(run, chain, 1);
  EXPECT_EQ(chain[0].tevOutput, " i4x2A");
  EXPECT_EQ(chain[1].tevOutput, "  Dly");
  EXPECT_EQ(chain[2].tevOutput, "  4x2B");
  EXPECT_EQ(chain[3].tevOutput, "ii4x2C");
  // No listed parameter: an empty pair of parentheses.
  EXPECT_EQ(out.text().substr(0, 14), " i4x2A ()\n  Dl");
}

TEST(Listing, CompactWrapsBeforeSixtyColumns) {
  std::vector<std::pair<const char*, std::string>> values;
  for (const char* v : {"12dB", "10dB", "8dB", "6dB", "4dB", "2dB", "0dB", "-2dB", "-4dB", "-6dB",
                        "-8dB", "-10dB", "-12dB", "0dB", "2dB"})
    values.push_back({"band", v});
  values.push_back({"Level", "100"});
  EXPECT_EQ(list({module("GEQ15", "15 Band Graphic EQ", values)}, 0, 0),
            "GEQ15 (12dB, 10dB, 8dB, 6dB, 4dB, 2dB, 0dB, -2dB, -4dB, \n"
            "       -6dB, -8dB, -10dB, -12dB, 0dB, 2dB, 100)\n");
}

TEST(Listing, VerboseLongSingleValueTakesThreeLines) {
  EXPECT_EQ(list({module("MVol", "Master Volume", {{" ", "0 cc:EXP[-16dB,+15dB]"}})}, 0, 1),
            "MVol (                      ### Master Volume\n"
            "      0 cc:EXP[-16dB,+15dB]\n"
            "     )\n");
  // One character shorter still fits on one line.
  EXPECT_EQ(list({module("MVol", "Master Volume", {{" ", "0 cc:EXP[-16dB,+5dB]"}})}, 0, 1),
            "MVol (0 cc:EXP[-16dB,+5dB]) ### Master Volume\n");
}

TEST(Listing, SwitchedOffModulesAndTrailingPlaceholders) {
  ModuleChain chain = {
      module("Comp", "Compressor", {{"Compr", "Bypass"}, {"Ratio", "3:1"}}),
      module("Cho", "Mono Chorus", {{"Chorus", "Off cc:7[Off,On] fk[1]"}, {"Level", "100"}}),
      module("Pch2", "Smooth Pitch Shifter",
             {{"PShift", "On"}, {"Level", "100"}, {"", ""}, {"Pitch", "12"}, {"Detune", "0"}, {"", ""}}),
      // "Off" later in the list does not switch the module off.
      module("Dly", "Mono Delay", {{"Dly0.5", "On"}, {"RptHld", "Off"}, {"Level", "9"}}),
  };
  EXPECT_EQ(list(chain, 0, 0),
            "Comp (Bypass)\n"
            "Cho  (Off cc:7[Off,On] fk[1])\n"
            "Pch2 (On, 100, 12, 0)\n"
            "Dly  (On, Off, 9)\n");
  std::string verbose = list(chain, 0, 1);
  EXPECT_NE(verbose.find("      0                       # Detune\n     )\n"), std::string::npos)
      << verbose;
}

}  // namespace
}  // namespace tev
