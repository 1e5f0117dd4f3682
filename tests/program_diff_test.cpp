// Comparing two programs: "tev --diff" run in-process on built dumps, and
// its JSON document checked against the schema.
#include "program_diff.h"
#include "program_diff_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "json_document.h"
#include "test_support.h"

namespace {

using tevtest::DumpBuilder;
using tevtest::jsonAt;
using tevtest::jsonText;
using tevtest::LinkTableBuilder;
using tevtest::parseJson;
using tevtest::runTev;
using tevtest::TempDir;
using tevtest::writeFile;

// Where the example's words lie in DumpBuilder::words.
constexpr size_t kDly2Delay = 28 + 7 + 3 + 8 + 17 + 1;  // tenths of a second, then milliseconds
constexpr size_t kSecondController = 1;                  // controller 7 on the shifter's level

// The example on F2 against a copy with one value, one controller bound, one
// slot and the program name changed.
DumpBuilder editedF2Lead() {
  DumpBuilder d = tevtest::exampleF2Lead();
  d.programName = tevtest::text("Shimmer Lead 2");
  d.words[kDly2Delay + 1] = 0;                  // 0.425 -> 0.300
  d.controllers[kSecondController].max1 = 80;   // cc:7[0,100] -> cc:7[0,80]
  d.slots[2] = 255;                             // fk[3] off the compressor
  return d;
}

// The example's words for the modules F2 and F4 share (the analog section,
// Pch, 2x1, 4PCho, 5x2), then F4's own, all 1.
DumpBuilder f4WithF2Words() {
  DumpBuilder d = tevtest::exampleF2Lead();
  d.algorithm = 67;
  d.words.resize(28 + 7 + 3 + 8 + 17);
  d.words.insert(d.words.end(), 12 + 20, 1);  // 4TDly2, 6x2
  return d;
}

// A program on U5: Cho, Dly and 2x1 after the analog section.
DumpBuilder chorusEcho() {
  DumpBuilder d;
  d.algorithm = 4;
  d.programName = tevtest::text("Chorus Echo");
  d.algorithmName = tevtest::text("ChoDly");
  d.words = tevtest::analogWords();
  d.words.insert(d.words.end(), {1, 60, 40, 30, 20, 0,  // Cho
                                 1, 3, 0, 30, 50, 0,    // Dly
                                 100, 80, 100});        // 2x1
  return d;
}

// Its link table, with the mixer's two inputs in either order.
LinkTableBuilder chorusEchoLinks(bool delayFirst) {
  LinkTableBuilder l;
  std::vector<std::pair<int, int>> mixed = {{2, 1}, {3, 1}};
  if (delayFirst) std::swap(mixed[0], mixed[1]);
  l.records = {{0x7F, {}, 1},        {0x7F, {}, 1},     {30, {{0, 1}}, 1},
               {28, {{2, 1}}, 1},    {100, mixed, 1},   {0x7F, {{4, 1}, {4, 1}}, 0}};
  return l;
}

TEST(ProgramDiff, ProgramAgainstItselfPrintsNothing) {
  TempDir dir;
  writeFile("a.syx", tevtest::exampleF2Lead().build());
  DumpBuilder withLeadingMessage = tevtest::exampleF2Lead();
  withLeadingMessage.leadingMessage = true;
  writeFile("b.syx", withLeadingMessage.build());
  for (const char* other : {"a.syx", "b.syx"}) {
    auto r = runTev({"--diff", "a.syx", other});
    EXPECT_EQ(r.status, 0) << other;
    EXPECT_EQ(r.out, "") << other;
    EXPECT_EQ(r.err, "") << other;
  }
}

TEST(ProgramDiff, EditedCopyShowsExactlyItsChanges) {
  TempDir dir;
  writeFile("a.syx", tevtest::exampleF2Lead().build());
  writeFile("b.syx", editedF2Lead().build());
  auto r = runTev({"--diff", "a.syx", "b.syx"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "  Program Name  Shimmer Lead          -> Shimmer Lead 2\n"
            "  Comp  Compr   On fk[3]              -> On\n"
            "  Pch   Level   100 cc:7[0,100] fk[1] -> 100 cc:7[0,80] fk[1]\n"
            "  Dly2  Delay   0.425                 -> 0.300\n");
}

TEST(ProgramDiff, AnotherFactoryAlgorithmRemovesAndAddsModules) {
  TempDir dir;
  writeFile("f2.syx", tevtest::exampleF2Lead().build());
  writeFile("f4.syx", f4WithF2Words().build());
  auto r = runTev({"--diff", "f2.syx", "f4.syx"});
  EXPECT_EQ(r.status, 1);
  // The analog section and the four modules both algorithms start with are
  // matched and the same; the rest goes and comes.
  EXPECT_EQ(r.out,
            "  Algorithm  F2 -> F4\n"
            "- Dly2    Mono Delay 2.0 Sec\n"
            "- Pan     Auto Panner\n"
            "- 4x2     4x2 Mixer\n"
            "+ 4TDly2  4 Tap Delay 2.0 Sec\n"
            "+ 6x2     6x2 Mixer\n");
}

TEST(ProgramDiff, UserAlgorithmsWithDifferentLinks) {
  TempDir dir;
  writeFile("a.syx", chorusEcho().build());
  writeFile("b.syx", chorusEcho().build());
  writeFile("a.lnk", chorusEchoLinks(false).build());
  writeFile("b.lnk", chorusEchoLinks(true).build());

  // One link table given applies to both programs.
  auto same = runTev({"--diff", "a.syx", "b.syx", "a.lnk"});
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.out, "");

  auto r = runTev({"--diff", "a.syx", "b.syx", "a.lnk", "b.lnk"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "- 2x1  <- (Cho Out 1, Dly Out 1)\n"
            "+ 2x1  <- (Dly Out 1, Cho Out 1)\n");

  // A module more in B's algorithm: its module line, then its linkage row.
  LinkTableBuilder longer = chorusEchoLinks(false);
  longer.records.insert(longer.records.end() - 1, {81, {{4, 1}}, 2});  // Pan after the mixer
  longer.records.back().links = {{5, 1}, {5, 2}};
  writeFile("c.lnk", longer.build());
  DumpBuilder c = chorusEcho();
  c.words.insert(c.words.end(), {1, 50, 100, 100});  // Pan
  writeFile("c.syx", c.build());
  auto added = runTev({"--diff", "a.syx", "c.syx", "a.lnk", "c.lnk"});
  EXPECT_EQ(added.status, 1);
  EXPECT_EQ(added.out,
            "+ Pan   Auto Panner\n"
            "+ Pan   <- (2x1 Out 1)\n"
            "- MMix  <- (2x1 Out 1, 2x1 Out 1)\n"
            "+ MMix  <- (Pan Out 1, Pan Out 2)\n");
}

TEST(ProgramDiff, TroubleOnEitherSideIsStatusTwo) {
  TempDir dir;
  writeFile("good.syx", tevtest::exampleF2Lead().build());
  writeFile("user.syx", chorusEcho().build());
  tevtest::writeText("text.syx", "not a dump at all\n");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--diff", "text.syx", "good.syx"},
       "tev: ERROR: text.syx is not a valid QMX-7400 SYSEX Program Dump file.\n"},
      {{"--diff", "good.syx", "text.syx"},
       "tev: ERROR: text.syx is not a valid QMX-7400 SYSEX Program Dump file.\n"},
      {{"--diff", "--json", "missing.syx", "text.syx"},
       "tev: ERROR: cannot open input file missing.syx.\n"
       "tev: ERROR: text.syx is not a valid QMX-7400 SYSEX Program Dump file.\n"},
      {{"--diff", "good.syx", "user.syx"},
       "tev: ERROR: user.syx is on user algorithm U5, and no algorithm link table file is "
       "named.\n"},
      {{"--diff", "user.syx", "good.syx", "none.lnk"},
       "tev: ERROR: cannot determine the algorithm structure of user.syx: cannot open algorithm "
       "link table file [none.lnk].\n"},
      {{"--diff", "good.syx", "--jsn", "good.syx"}, "tev: ERROR: unknown option --jsn.\n"},
  };
  for (const Case& c : cases) {
    auto r = runTev(c.args);
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.err, c.err);
  }
  // One file named: the message and the usage text.
  auto one = runTev({"--diff", "good.syx"});
  EXPECT_EQ(one.status, 2);
  EXPECT_EQ(one.err, "tev: ERROR: --diff compares two program dump files; please name both.\n\n");
  EXPECT_EQ(one.out.rfind("Usage: tev ", 0), 0u);

  // Differences that cannot be written are trouble too, not "different".
  writeFile("other.syx", editedF2Lead().build());
  int status = -1;
  tevtest::shellOutput(std::string(TEV_BINARY) + " --diff good.syx other.syx >/dev/full 2>err.txt",
                       &status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(tevtest::readText("err.txt").rfind("tev: cannot write standard output: ", 0), 0u);
}

// A raw change that leaves the text alone shows the raw words; a tied value
// shows when only the value selecting its row moved (Gain2 has no text on
// the clean tube), also on a module switched off.
TEST(ProgramDiff, ChangesTheTextsAloneWouldHide) {
  TempDir dir;
  writeFile("a.syx", tevtest::exampleF2Lead().build());
  DumpBuilder b = tevtest::exampleF2Lead();
  b.words[0] = 3;  // the compressor's switch: raw 1 and raw 3 both read "On"
  b.words[5] = 2;  // the distortion type, which selects the row of Gain2
  writeFile("b.syx", b.build());
  auto r = runTev({"--diff", "a.syx", "b.syx"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "  Comp  Compr  On fk[3] (raw 1) -> On fk[3] (raw 3)\n"
            "  Dist  Type   DistortedTube    -> Clean Tube\n"
            "  Dist  Gain2  5.0              ->\n");
}

// Validates every document against doc/tev-diff.schema.json with python3's
// jsonschema (Debian: python3-jsonschema, which make test installs).
void expectValidDocuments(const std::vector<std::string>& files) {
  std::string command = "python3 -c 'import json, sys, jsonschema\n"
                        "schema = json.load(open(sys.argv[1]))\n"
                        "jsonschema.Draft202012Validator.check_schema(schema)\n"
                        "for f in sys.argv[2:]:\n"
                        "    jsonschema.validate(json.load(open(f)), schema,"
                        " cls=jsonschema.Draft202012Validator)\n"
                        "print(\"valid\")' " TEV_SOURCE_DIR "/doc/tev-diff.schema.json";
  for (const std::string& f : files) command += " " + f;
  int status = -1;
  const std::string out = tevtest::shellOutput(command + " 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, "valid\n");
}

TEST(ProgramDiff, JsonDocumentsFollowTheSchema) {
  TempDir dir;
  writeFile("a.syx", tevtest::exampleF2Lead().build());
  writeFile("b.syx", editedF2Lead().build());
  writeFile("f4.syx", f4WithF2Words().build());
  writeFile("u.syx", chorusEcho().build());
  writeFile("a.lnk", chorusEchoLinks(false).build());
  writeFile("b.lnk", chorusEchoLinks(true).build());
  struct Case {
    const char* file;
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {"same.json", {"a.syx", "a.syx"}, 0},
      {"edited.json", {"a.syx", "b.syx"}, 1},
      {"algorithm.json", {"f4.syx", "a.syx"}, 1},
      {"links.json", {"u.syx", "u.syx", "a.lnk", "b.lnk"}, 1},
      {"user-factory.json", {"u.syx", "a.syx", "a.lnk"}, 1},
  };
  std::vector<std::string> files;
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--diff", "--json"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = runTev(args);
    EXPECT_EQ(r.status, c.status) << c.file;
    tevtest::writeText(c.file, r.out);
    files.push_back(c.file);
  }
  expectValidDocuments(files);

  const rapidjson::Document edited = parseJson(tevtest::readText("edited.json"));
  EXPECT_EQ(jsonText(edited, "/same"), "false");
  EXPECT_EQ(jsonText(edited, "/names/0/b"), R"("Shimmer Lead 2")");
  const rapidjson::Value& level = jsonAt(edited, "/modules/1/parameters/0");
  EXPECT_EQ(jsonText(level, "/title"), R"("Level")");
  EXPECT_EQ(jsonText(level, "/changes"), R"(["controller"])");
  EXPECT_EQ(jsonText(level, "/a/controller/upper"), R"("100")");
  EXPECT_EQ(jsonText(level, "/b/controller/upperRaw"), "[80,0]");
  EXPECT_EQ(jsonText(level, "/b/slots"), "[1]");

  const rapidjson::Document links = parseJson(tevtest::readText("links.json"));
  EXPECT_EQ(jsonText(links, "/routing/0/b/inputs"), R"(["Dly Out 1","Cho Out 1"])");
  EXPECT_TRUE(jsonAt(parseJson(tevtest::readText("user-factory.json")), "/routing").IsNull());
  EXPECT_EQ(jsonText(parseJson(tevtest::readText("same.json")), "/same"), "true");
}

}  // namespace
