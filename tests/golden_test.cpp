// The golden listings: the complete output of the bundled examples and of
// hand-made dumps of the rich cases, in the option sets that matter and in
// every other output form (JSON, DOT, banks, differences), byte for byte.  tests/golden/cases.txt lists them; tests/golden/regenerate.sh
// rewrites the expected files and is never run by the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "golden_cases.h"
#include "test_support.h"

namespace {

TEST(Golden, EveryCaseMatchesByteForByte) {
  setenv("TZ", "UTC", 1);
  tzset();
  const std::vector<tevtest::GoldenCase> cases = tevtest::readGoldenCases();
  ASSERT_GT(cases.size(), 40u);
  const std::string golden = std::string(TEV_SOURCE_DIR) + "/tests/golden/";
  for (const tevtest::GoldenCase& c : cases) {
    SCOPED_TRACE(c.name);
    tevtest::TempDir dir;
    ASSERT_TRUE(tevtest::copyGoldenFiles(c));
    const tevtest::RunResult r = tevtest::runTev(c.args);
    EXPECT_EQ(r.out, tevtest::readText(golden + c.name + ".out"));
    EXPECT_EQ(r.err, tevtest::readText(golden + c.name + ".err"));
    EXPECT_EQ(std::to_string(r.status) + "\n", tevtest::readText(golden + c.name + ".status"));
  }
}

}  // namespace
