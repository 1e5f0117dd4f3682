// Parsing one parameter item of the catalog into its definition.
#include "parameter_definition.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tev {
namespace {

TEST(ParseParameterDefinition, FieldsByPosition) {
  struct Case {
    const char* item;
    const char* title;
    const char* typeName;
    int referenceValue, tieOffsetWords, wordCount;
  } cases[] = {
      {" ,mvolDB,16,0,2", " ", "mvolDB", 16, 0, 2},
      {"Gain2,distGain_tiedType,10,-3,1", "Gain2", "distGain_tiedType", 10, -3, 1},
      {",,0,0,1", "", "", 0, 0, 1},  // a placeholder
      {"80 Hz,eqLevel,15,0,1", "80 Hz", "eqLevel", 15, 0, 1},
      // numbers read like atol: sign, leading blanks, trailing junk, empty
      {"T,t,+7, -2,3x", "T", "t", 7, -2, 3},
      {"T,t,\t\n12,-,-x", "T", "t", 12, 0, 0},
      {"T,t,,,", "T", "t", 0, 0, 0},
      // missing fields at the end stay empty or 0; extra ones are ignored
      {"Ratio,compRatio", "Ratio", "compRatio", 0, 0, 0},
      {"Ratio", "Ratio", "", 0, 0, 0},
      {"", "", "", 0, 0, 0},
      {"A,b,1,2,1,99,x", "A", "b", 1, 2, 1},
  };
  for (const auto& c : cases) {
    const ParameterDefinition d = parseParameterDefinition(c.item);
    EXPECT_EQ(d.title, c.title) << c.item;
    EXPECT_EQ(d.typeName, c.typeName) << c.item;
    EXPECT_EQ(d.referenceValue, c.referenceValue) << c.item;
    EXPECT_EQ(d.tieOffsetWords, c.tieOffsetWords) << c.item;
    EXPECT_EQ(d.wordCount, c.wordCount) << c.item;
    // Parsing resolves no value type; the catalog does that.
    EXPECT_EQ(d.valueType, nullptr) << c.item;
  }
}

// An item is a piece cut out of a longer list: the digits that follow the
// view are not part of its last number, and its texts point into the list.
TEST(ParseParameterDefinition, ReadsNothingBeyondTheView) {
  constexpr std::string_view kList = "Level,inc_0_100,50,0,12";
  const ParameterDefinition d = parseParameterDefinition(kList.substr(0, kList.size() - 1));
  EXPECT_EQ(d.wordCount, 1);
  EXPECT_EQ(d.title.data(), kList.data());
  EXPECT_EQ(d.typeName.data(), kList.data() + 6);
}

// The catalog parses its items when the program is built.
TEST(ParseParameterDefinition, WorksAtCompileTime) {
  constexpr ParameterDefinition kGain2 =
      parseParameterDefinition("Gain2,distGain_tiedType,10,-3,1");
  static_assert(kGain2.tieOffsetWords == -3 && kGain2.wordCount == 1);
  static_assert(parseFieldNumber(" -42x") == -42);
  SUCCEED();
}

}  // namespace
}  // namespace tev
