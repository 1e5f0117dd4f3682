// Parsing one parameter definition of the catalog into its fields.
#include "chain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tev {
namespace {

TEST(ParseParamInfo, FieldsByPosition) {
  struct Case {
    const char* def;
    const char* title;
    const char* type;
    int MIDIval, tiedInfo, wordSize;
  } cases[] = {
      {" ,mvolDB,16,0,2", " ", "mvolDB", 16, 0, 2},
      {"Gain2,distGain_tiedType,10,-3,1", "Gain2", "distGain_tiedType", 10, -3, 1},
      {",,0,0,1", "", "", 0, 0, 1},  // a placeholder
      {"80 Hz,eqLevel,15,0,1", "80 Hz", "eqLevel", 15, 0, 1},
      // numbers read like atol: sign, leading blanks, trailing junk, empty
      {"T,t,+7, -2,3x", "T", "t", 7, -2, 3},
      {"T,t,,,", "T", "t", 0, 0, 0},
      // missing fields at the end stay empty or 0; extra ones are ignored
      {"Ratio,compRatio", "Ratio", "compRatio", 0, 0, 0},
      {"Ratio", "Ratio", "", 0, 0, 0},
      {"", "", "", 0, 0, 0},
      {"A,b,1,2,1,99,x", "A", "b", 1, 2, 1},
  };
  for (const auto& c : cases) {
    ParamInfo p = parseParamInfo(c.def);
    EXPECT_EQ(p.title, c.title) << c.def;
    EXPECT_EQ(p.type, c.type) << c.def;
    EXPECT_EQ(p.MIDIval, c.MIDIval) << c.def;
    EXPECT_EQ(p.tiedInfo, c.tiedInfo) << c.def;
    EXPECT_EQ(p.wordSize, c.wordSize) << c.def;
  }
}

// A definition is a piece cut out of a longer list: the digits that follow
// the view are not part of its last number.
TEST(ParseParamInfo, ReadsNothingBeyondTheView) {
  std::string_view list = "Level,inc_0_100,50,0,12";
  ParamInfo p = parseParamInfo(list.substr(0, list.size() - 1));
  EXPECT_EQ(p.wordSize, 1);
}

// Texts are put together piece by piece; a text under way when its block
// fills moves on whole, and every text finished before keeps its view.
TEST(TextStore, TextsOutliveTheBlocksThatFill) {
  TextStore store;
  std::vector<std::string_view> views;
  std::vector<std::string> expected;
  for (int i = 0; i < 3000; ++i) {
    std::string text = "T" + std::to_string(i) + (i % 7 == 0 ? std::string(i % 50, 'x') : "");
    store.append(text.substr(0, text.size() / 2));
    store += text[text.size() / 2];
    store.append(std::string_view(text).substr(text.size() / 2 + 1));
    views.push_back(store.finish());
    expected.push_back(text);
  }
  store.append(std::string(20000, 'y'));  // longer than a block
  EXPECT_EQ(store.finish(), std::string(20000, 'y'));

  TextStore moved = std::move(store);
  for (size_t i = 0; i < views.size(); ++i) ASSERT_EQ(views[i], expected[i]) << i;
  moved.append("z", 1);
  EXPECT_EQ(moved.finish(), "z");
}

}  // namespace
}  // namespace tev
