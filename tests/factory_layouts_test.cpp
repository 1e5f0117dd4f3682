// The factory table: every factory algorithm's modules after the analog
// section, and where the second chip begins.
#include "factory_layouts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalog.h"
#include "dump_builder.h"
#include "test_support.h"

namespace tev {
namespace {

using tevtest::withAnalog;

// secondChipStart is an index into moduleNumbers, analog entries included, and 0 means one chip.
// count includes the seven analog entries as well.
TEST(FactoryAlgorithms, EveryAlgorithmHasItsModules) {
  struct Case {
    int number, count, secondChipStart;
  } cases[] = {
      {1, 13, 0},   {2, 14, 0},   {3, 13, 0},   {4, 13, 0},  {5, 12, 0},  {6, 13, 0},
      {7, 8, 0},    {8, 8, 0},    {9, 14, 0},   {10, 14, 0}, {11, 14, 0}, {12, 14, 0},
      {13, 13, 0},  {14, 16, 0},  {15, 13, 0},  {16, 15, 0}, {17, 15, 0}, {18, 11, 0},
      {19, 14, 0},  {20, 16, 0},  {21, 13, 0},  {22, 14, 0}, {23, 11, 0}, {24, 12, 0},
      {25, 12, 0},  {26, 14, 0},  {27, 15, 0},  {28, 12, 0}, {29, 7, 0},  {30, 8, 0},
      {31, 17, 11}, {32, 16, 13}, {33, 22, 20}, {34, 10, 0}, {35, 11, 0}, {36, 11, 0},
  };
  // There is one case per factory algorithm, so none goes unchecked.
  ASSERT_EQ(std::size(cases), static_cast<size_t>(kFactoryAlgorithmCount));
  for (const Case& c : cases) {
    SCOPED_TRACE("F" + std::to_string(c.number));
    const std::optional<AlgorithmLayout> layout = factoryAlgorithmLayout(c.number);
    ASSERT_TRUE(layout);
    EXPECT_FALSE(layout->isUser);
    EXPECT_EQ(layout->number, c.number);
    EXPECT_TRUE(layout->linkRecords.empty());
    const std::vector<int>& modules = layout->moduleNumbers;
    EXPECT_EQ(modules.size(), static_cast<size_t>(c.count));
    EXPECT_EQ(layout->secondChipStart, c.secondChipStart);
    ASSERT_GE(modules.size(), 7u);
    // The first seven entries are the analog section, which is the same for every algorithm.
    EXPECT_EQ(std::vector<int>(modules.begin(), modules.begin() + 7), withAnalog({}));
    // Every module after the analog section is a catalog DSP module.
    for (size_t i = 7; i < modules.size(); ++i) {
      const ModuleType* type = findModuleType(modules[i]);
      ASSERT_NE(type, nullptr) << "entry " << i << ": " << modules[i];
      EXPECT_GT(type->number, 0) << "entry " << i;
    }
    // The Zarnel edition brought F1, F28 and F34 to F36.
    const bool zarnel = c.number == 1 || c.number == 28 || c.number >= 34;
    EXPECT_EQ(layout->zarnelEditionOnly, zarnel);
  }
}

TEST(FactoryAlgorithms, ModuleListsAndSecondChip) {
  struct Case {
    int number;
    std::vector<int> modules;
    const char* firstOnSecondChip;  // null for one chip
  } cases[] = {
      {1, {88, 31, 24, 104, 10, 104}, nullptr},
      {2, {40, 100, 32, 110, 20, 81, 104}, nullptr},
      {29, {}, nullptr},
      {30, {9}, nullptr},
      {31, {100, 31, 71, 75, 44, 41, 106, 56, 81, 104}, "DDtn"},
      {32, {100, 36, 68, 79, 95, 104, 82, 18, 104}, "STrm"},
      {33, {101, 66, 65, 20, 81, 112, 66, 65, 20, 81, 112, 111, 82, 15, 104}, "SGig"},
      {36, {86, 100, 58, 110}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("F" + std::to_string(c.number));
    // The optional is dereferenced without a check because the test above asserts a layout for
    // each of 1 to 36, and findModuleType succeeding for every module.
    const AlgorithmLayout layout = *factoryAlgorithmLayout(c.number);
    EXPECT_EQ(layout.moduleNumbers, withAnalog(c.modules));
    if (c.firstOnSecondChip) {
      const int start = layout.secondChipStart;
      // Above 7 means at least one DSP module stays on the first chip. For F31, start 11 is the
      // fifth module after the analog section, 44, which must be DDtn. For F33, start 20 is the
      // fourteenth, 15, which must be SGig.
      ASSERT_GT(start, 7);
      // The index is bounded before the module is looked up.
      ASSERT_LT(start, static_cast<int>(layout.moduleNumbers.size()));
      EXPECT_STREQ(findModuleType(layout.moduleNumbers[static_cast<size_t>(start)])->shortName,
                   c.firstOnSecondChip);
    } else {
      EXPECT_EQ(layout.secondChipStart, 0);
    }
  }
}

// 64 and 100 are 63 + 1 and 63 + 37, the dump numbers of F1 and one past F36. The table takes
// F-numbers 1 to 36 only, so these give no layout either.
TEST(FactoryAlgorithms, NumbersOutsideTheTable) {
  for (int number : {0, -1, 37, 64, 100, -64, 100000})
    EXPECT_FALSE(factoryAlgorithmLayout(number)) << number;
}

}  // namespace
}  // namespace tev
