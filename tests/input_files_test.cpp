// Standard input ("-") as the dump and as the link table.
#include "input_files.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using tevtest::readText;
using tevtest::runTev;
using tevtest::runTevWithInput;
using tevtest::TempDir;
using tevtest::writeText;

// Example files come from the source tree and are either written into the temporary directory or
// piped in as standard input.
std::string example(const std::string& name) {
  return readText(std::string(TEV_SOURCE_DIR) + "/examples/" + name);
}

// tm_mon counts from 0 and tm_year from 1900, so tm_mon 2 prints as month 3. No field is
// zero-padded.
std::string today() {
  const std::time_t now = std::time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  return std::to_string(t.tm_mon + 1) + "/" + std::to_string(t.tm_mday) + "/" +
         std::to_string(t.tm_year + 1900);
}

TEST(StandardInput, GivesTheListingOfTheFile) {
  TempDir dir;
  writeText("u5.syx", example("u5_chorus_echo.syx"));
  writeText("u5.lnk", example("u5_chorus_echo.lnk"));
  const std::string listing = runTev({"-n", "u5.syx", "u5.lnk"}).out;
  // Makes sure the reference listing shows real routing, so that two empty outputs cannot pass the
  // comparisons below.
  ASSERT_NE(listing.find("Cho  <- (Left Input)\n"), std::string::npos);
  const struct {
    std::vector<std::string> args;
    std::string input;
  } cases[] = {
      {{"-n", "-", "u5.lnk"}, example("u5_chorus_echo.syx")},
      {{"-n", "u5.syx", "-"}, example("u5_chorus_echo.lnk")},
      {{"-n", "--", "u5.syx", "-"}, example("u5_chorus_echo.lnk")},
      // Read once, for both: the link table first, the dump after it.
      {{"-n", "-", "-"}, example("u5_chorus_echo.lnk") + example("u5_chorus_echo.syx")},
  };
  for (const auto& c : cases) {
    const auto r = runTevWithInput(c.args, c.input);
    // The second and last arguments tell the cases apart in a failure message.
    EXPECT_EQ(r.status, 0) << c.args[1] << " " << c.args.back();
    EXPECT_EQ(r.out, listing) << c.args[1] << " " << c.args.back();
  }
  // The routing graph reads them so too.
  const auto graph = runTev({"--dot", "u5.syx", "u5.lnk"});
  ASSERT_EQ(graph.status, 0);
  EXPECT_EQ(runTevWithInput({"--dot", "u5.syx", "-"}, example("u5_chorus_echo.lnk")).out, graph.out);
  EXPECT_EQ(runTevWithInput({"--dot", "-", "u5.lnk"}, example("u5_chorus_echo.syx")).out, graph.out);
  // And so do the JSON document and a comparison.
  std::string json = runTev({"--json", "-n", "u5.syx", "u5.lnk"}).out;
  const std::string named = "\"dumpFile\": \"u5.syx\"";
  ASSERT_NE(json.find(named), std::string::npos);
  // The JSON names the dump file, so the reference differs only in this member when the dump comes
  // from "-".
  json.replace(json.find(named), named.size(), "\"dumpFile\": \"-\"");
  EXPECT_EQ(runTevWithInput({"--json", "-n", "-", "u5.lnk"}, example("u5_chorus_echo.syx")).out,
            json);
  writeText("f2.syx", example("f2_lead.syx"));
  const auto diff = runTev({"--diff", "u5.syx", "f2.syx", "u5.lnk"});
  // Two different dumps compared by name are expected to exit with 1.
  ASSERT_EQ(diff.status, 1);
  EXPECT_EQ(runTevWithInput({"--diff", "-", "f2.syx", "u5.lnk"}, example("u5_chorus_echo.syx")).out,
            diff.out);
}

// Nothing is looked up by the name "-"; the fall-back files still count,
// and the dump is dated by the run.
TEST(StandardInput, HasNoSideFilesOfItsOwn) {
  TempDir dir;
  // A file named after "-" with each side-file extension; if any of them were read, "WRONG FILE"
  // would appear in the output.
  for (const char* name : {"-.aut", "-.txt", "-.rig", "-.use", "-.atx"})
    writeText(name, "WRONG FILE\n");
  writeText("author.dat", "Fallback Author\n");
  writeText("rig.dat", "Fallback rig\n");
  writeText("U5.atx", "Saved section\n");
  writeText("u5.lnk", example("u5_chorus_echo.lnk"));
  const auto r = runTevWithInput({"-", "u5.lnk"}, example("u5_chorus_echo.syx"));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find("WRONG FILE"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("#   Author:        Fallback Author\n"
                       "#   Date Created:  " + today() + "\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("#       Fallback rig\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nSaved section\n"), std::string::npos);
}

// Calls tev::run in-process with nullptr where an input stream could go, so each attempt to read
// "-" fails.
TEST(StandardInput, ThatCannotBeRead) {
  TempDir dir;
  writeText("u5.syx", example("u5_chorus_echo.syx"));
  const std::vector<std::vector<std::string>> commandLines = {
      {"tev", "-n", "-"}, {"tev", "--list", "-"}, {"tev", "-n", "u5.syx", "-"}};
  std::vector<std::string> results;
  for (const auto& args : commandLines) {
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    // Ends argv with nullptr, as a C main receives it; the pointers come from strings in args,
    // which outlive the call.
    argv.push_back(nullptr);
    tev::Sink out, err;
    const int status = tev::run(static_cast<int>(args.size()), argv.data(), nullptr, out, err);
    // Joins status, output and error text with "|" so that one comparison checks all three.
    results.push_back(std::to_string(status) + "|" + out.text() + "|" + err.text());
  }
  EXPECT_EQ(results[0], "1||tev: ERROR: cannot open input file -.\n");
  EXPECT_EQ(results[1], "1||tev: ERROR: cannot open input file -.\n");
  // A link table that cannot be read is reported in the listing on the output sink, and the error
  // sink stays empty.
  EXPECT_EQ(results[2],
            "1|# ERROR: Cannot open algorithm link table file [-]\n"
            "# ERROR: Cannot determine algorithm structure. \n|");
}

// Uses a real shell pipe, so the built binary reads its own standard input.
TEST(StandardInput, RealBinaryReadsAPipe) {
  TempDir dir;
  writeText("f2.syx", example("f2_lead.syx"));
  const std::string bank = example("u5_chorus_echo.lnk") + example("f2_lead.syx");
  // The bank holds the link table text and then the f2 dump, written twice; the expected output
  // lists exactly two programs, each matching the listing of f2.syx by name and labelled "of -".
  writeText("bank.syx", bank + bank);
  int status = -1;
  const std::string piped = tevtest::shellOutput(
      std::string("cat bank.syx | ") + TEV_BINARY + " --all -n -", &status);
  EXPECT_EQ(status, 0);
  const std::string listing = runTev({"-n", "f2.syx"}).out;
  EXPECT_EQ(piped, "# Program 1 (Shimmer Lead) of -\n" + listing +
                       "\n# Program 2 (Shimmer Lead) of -\n" + listing);
}

}  // namespace
