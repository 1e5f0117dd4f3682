// The JSON document (--json): valid JSON in every case, the same facts as the
// listing, keys in the order of the schema, and the rules of the mode.
#include <algorithm>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "comment_blocks.h"
#include "file_io.h"
#include "input_files.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using tevtest::ByteVec;
using tevtest::DumpBuilder;
using tevtest::LinkRecord;
using tevtest::LinkTableBuilder;
using tevtest::runTev;
using tevtest::TempDir;
using tevtest::writeFile;
using tevtest::writeText;

constexpr int kCho = 30, kDly = 28, k2x1 = 100, kNode = 0x7F;

// The document of a run, which must parse.
Json parseDocument(const std::string& text) {
  EXPECT_TRUE(Json::accept(text)) << text;
  return Json::parse(text, nullptr, false);
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string trimmedRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// ---------------------------------------------------------------------------
// The verbose listing (-v -n) read back into its parts, to hold the document
// against.  Only the tests read a listing.

struct ListedModule {
  std::string name, longName;
  std::vector<std::string> texts;
  std::vector<std::string> titles;  // "" where the layout shows none
};

struct VerboseListing {
  std::vector<std::string> diagnostics;
  std::vector<std::string> headerLines;
  std::vector<ListedModule> modules;
  std::vector<std::string> linkageLines;
};

VerboseListing readVerboseListing(const std::string& text) {
  VerboseListing listing;
  const std::vector<std::string> lines = linesOf(text);
  size_t i = 0;
  while (i < lines.size() && lines[i].find("#  Device ID") == std::string::npos)
    listing.diagnostics.push_back(lines[i++]);
  for (int k = 0; k < 4 && i < lines.size(); ++k) listing.headerLines.push_back(lines[i++]);
  ++i;  // the blank line after them
  while (i < lines.size() && !lines[i].empty()) {
    const std::string& head = lines[i++];
    ListedModule m;
    const size_t open = head.find(" (");
    const size_t mark = head.find("### ");
    m.name = head.substr(0, open);
    m.longName = head.substr(mark + 4);
    const std::string inline_ = trimmedRight(head.substr(open + 2, mark - open - 2));
    if (!inline_.empty()) {
      // "Name (text)   ### Long name": a module that shows one parameter.
      m.texts.push_back(inline_.substr(0, inline_.size() - 1));
      m.titles.push_back("");
      listing.modules.push_back(m);
      continue;
    }
    // A line per parameter, "text,  # Title", up to the closing parenthesis.
    for (; i < lines.size() && trimmedRight(lines[i]) != std::string(m.name.size() + 1, ' ') + ")";
         ++i) {
      std::string line = lines[i].substr(m.name.size() + 2);
      std::string title;
      const size_t titleAt = line.rfind(" # ");
      if (titleAt != std::string::npos) {
        title = line.substr(titleAt + 3);
        line = trimmedRight(line.substr(0, titleAt));
        if (!line.empty() && line.back() == ',') line.pop_back();
      }
      m.texts.push_back(line);
      m.titles.push_back(title);
    }
    ++i;
    listing.modules.push_back(m);
  }
  for (++i; i < lines.size(); ++i) listing.linkageLines.push_back(lines[i]);
  return listing;
}

// A parameter's text as the listing shows it, put together from the
// document's facts: the value text, the controller and the slots.
std::string listedTextOf(const Json& parameter) {
  std::string text = parameter["valueText"];
  const Json& c = parameter["controller"];
  if (!c.is_null()) {
    text += c["sourceName"].is_null() ? " cc[" : " cc:" + c["sourceName"].get<std::string>() + "[";
    text +=
        c["lower"]["text"].get<std::string>() + "," + c["upper"]["text"].get<std::string>() + "]";
  }
  for (const Json& key : parameter["slots"]) text += " fk[" + std::to_string(key.get<int>()) + "]";
  return text;
}

std::string padded(const std::string& s, size_t width) {
  return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

// Holds one program of the document against the verbose listing of the same
// files: header lines, diagnostics, module and parameter order, every text
// with its controller and slot marks, and the linkage section.
void expectSameFacts(const Json& program, const std::string& verbose) {
  const VerboseListing listing = readVerboseListing(verbose);

  std::vector<std::string> messages;
  for (const Json& d : program["diagnostics"]) messages.push_back(d["message"]);
  EXPECT_EQ(messages, listing.diagnostics);

  ASSERT_EQ(listing.headerLines.size(), 4u);
  EXPECT_EQ(listing.headerLines[0], padded(program["device"], 30) + "#  Device ID");
  const std::string version = program["softwareVersion"];
  const std::string card = program["expansionCard"].is_null()
                               ? ""
                               : "  #  " + program["expansionCard"].get<std::string>();
  EXPECT_EQ(listing.headerLines[1], padded(version + card, 30) + "#  Software Version ");
  EXPECT_EQ(listing.headerLines[2], padded(program["name"], 30) + "#  Program Name");
  EXPECT_EQ(listing.headerLines[3], padded(program["algorithm"]["name"], 30) + "#  Algorithm");

  ASSERT_EQ(listing.modules.size(), program["modules"].size());
  for (size_t m = 0; m < listing.modules.size(); ++m) {
    const Json& module = program["modules"][m];
    const ListedModule& listed = listing.modules[m];
    SCOPED_TRACE(listed.name);
    EXPECT_EQ(listed.name, module["displayName"]);
    EXPECT_EQ(listed.longName, module["longName"]);
    // The verbose layout shows exactly the listed parameters.
    std::vector<std::string> texts, titles;
    for (const Json& p : module["parameters"]) {
      if (!p["listed"]) continue;
      texts.push_back(listedTextOf(p));
      titles.push_back(p["title"]);
    }
    EXPECT_EQ(texts, listed.texts);
    for (size_t k = 0; k < titles.size() && k < listed.titles.size(); ++k)
      if (!listed.titles[k].empty()) {
        EXPECT_EQ(titles[k], listed.titles[k]);
      }
  }

  std::vector<std::string> linkage;
  if (!program["routing"].is_null()) {
    const Json& mismatch = program["routing"]["mismatch"];
    if (!mismatch.is_null()) {
      const std::string expected =
          program["modules"][mismatch["expectedModule"].get<size_t>()]["shortName"];
      linkage.push_back("mismatch before " + expected);
    }
    for (const Json& line : program["routing"]["lines"]) linkage.push_back(line);
  }
  std::vector<std::string> listedLinkage = listing.linkageLines;
  if (!listedLinkage.empty() && listedLinkage[0].find(" doesn't match ") != std::string::npos)
    listedLinkage[0] =
        "mismatch before " + listedLinkage[0].substr(listedLinkage[0].rfind(' ') + 1);
  EXPECT_EQ(linkage, listedLinkage);
}

struct ConversionCase {
  std::string what;
  std::vector<std::pair<std::string, ByteVec>> files;
  std::vector<std::string> names;  // the file arguments
  int status = 0;
};

ByteVec bytesOfFile(const std::string& path) {
  const std::string text = tevtest::readText(path);
  return ByteVec(text.begin(), text.end());
}

std::vector<ConversionCase> exampleCases() {
  const std::string source = std::string(TEV_SOURCE_DIR) + "/";
  auto file = [&](const std::string& path) {
    return std::make_pair(fs::path(path).filename().string(), bytesOfFile(source + path));
  };
  return {
      {"F2 example", {file("examples/f2_lead.syx")}, {"f2_lead.syx"}},
      {"F33 example", {file("examples/f33_dual.syx")}, {"f33_dual.syx"}},
      {"U5 example",
       {file("examples/u5_chorus_echo.syx"), file("examples/u5_chorus_echo.lnk")},
       {"u5_chorus_echo.syx", "u5_chorus_echo.lnk"}},
      {"data error", {file("tests/golden/inputs/data_error.syx")}, {"data_error.syx"}},
      {"markup names", {file("tests/golden/inputs/markup_name.syx")}, {"markup_name.syx"}},
      {"Zarnel controllers",
       {file("tests/golden/inputs/zarnel_controllers.syx")},
       {"zarnel_controllers.syx"}},
      {"user algorithm on two chips",
       {file("tests/golden/inputs/user_dual.syx"), file("tests/golden/inputs/user_dual.lnk")},
       {"user_dual.syx", "user_dual.lnk"}},
  };
}

// Every factory algorithm with its words at 1 and at 3 (which takes some
// tied values out of their tables), controllers of named and unnamed sources
// spread over the chain, and two slots on one parameter.
std::vector<ConversionCase> factoryCases() {
  std::vector<ConversionCase> cases;
  for (int f = 1; f <= tev::kFactoryAlgorithmCount; ++f) {
    for (int value : {1, 3}) {
      DumpBuilder d = tevtest::factoryDump(63 + f, value);
      d.controllers = {{7, 0, 1, 0, 0, 0},    {128, 16, 31, 0, 0, 0}, {140, 29, 2, 0, 1, 0},
                       {141, 40, 3, 1, 1, 0}, {200, 55, 9, 2, 4, 1},  {7, 16, 0, 0, 0, 0}};
      d.slots[0] = 29;
      d.slots[1] = 40;
      d.slots[2] = 40;
      cases.push_back({"F" + std::to_string(f) + " at " + std::to_string(value),
                       {{"p.syx", d.build()}},
                       {"p.syx"}});
    }
  }
  return cases;
}

// U5 on a chorus into a delay, both into a 2x1 mixer.
DumpBuilder u5() {
  DumpBuilder d;
  d.algorithm = 4;
  d.algorithmName = tevtest::text("ChoDly");
  d.words = tevtest::analogWords();
  for (int w : {1, 60, 40, 30, 20, 0, 1, 3, 0, 30, 50, 0, 100, 80, 100}) d.words.push_back(w);
  return d;
}

LinkTableBuilder u5Links(std::vector<std::pair<int, int>> choInputs,
                         std::vector<std::pair<int, int>> mixInputs, int delay = kDly) {
  LinkTableBuilder l;
  l.records = {{kNode, {}, 1},       {kNode, {}, 1},       {kCho, choInputs, 1},
               {delay, {{2, 1}}, 1}, {k2x1, mixInputs, 1}, {kNode, {{4, 1}, {4, 1}}, 0}};
  return l;
}

std::vector<ConversionCase> userCases() {
  auto userCase = [](std::string what, const LinkTableBuilder& links, int status = 0) {
    return ConversionCase{
        what, {{"p.syx", u5().build()}, {"p.lnk", links.build()}}, {"p.syx", "p.lnk"}, status};
  };
  return {
      userCase("right input, then both outputs", u5Links({{1, 2}}, {{2, 1}, {3, 2}})),
      userCase("a mixer input without a link", u5Links({{0, 1}}, {{3, 1}})),
      userCase("nodes beyond the last module", u5Links({{200, 1}}, {{255, 2}, {6, 3}})),
      // The program's words outnumber the table's modules' (status 1), yet
      // both say the same.
      userCase("a record of a module the catalog lacks", u5Links({{0, 1}}, {{2, 1}, {3, 1}}, 1), 1),
  };
}

TEST(JsonDocument, AgreesWithTheVerboseListing) {
  std::vector<ConversionCase> cases = exampleCases();
  for (std::vector<ConversionCase> more : {factoryCases(), userCases()})
    cases.insert(cases.end(), more.begin(), more.end());
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const auto& [name, bytes] : c.files) writeFile(name, bytes);
    std::vector<std::string> verboseArgs = {"-v", "-n"}, jsonArgs = {"--json"};
    verboseArgs.insert(verboseArgs.end(), c.names.begin(), c.names.end());
    jsonArgs.insert(jsonArgs.end(), c.names.begin(), c.names.end());
    const tevtest::RunResult verbose = runTev(verboseArgs);
    const tevtest::RunResult json = runTev(jsonArgs);
    ASSERT_EQ(verbose.status, c.status) << verbose.out;
    EXPECT_EQ(json.status, c.status);
    EXPECT_EQ(json.err, verbose.err);
    const Json document = parseDocument(json.out);
    ASSERT_EQ(document["programs"].size(), 1u);
    expectSameFacts(document["programs"][0], verbose.out);
  }
}

// Overdrive has no second gain: Gain2's text is empty, the verbose listing
// leaves it out, and so the document does not list it.
TEST(JsonDocument, ParameterWithoutATextIsNotListed) {
  TempDir dir;
  DumpBuilder d = tevtest::exampleF2Lead();
  d.words[4] = 1;  // Dist on
  d.words[5] = 3;  // Overdrive
  writeFile("p.syx", d.build());
  const Json program = parseDocument(runTev({"--json", "p.syx"}).out)["programs"][0];
  const Json& dist = program["modules"][1]["parameters"];
  ASSERT_EQ(dist.size(), 5u);
  EXPECT_EQ(dist[4]["title"], "Gain2");
  EXPECT_EQ(dist[4]["valueText"], "");
  std::vector<bool> listed;
  for (const Json& p : dist) listed.push_back(p["listed"]);
  EXPECT_EQ(listed, std::vector<bool>({true, true, false, true, false}));
  expectSameFacts(program, runTev({"-v", "-n", "p.syx"}).out);
}

// The raw facts beside the texts, on the F2 example: what the dump holds
// where, as its generator wrote it.
TEST(JsonDocument, RawWordsOffsetsControllersAndSlots) {
  TempDir dir;
  writeFile("f2.syx", tevtest::exampleF2Lead().build());
  const Json program = parseDocument(runTev({"--json", "f2.syx"}).out)["programs"][0];
  EXPECT_EQ(program["algorithm"], Json::parse(R"j({"kind": "factory", "number": 2, "name": "F2",
                                                  "nameField": "PchChoDly"})j"));
  EXPECT_EQ(program["quickKeyNames"], "Pitch/Chorus/Delay");
  EXPECT_EQ(program["slots"], Json::parse("[29, 16, 0]"));
  ASSERT_EQ(program["controllers"].size(), 2u);
  const Json& entry = program["controllers"][0];
  EXPECT_EQ(entry["source"], 141);
  EXPECT_EQ(entry["sourceName"], "EXP");
  EXPECT_EQ(entry["parameterNumber"], 16);
  EXPECT_EQ(entry["lowerWords"], Json::parse("[0, 0]"));
  EXPECT_EQ(entry["upperWords"], Json::parse("[31, 0]"));
  EXPECT_EQ(program["controllers"][1]["sourceName"], "7");

  // MVol, parameter 16: on the expression pedal and slot 2.
  const Json& mvol = program["modules"][3];
  EXPECT_EQ(mvol["shortName"], "MVol");
  EXPECT_EQ(mvol["catalogNumber"], -4);
  const Json& volume = mvol["parameters"][0];
  EXPECT_EQ(volume["number"], 16);
  EXPECT_EQ(volume["words"], Json::parse("[16, 0]"));
  EXPECT_EQ(volume["valueText"], "0");
  EXPECT_EQ(volume["slots"], Json::parse("[2]"));
  EXPECT_EQ(volume["controller"], Json::parse(R"j({"entry": 0, "source": 141, "sourceName": "EXP",
      "lower": {"words": [0, 0], "text": "-16dB"}, "upper": {"words": [31, 0], "text": "+15dB"}})j"));
  // The offsets point at the words in the dump.
  const ByteVec bytes = tevtest::exampleF2Lead().build();
  const tev::Bytes dump(bytes.data(), bytes.size());
  EXPECT_EQ(tev::readMidiWord(dump, volume["offset"].get<long>()), 16u);
  EXPECT_EQ(tev::readMidiWord(dump, entry["offset"].get<long>()), 141u);
  EXPECT_EQ(tev::readMidiWord(dump, entry["offset"].get<long>() + 2), 16u);
  EXPECT_EQ(tev::readMidiWord(dump, program["controllers"][1]["offset"].get<long>()), 7u);
  EXPECT_EQ(program["modules"][0]["offset"], program["modules"][0]["parameters"][0]["offset"]);

  // Dist is bypassed: its other parameters are there but not listed.
  const Json& dist = program["modules"][1];
  EXPECT_TRUE(dist["parameters"][0]["listed"]);
  for (size_t i = 1; i < dist["parameters"].size(); ++i)
    EXPECT_FALSE(dist["parameters"][i]["listed"]);
  EXPECT_EQ(program["routing"], nullptr);
  EXPECT_EQ(program["diagnostics"], Json::array());
}

// The single mode's one program stands first and alone; its message is
// truncated as the file has it.
TEST(JsonDocument, PlaceOfTheProgramInItsFile) {
  TempDir dir;
  const ByteVec dump = tevtest::exampleF2Lead().build();
  ByteVec unclosed = dump;
  unclosed.pop_back();
  ByteVec cutByNextMessage = unclosed;
  cutByNextMessage.insert(cutByNextMessage.end(), {0xF0, 0x7E, 0xF7});
  ByteVec afterRequest = {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};
  afterRequest.insert(afterRequest.end(), unclosed.begin(), unclosed.end());
  const struct {
    const char* what;
    ByteVec bytes;
    bool truncated;
  } cases[] = {
      {"closed", dump, false},
      {"without its 0xF7", unclosed, true},
      {"cut off by the next message", cutByNextMessage, true},
      {"after a request, without its 0xF7", afterRequest, true},
  };
  for (const auto& c : cases) {
    writeFile("p.syx", c.bytes);
    const tevtest::RunResult r = runTev({"--json", "p.syx"});
    EXPECT_EQ(r.status, 0) << c.what;
    const Json program = parseDocument(r.out)["programs"][0];
    EXPECT_EQ(program["position"], 1) << c.what;
    EXPECT_EQ(program["truncated"], c.truncated) << c.what;
    EXPECT_EQ(program["sameAs"], nullptr) << c.what;
  }
}

TEST(JsonDocument, RoutingOfAUserAlgorithm) {
  TempDir dir;
  writeFile("p.syx", u5().build());
  writeFile("p.lnk", u5Links({{1, 2}}, {{3, 1}}).build());
  const Json routing =
      parseDocument(runTev({"--json", "p.syx", "p.lnk"}).out)["programs"][0]["routing"];
  // Modules 6 to 9: Cho, Dly, 2x1, MMix after the analog section.
  EXPECT_EQ(routing["nodes"][0], Json::parse(R"j({"node": 2, "module": 6, "inputs": [
      {"from": "Right Input", "module": null, "output": null, "sourceNode": 1, "sourceOutput": 2}]})j"));
  EXPECT_EQ(routing["nodes"][2]["inputs"], Json::parse(R"j([
      {"from": "module", "module": 7, "output": 1, "sourceNode": 3, "sourceOutput": 1},
      {"from": "Left Input", "module": null, "output": null, "sourceNode": null, "sourceOutput": null}])j"));
  EXPECT_EQ(routing["nodes"][3]["module"], 9);
  EXPECT_EQ(routing["mismatch"], nullptr);
  EXPECT_EQ(routing["lines"], Json::parse(R"j(["Cho  <- (Right Input)", "Dly  <- (Cho Out 1)",
      "2x1  <- (Dly Out 1, Left Input)", "MMix <- (2x1 Out 1, 2x1 Out 1)"])j"));

  writeFile("p.lnk", u5Links({{0, 1}}, {{2, 1}}, 1).build());
  const Json stopped =
      parseDocument(runTev({"--json", "p.syx", "p.lnk"}).out)["programs"][0]["routing"];
  EXPECT_EQ(stopped["mismatch"], Json::parse(R"j({"moduleByte": 1, "expectedModule": 7})j"));
  EXPECT_EQ(stopped["nodes"].size(), 1u);
}

const Json& resolved(const Json& schema, const Json& rules) {
  if (!rules.contains("$ref")) return rules;
  const std::string ref = rules["$ref"];
  return schema.at("$defs").at(ref.substr(ref.rfind('/') + 1));
}

// Whether the object has the keys that `rules` lists, in any order: every
// one it requires, and none it does not list.
bool hasKeysOf(const Json& rules, const Json& object) {
  if (!rules.contains("properties")) return false;
  for (const auto& [key, v] : object.items())
    if (!rules["properties"].contains(key)) return false;
  for (const Json& key : rules.value("required", Json::array()))
    if (!object.contains(key.get<std::string>())) return false;
  return true;
}

// Every object's keys in the order of its "properties" in the schema.
void expectSchemaOrder(const Json& schema, const Json& rules, const Json& value,
                       const std::string& path) {
  if (rules.contains("$ref")) return expectSchemaOrder(schema, resolved(schema, rules), value, path);
  if (rules.contains("oneOf")) {
    if (value.is_null()) return;
    // An object goes by the one choice whose keys it has.
    int matched = 0;
    for (const Json& choice : rules["oneOf"]) {
      if (choice.value("type", "") == "null") continue;
      if (value.is_object() && !hasKeysOf(resolved(schema, choice), value)) continue;
      ++matched;
      expectSchemaOrder(schema, choice, value, path);
    }
    EXPECT_GE(matched, 1) << path << ": no choice of the schema has these keys";
    return;
  }
  if (value.is_object()) {
    std::vector<std::string> keys, documented;
    for (const auto& [key, v] : value.items()) keys.push_back(key);
    // A key the schema does not require (rawBytes) is left out where absent.
    const Json required = rules.value("required", Json::array());
    for (const auto& [key, v] : rules.at("properties").items())
      if (value.contains(key) || std::find(required.begin(), required.end(), key) != required.end())
        documented.push_back(key);
    EXPECT_EQ(keys, documented) << path;
    for (const auto& [key, v] : value.items())
      if (rules.at("properties").contains(key))
        expectSchemaOrder(schema, rules.at("properties").at(key), v, path + "." + key);
  } else if (value.is_array() && rules.contains("items")) {
    for (size_t i = 0; i < value.size(); ++i)
      expectSchemaOrder(schema, rules["items"], value[i], path + "[" + std::to_string(i) + "]");
  }
}

TEST(JsonDocument, KeysComeInTheOrderOfTheSchema) {
  const Json schema =
      Json::parse(tevtest::readText(std::string(TEV_SOURCE_DIR) + "/doc/tev-program.schema.json"));
  ASSERT_TRUE(schema.is_object());
  for (const ConversionCase& c : exampleCases()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const auto& [name, bytes] : c.files) writeFile(name, bytes);
    writeText("author.dat", "Someone\n");
    std::vector<std::string> args = {"--json"};
    args.insert(args.end(), c.names.begin(), c.names.end());
    const Json document = parseDocument(runTev(args).out);
    ASSERT_EQ(document["schema"], "tev-program/1");
    expectSchemaOrder(schema, schema, document, "");
  }

  // A bank with a program that cannot be converted: a user algorithm
  // without its link table.
  TempDir dir;
  ByteVec bank = tevtest::exampleF2Lead().build();
  const ByteVec user = u5().build();
  bank.insert(bank.end(), user.begin(), user.end());
  writeFile("bank.syx", bank);
  const Json document = parseDocument(runTev({"--all", "--json", "bank.syx"}).out);
  ASSERT_TRUE(document["programs"][1].contains("messages"));
  expectSchemaOrder(schema, schema, document, "");
}

// The F2 example with its side files; author.dat and rig.dat stand in for
// the missing .aut and .rig.
TEST(JsonDocument, CommentFactsFromTheSideFiles) {
  TempDir dir;
  writeFile("lead.syx", tevtest::exampleF2Lead().build());
  writeText("author.dat", "  Jo Player \n second line\n");
  writeText("rig.dat", "Rack rig\n");
  writeText(
      "lead.txt",
      "A lead.\nA long line that runs on well past the width of a comment line in a listing.\n");
  writeText("lead.use", "");

  const tevtest::RunResult r = runTev({"--json", "lead.syx"});
  const Json document = parseDocument(r.out);
  EXPECT_EQ(document["dumpFile"], "lead.syx");
  EXPECT_EQ(document["linkFile"], nullptr);
  const Json& comments = document["comments"];
  EXPECT_EQ(comments["author"], "Jo Player");
  tev::DiskFileSource source(nullptr);
  EXPECT_EQ(comments["dateCreated"], tev::readCommentFacts(source, "lead.syx").dateCreated);
  EXPECT_EQ(comments["description"], tevtest::readText("lead.txt"));
  EXPECT_EQ(comments["notes"], "Rack rig\n");
  EXPECT_EQ(comments["usage"], "") << "an empty side file counts";

  fs::remove("author.dat");
  fs::remove("lead.txt");
  const Json bare = parseDocument(runTev({"--json", "lead.syx"}).out)["comments"];
  EXPECT_EQ(bare["author"], nullptr);
  EXPECT_EQ(bare["description"], nullptr);
}

TEST(JsonDocument, ListingOptionsAreIgnoredAndNLeavesOutTheCommentFacts) {
  TempDir dir;
  writeFile("lead.syx", tevtest::exampleF2Lead().build());
  writeText("lead.aut", "Jo\n");
  const tevtest::RunResult plain = runTev({"--json", "lead.syx"});
  ASSERT_EQ(plain.status, 0);
  for (std::vector<std::string> args : {std::vector<std::string>{"-vpc", "--json", "lead.syx"},
                                        {"lead.syx", "--json", "-V", "-P"}}) {
    EXPECT_EQ(runTev(args).out, plain.out);
  }
  writeText("tev.dat", "vc");
  EXPECT_EQ(runTev({"--json", "lead.syx"}).out, plain.out) << "letters from tev.dat";

  Json expected = parseDocument(plain.out);
  expected["comments"] = nullptr;
  EXPECT_EQ(parseDocument(runTev({"--json", "-n", "lead.syx"}).out), expected);
  writeText("tev.dat", "n");
  EXPECT_EQ(parseDocument(runTev({"--json", "lead.syx"}).out), expected);
}

// Side-file bytes that are not UTF-8 become U+FFFD; well-formed characters,
// control characters and zero bytes stay, escaped as JSON escapes them.
TEST(JsonDocument, SideFileTextThatIsNotUtf8GetsReplacementCharacters) {
  TempDir dir;
  writeFile("lead.syx", tevtest::exampleF2Lead().build());
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC \xF0\x9F\x8E\xB8\n",
       "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC \xF0\x9F\x8E\xB8\n"},
      {"Latin-1 \xFC and \xE9.", "Latin-1 " + fffd + " and " + fffd + "."},
      {"cut \xE2\x82", "cut " + fffd},
      {"lead \xC3( byte", "lead " + fffd + "( byte"},
      {std::string("tab\tbell\a zero\0end", 18), std::string("tab\tbell\a zero\0end", 18)},
  };
  for (const Case& c : cases) {
    writeText("lead.txt", c.bytes);
    const tevtest::RunResult r = runTev({"--json", "lead.syx"});
    const Json document = parseDocument(r.out);
    EXPECT_EQ(document["comments"]["description"], c.text) << c.bytes;
  }
  // File names too.
  const std::string name = "lead\xFF.syx";
  writeFile(name, tevtest::exampleF2Lead().build());
  EXPECT_EQ(parseDocument(runTev({"--json", name}).out)["dumpFile"], "lead" + fffd + ".syx");
}

TEST(JsonDocument, FilesThatCannotBeConvertedWriteNothingOnStandardOutput) {
  const std::string notADump = "# ERROR: This is not a valid QMX-7400 SYSEX Program Dump file \n";
  const std::string noStructure = "# ERROR: Cannot determine algorithm structure. \n";
  struct Case {
    std::string what;
    std::vector<std::pair<std::string, ByteVec>> files;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"not a dump", {{"p.syx", {0xF0, 0, 0x20, 0x33, 1, 0x10, 0x22, 0xF7}}}, {"p.syx"}, notADump},
      {"missing file", {}, {"p.syx"}, "tev: ERROR: cannot open input file p.syx.\n"},
      {"user algorithm without its link table",
       {{"p.syx", u5().build()}},
       {"p.syx"},
       "tev: ERROR: p.syx is on user algorithm U5, and no algorithm link table file is named.\n" +
           noStructure},
      {"link table missing",
       {{"p.syx", u5().build()}},
       {"p.syx", "p.lnk"},
       "# ERROR: Cannot open algorithm link table file [p.lnk]\n" + noStructure},
      {"program that does not match its algorithm",
       {{"p.syx", {0xF0, 0, 0, 0, 0, 0x41, 0x42}}, {"p.lnk", u5Links({{0, 1}}, {{2, 1}}).build()}},
       {"p.syx", "p.lnk"},
       "#\n# ERROR: This QMX Program does not match its algorithm.\n#\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const auto& [name, bytes] : c.files) writeFile(name, bytes);
    std::vector<std::string> args = {"--json", "-c"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const tevtest::RunResult r = runTev(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(JsonDocument, AlgorithmTextFileIsStillWrittenUnderA) {
  TempDir dir;
  writeFile("p.syx", u5().build());
  writeFile("p.lnk", u5Links({{0, 1}}, {{2, 1}, {3, 1}}).build());
  const std::string listing = runTev({"-n", "p.syx", "p.lnk"}).out;
  const std::string section = listing.substr(listing.rfind("\n\n") + 2);
  ASSERT_NE(section.find("MMix <- "), std::string::npos) << listing;

  const tevtest::RunResult r = runTev({"--json", "-a", "p.syx", "p.lnk"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(tevtest::readText("U5.atx"), section);

  // A file that cannot be written: the document still comes, the message
  // and status 1 say what went wrong.
  fs::remove("U5.atx");
  fs::create_directory("U5.atx");
  const tevtest::RunResult blocked = runTev({"--json", "-a", "p.syx", "p.lnk"});
  EXPECT_EQ(blocked.status, 1);
  EXPECT_EQ(blocked.err, "# ERROR: can't open algorithm output file [U5.atx].\n");
  EXPECT_EQ(parseDocument(blocked.out), parseDocument(r.out));
}

}  // namespace
