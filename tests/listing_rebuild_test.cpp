// --from-listing against the golden listings, the independently checked
// record of how every program lists: each golden listing of a program (the
// forms -n, -vn, -v, -c, -p and the one with comment blocks) read back on
// its input as the base gives a dump that lists, in that same form and
// beside the same side files, as the golden file byte for byte; read back
// alone, one that lists so but for the report lines of a damaged input (a
// rebuilt dump is whole).  The -v listing also after mail has made its line
// ends CRLF and its runs of blanks tabs.
#include "listing_rebuild.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "golden_cases.h"
#include "test_support.h"

namespace {

// CRLF line ends and a tab for every run of eight blanks.
std::string mailed(const std::string& listing) {
  std::string out;
  for (size_t i = 0; i < listing.size(); ++i) {
    if (listing.compare(i, 8, "        ") == 0) {
      out += '\t';
      i += 7;
    } else if (listing[i] == '\n') {
      out += "\r\n";
    } else {
      out += listing[i];
    }
  }
  return out;
}

void writeFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

TEST(ListingRebuild, EveryGoldenListingReadBackListsAsTheGoldenFile) {
  setenv("TZ", "UTC", 1);
  tzset();
  const std::set<std::string> listingForms = {"", "-n", "-vn", "-v", "-c", "-p"};
  const std::string golden = std::string(TEV_SOURCE_DIR) + "/tests/golden/";
  size_t checked = 0;
  for (const tevtest::GoldenCase& c : tevtest::readGoldenCases()) {
    std::string form;
    for (const std::string& o : c.options) form += o;
    if (!listingForms.count(form) || c.fileArgs.empty()) continue;
    const std::string listing = tevtest::readText(golden + c.name + ".out");
    // Only listings of a program: not the messages of a file that holds none.
    if (listing.find("#  Device ID") == std::string::npos) continue;
    std::vector<std::pair<std::string, std::string>> texts = {{"as listed", listing}};
    if (form == "-v") texts.push_back({"CRLF and tabs", mailed(listing)});
    for (const auto& [how, text] : texts) {
      for (const bool isOnBase : {false, true}) {
        SCOPED_TRACE(c.name + " " + how + (isOnBase ? " on its input" : " alone"));
        tevtest::TempDir dir;
        ASSERT_TRUE(tevtest::copyGoldenFiles(c));
        writeFile("listing.tev", text);
        const std::string& dump = c.fileArgs.front();
        std::vector<std::string> back{"--from-listing", "listing.tev"};
        back.insert(back.end(), c.fileArgs.begin() + 1, c.fileArgs.end());
        if (isOnBase) back.insert(back.end(), {"--base", dump});
        const tevtest::RunResult rebuilt = tevtest::runTev(back);
        ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
        writeFile(dump, rebuilt.out);
        ASSERT_TRUE(tevtest::setGoldenTime(dump));
        EXPECT_EQ(tevtest::runTev(c.args).out,
                  isOnBase ? listing : tevtest::withoutReportLines(listing));
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 40u);
}

}  // namespace
