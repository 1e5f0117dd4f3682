// The JSON document (--json): valid JSON in every case, the same facts as the
// listing, keys in the order of the schema, and the rules of the mode.
#include <algorithm>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "comment_blocks.h"
#include "file_io.h"
#include "input_files.h"
#include "json_document.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using tevtest::ByteVec;
using tevtest::DumpBuilder;
using tevtest::jsonAt;
using tevtest::jsonItems;
using tevtest::jsonString;
using tevtest::jsonText;
using tevtest::LinkRecord;
using tevtest::LinkTableBuilder;
using tevtest::parseJson;
using tevtest::runTev;
using tevtest::TempDir;
using tevtest::writeFile;
using tevtest::writeText;

// Values for the first field of the link-table records that u5Links builds. kNode fills the
// records other than the chorus, delay and mixer.
constexpr int kCho = 30, kDly = 28, k2x1 = 100, kNode = 0x7F;

// Splits on '\n'. getline drops each newline, keeps a last line that has none, and adds no empty
// line after a final newline.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Only spaces are trimmed, since the listing pads its columns with them.
std::string trimmedRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// ---------------------------------------------------------------------------
// The verbose listing (-v -n) read back into its parts, to hold the document
// against.  Only the tests read a listing.

struct ListedModule {
  std::string name, longName;
  // One text for each parameter the listing shows, parallel to titles.
  std::vector<std::string> texts;
  std::vector<std::string> titles;  // "" where the layout shows none
};

// The verbose listing in four parts, in the order the listing prints them.
struct VerboseListing {
  std::vector<std::string> diagnostics;
  std::vector<std::string> headerLines;
  std::vector<ListedModule> modules;
  std::vector<std::string> linkageLines;
};

// Reads in one pass with one shared index. Every line before the one holding "#  Device ID" is a
// diagnostic. Then come four header lines, a blank line, and module blocks up to the next empty
// line; after that blank line, the linkage section runs to the end.
VerboseListing readVerboseListing(const std::string& text) {
  VerboseListing listing;
  const std::vector<std::string> lines = linesOf(text);
  size_t i = 0;
  while (i < lines.size() && lines[i].find("#  Device ID") == std::string::npos)
    listing.diagnostics.push_back(lines[i++]);
  // At most four lines, fewer only if the listing ends early; expectSameFacts asserts that there
  // are four.
  for (int k = 0; k < 4 && i < lines.size(); ++k) listing.headerLines.push_back(lines[i++]);
  ++i;  // the blank line after them
  while (i < lines.size() && !lines[i].empty()) {
    const std::string& head = lines[i++];
    ListedModule m;
    // For a head "Name (7)   ### Long name", name is "Name" and longName is "Long name". The text
    // between "(" and "###", once trimmed, is "7)", whose last character is the closing
    // parenthesis.
    const size_t open = head.find(" (");
    const size_t mark = head.find("### ");
    m.name = head.substr(0, open);
    m.longName = head.substr(mark + 4);
    // A module that lists its parameters on their own lines has nothing after "(" but padding, so
    // inline_ is empty.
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
      // Each parameter line is indented by the name's width plus two, the width of "Name (".
      std::string line = lines[i].substr(m.name.size() + 2);
      std::string title;
      // rfind takes the last " # ", so a text that itself holds " # " stays whole. The comma after
      // the text is dropped only when a title follows.
      const size_t titleAt = line.rfind(" # ");
      if (titleAt != std::string::npos) {
        title = line.substr(titleAt + 3);
        line = trimmedRight(line.substr(0, titleAt));
        if (!line.empty() && line.back() == ',') line.pop_back();
      }
      m.texts.push_back(line);
      m.titles.push_back(title);
    }
    // Steps past the line of the closing parenthesis.
    ++i;
    listing.modules.push_back(m);
  }
  // ++i first skips the blank line that ended the module blocks.
  for (++i; i < lines.size(); ++i) listing.linkageLines.push_back(lines[i]);
  return listing;
}

// A parameter's text as the listing shows it, put together from the
// document's facts: the value text, the controller and the slots.
std::string listedTextOf(const rapidjson::Value& parameter) {
  // Rebuilds the listing's text for one parameter: the value text, then " cc[lower,upper]" for a
  // controller without a source name or " cc:NAME[lower,upper]" for one with a name, then " fk[n]"
  // for each slot. On the F2 example's MVol this gives "0 cc:EXP[-16dB,+15dB] fk[2]".
  std::string text = jsonString(parameter, "/valueText");
  const rapidjson::Value& c = jsonAt(parameter, "/controller");
  if (!c.IsNull()) {
    const rapidjson::Value& sourceName = jsonAt(c, "/sourceName");
    text += sourceName.IsNull() ? " cc[" : " cc:" + jsonString(sourceName) + "[";
    text += jsonString(c, "/lower/text") + "," + jsonString(c, "/upper/text") + "]";
  }
  for (const rapidjson::Value& key : jsonItems(parameter, "/slots"))
    text += " fk[" + jsonText(key) + "]";
  return text;
}

// Pads with spaces up to the width but never cuts a longer string, so a 35-character fact stays 35
// characters and its label moves right.
std::string padded(const std::string& s, size_t width) {
  return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

// Holds one program of the document against the verbose listing of the same
// files: header lines, diagnostics, module and parameter order, every text
// with its controller and slot marks, and the linkage section.
void expectSameFacts(const rapidjson::Value& program, const std::string& verbose) {
  // The listing's diagnostics must equal the document's messages, verbatim and in order.
  const VerboseListing listing = readVerboseListing(verbose);

  std::vector<std::string> messages;
  for (const rapidjson::Value& d : jsonItems(program, "/diagnostics"))
    messages.push_back(jsonString(d, "/message"));
  EXPECT_EQ(messages, listing.diagnostics);

  ASSERT_EQ(listing.headerLines.size(), 4u);
  // Each header line is the fact padded to 30 columns and then its label. The software version
  // line adds "  #  " and the expansion card when the document has one.
  EXPECT_EQ(listing.headerLines[0], padded(jsonString(program, "/device"), 30) + "#  Device ID");
  const std::string version = jsonString(program, "/softwareVersion");
  const rapidjson::Value& expansionCard = jsonAt(program, "/expansionCard");
  const std::string card = expansionCard.IsNull() ? "" : "  #  " + jsonString(expansionCard);
  EXPECT_EQ(listing.headerLines[1], padded(version + card, 30) + "#  Software Version ");
  EXPECT_EQ(listing.headerLines[2], padded(jsonString(program, "/name"), 30) + "#  Program Name");
  EXPECT_EQ(listing.headerLines[3],
            padded(jsonString(program, "/algorithm/name"), 30) + "#  Algorithm");

  // The module counts must agree before the listing is indexed by the document's positions.
  const auto modules = jsonItems(program, "/modules");
  ASSERT_EQ(listing.modules.size(), modules.Size());
  for (rapidjson::SizeType m = 0; m < listing.modules.size(); ++m) {
    const rapidjson::Value& module = modules[m];
    const ListedModule& listed = listing.modules[m];
    SCOPED_TRACE(listed.name);
    EXPECT_EQ(listed.name, jsonString(module, "/displayName"));
    EXPECT_EQ(listed.longName, jsonString(module, "/longName"));
    // The verbose layout shows exactly the listed parameters.
    std::vector<std::string> texts, titles;
    for (const rapidjson::Value& p : jsonItems(module, "/parameters")) {
      // Parameters marked as not listed are skipped, since the verbose layout leaves them out.
      if (jsonText(p, "/listed") != "true") continue;
      texts.push_back(listedTextOf(p));
      titles.push_back(jsonString(p, "/title"));
    }
    EXPECT_EQ(texts, listed.texts);
    // Titles are compared only where the listing shows one, over the shorter of the two lists. A
    // module shown inline has no title beside its text.
    for (size_t k = 0; k < titles.size() && k < listed.titles.size(); ++k)
      if (!listed.titles[k].empty()) {
        EXPECT_EQ(titles[k], listed.titles[k]);
      }
  }

  std::vector<std::string> linkage;
  // A document without routing must match a listing with no linkage lines.
  const rapidjson::Value& routing = jsonAt(program, "/routing");
  if (!routing.IsNull()) {
    const rapidjson::Value& mismatch = jsonAt(routing, "/mismatch");
    if (!mismatch.IsNull()) {
      // expectedModule is an index into the program's modules, so 7 gives the pointer
      // "/modules/7/shortName".
      const std::string expected =
          jsonString(program, "/modules/" + jsonText(mismatch, "/expectedModule") + "/shortName");
      linkage.push_back("mismatch before " + expected);
    }
    for (const rapidjson::Value& line : jsonItems(routing, "/lines"))
      linkage.push_back(jsonString(line));
  }
  // The listing states a mismatch as a sentence holding " doesn't match ", whose last word names
  // the expected module. Rewritten as "mismatch before NAME", it matches the document's side, so
  // the two lists compare as a whole.
  std::vector<std::string> listedLinkage = listing.linkageLines;
  if (!listedLinkage.empty() && listedLinkage[0].find(" doesn't match ") != std::string::npos)
    listedLinkage[0] =
        "mismatch before " + listedLinkage[0].substr(listedLinkage[0].rfind(' ') + 1);
  EXPECT_EQ(linkage, listedLinkage);
}

// One conversion to run both ways: the files to write into a fresh directory, the file arguments,
// and the exit status that both runs must give.
struct ConversionCase {
  std::string what;
  std::vector<std::pair<std::string, ByteVec>> files;
  std::vector<std::string> names;  // the file arguments
  // 0 for a clean run; the last user case expects 1 from both runs.
  int status = 0;
};

ByteVec bytesOfFile(const std::string& path) {
  const std::string text = tevtest::readText(path);
  return ByteVec(text.begin(), text.end());
}

std::vector<ConversionCase> exampleCases() {
  const std::string source = std::string(TEV_SOURCE_DIR) + "/";
  // Each file is stored under its base name, which is the name the case passes as an argument
  // inside the temporary directory.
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
  // Two cases for each factory algorithm, each one dump named p.syx. The six controller entries
  // and the three slots are the same in every case.
  std::vector<ConversionCase> cases;
  for (int f = 1; f <= tev::kFactoryAlgorithmCount; ++f) {
    for (int value : {1, 3}) {
      DumpBuilder d = tevtest::factoryDump(63 + f, value);
      d.controllers = {{7, 0, 1, 0, 0, 0},    {128, 16, 31, 0, 0, 0}, {140, 29, 2, 0, 1, 0},
                       {141, 40, 3, 1, 1, 0}, {200, 55, 9, 2, 4, 1},  {7, 16, 0, 0, 0, 0}};
      // The second and third slots both hold 40, which puts two slots on one parameter. In the F2
      // example the slots [29,16,0] give parameter 16 the slot list [2], so slots count from 1.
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
  // Algorithm 4, with the analog section's words followed by fifteen more for the modules named
  // above.
  DumpBuilder d;
  d.algorithm = 4;
  d.algorithmName = tevtest::text("ChoDly");
  d.words = tevtest::analogWords();
  for (int w : {1, 60, 40, 30, 20, 0, 1, 3, 0, 30, 50, 0, 100, 80, 100}) d.words.push_back(w);
  return d;
}

// Six records in a fixed order. choInputs fills the chorus record and mixInputs the mixer's, and
// `delay` replaces the delay record's module value. With 1 there, the routing test below finds
// moduleByte 1 where module 7 was expected.
LinkTableBuilder u5Links(std::vector<std::pair<int, int>> choInputs,
                         std::vector<std::pair<int, int>> mixInputs, int delay = kDly) {
  LinkTableBuilder l;
  l.records = {{kNode, {}, 1},       {kNode, {}, 1},       {kCho, choInputs, 1},
               {delay, {{2, 1}}, 1}, {k2x1, mixInputs, 1}, {kNode, {{4, 1}, {4, 1}}, 0}};
  return l;
}

std::vector<ConversionCase> userCases() {
  // Pairs a link table with the U5 dump as p.syx and p.lnk, named in that order.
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

// Every example, factory and user case is converted twice in one directory, once as a verbose
// listing and once as a document. Both runs must give the case's status and the same standard
// error, and the document must hold one program with the same facts.
TEST(JsonDocument, AgreesWithTheVerboseListing) {
  std::vector<ConversionCase> cases = exampleCases();
  // Each list is copied into `more` and appended after the example cases.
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
    // The listing's status is asserted, so a case whose listing already fails stops before its
    // JSON is parsed.
    ASSERT_EQ(verbose.status, c.status) << verbose.out;
    EXPECT_EQ(json.status, c.status);
    EXPECT_EQ(json.err, verbose.err);
    const rapidjson::Document document = parseJson(json.out);
    ASSERT_EQ(jsonItems(document, "/programs").Size(), 1u);
    expectSameFacts(jsonAt(document, "/programs/0"), verbose.out);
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
  const rapidjson::Document document = parseJson(runTev({"--json", "p.syx"}).out);
  const rapidjson::Value& program = jsonAt(document, "/programs/0");
  const auto dist = jsonItems(program, "/modules/1/parameters");
  // The document holds all five of Dist's parameters, listed or not; the fifth is Gain2, whose
  // text is empty, so it is not listed.
  ASSERT_EQ(dist.Size(), 5u);
  EXPECT_EQ(jsonText(dist[4], "/title"), R"("Gain2")");
  EXPECT_EQ(jsonText(dist[4], "/valueText"), R"("")");
  std::vector<std::string> listed;
  for (const rapidjson::Value& p : dist) listed.push_back(jsonText(p, "/listed"));
  EXPECT_EQ(listed, std::vector<std::string>({"true", "true", "false", "true", "false"}));
  expectSameFacts(program, runTev({"-v", "-n", "p.syx"}).out);
}

// The raw facts beside the texts, on the F2 example: what the dump holds
// where, as its generator wrote it.
TEST(JsonDocument, RawWordsOffsetsControllersAndSlots) {
  TempDir dir;
  writeFile("f2.syx", tevtest::exampleF2Lead().build());
  const rapidjson::Document document = parseJson(runTev({"--json", "f2.syx"}).out);
  const rapidjson::Value& program = jsonAt(document, "/programs/0");
  // compactJson lets the expected value be written with spaces and still compare equal to the
  // tool's output text.
  EXPECT_EQ(jsonText(program, "/algorithm"),
            tevtest::compactJson(R"j({"kind": "factory", "number": 2, "name": "F2",
                                      "nameField": "PchChoDly"})j"));
  EXPECT_EQ(jsonText(program, "/quickKeyNames"), R"("Pitch/Chorus/Delay")");
  EXPECT_EQ(jsonText(program, "/slots"), "[29,16,0]");
  ASSERT_EQ(jsonItems(program, "/controllers").Size(), 2u);
  const rapidjson::Value& entry = jsonAt(program, "/controllers/0");
  EXPECT_EQ(jsonText(entry, "/source"), "141");
  EXPECT_EQ(jsonText(entry, "/sourceName"), R"("EXP")");
  EXPECT_EQ(jsonText(entry, "/parameterNumber"), "16");
  EXPECT_EQ(jsonText(entry, "/lowerWords"), "[0,0]");
  EXPECT_EQ(jsonText(entry, "/upperWords"), "[31,0]");
  // A source without a name shows its number as the source name, here "7".
  EXPECT_EQ(jsonText(program, "/controllers/1/sourceName"), R"("7")");

  // MVol, parameter 16: on the expression pedal and slot 2.
  const rapidjson::Value& mvol = jsonAt(program, "/modules/3");
  EXPECT_EQ(jsonText(mvol, "/shortName"), R"("MVol")");
  EXPECT_EQ(jsonText(mvol, "/catalogNumber"), "-4");
  const rapidjson::Value& volume = jsonAt(mvol, "/parameters/0");
  EXPECT_EQ(jsonText(volume, "/number"), "16");
  EXPECT_EQ(jsonText(volume, "/words"), "[16,0]");
  EXPECT_EQ(jsonText(volume, "/valueText"), R"("0")");
  EXPECT_EQ(jsonText(volume, "/slots"), "[2]");
  EXPECT_EQ(jsonText(volume, "/controller"),
            tevtest::compactJson(R"j({"entry": 0, "source": 141, "sourceName": "EXP",
      "lower": {"words": [0, 0], "text": "-16dB"}, "upper": {"words": [31, 0], "text": "+15dB"}})j"));
  // The offsets point at the words in the dump.
  const ByteVec bytes = tevtest::exampleF2Lead().build();
  const tev::Bytes dump(bytes.data(), bytes.size());
  // Reads the word at a document offset plus `after`. An offset that is not an integer records a
  // failure and yields 0, so the comparison fails instead of reading at an unknown position.
  auto wordAt = [&](const rapidjson::Value& offset, long after) -> unsigned {
    if (!offset.IsInt64()) {
      ADD_FAILURE() << "not an offset: " << jsonText(offset);
      return 0;
    }
    return tev::readMidiWord(dump, offset.GetInt64() + after);
  };
  EXPECT_EQ(wordAt(jsonAt(volume, "/offset"), 0), 16u);
  EXPECT_EQ(wordAt(jsonAt(entry, "/offset"), 0), 141u);
  // Two past the entry's offset lies the parameter number 16; the source 141 sits at the offset
  // itself.
  EXPECT_EQ(wordAt(jsonAt(entry, "/offset"), 2), 16u);
  EXPECT_EQ(wordAt(jsonAt(program, "/controllers/1/offset"), 0), 7u);
  // A module's offset is that of its first parameter.
  EXPECT_EQ(jsonText(program, "/modules/0/offset"),
            jsonText(program, "/modules/0/parameters/0/offset"));

  // Dist is bypassed: its other parameters are there but not listed.
  const auto dist = jsonItems(program, "/modules/1/parameters");
  EXPECT_EQ(jsonText(dist[0], "/listed"), "true");
  for (rapidjson::SizeType i = 1; i < dist.Size(); ++i)
    EXPECT_EQ(jsonText(dist[i], "/listed"), "false");
  // The F2 example is on a factory algorithm, so its routing is null and it has no diagnostics.
  EXPECT_EQ(jsonText(program, "/routing"), "null");
  EXPECT_EQ(jsonText(program, "/diagnostics"), "[]");
}

// The single mode's one program stands first and alone; its message is
// truncated as the file has it.
TEST(JsonDocument, PlaceOfTheProgramInItsFile) {
  TempDir dir;
  const ByteVec dump = tevtest::exampleF2Lead().build();
  ByteVec unclosed = dump;
  unclosed.pop_back();
  // A second message starting right after the unclosed dump cuts it off.
  ByteVec cutByNextMessage = unclosed;
  cutByNextMessage.insert(cutByNextMessage.end(), {0xF0, 0x7E, 0xF7});
  // A short message before the dump does not count as a program, so the dump stays at position 1.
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
  // In every case the tool exits with 0, and the program comes first, marked truncated unless
  // closed, with no sameAs.
  for (const auto& c : cases) {
    writeFile("p.syx", c.bytes);
    const tevtest::RunResult r = runTev({"--json", "p.syx"});
    EXPECT_EQ(r.status, 0) << c.what;
    const rapidjson::Document document = parseJson(r.out);
    const rapidjson::Value& program = jsonAt(document, "/programs/0");
    EXPECT_EQ(jsonText(program, "/position"), "1") << c.what;
    EXPECT_EQ(jsonText(program, "/truncated"), c.truncated ? "true" : "false") << c.what;
    EXPECT_EQ(jsonText(program, "/sameAs"), "null") << c.what;
  }
}

TEST(JsonDocument, RoutingOfAUserAlgorithm) {
  TempDir dir;
  writeFile("p.syx", u5().build());
  writeFile("p.lnk", u5Links({{1, 2}}, {{3, 1}}).build());
  const rapidjson::Document document = parseJson(runTev({"--json", "p.syx", "p.lnk"}).out);
  const rapidjson::Value& routing = jsonAt(document, "/programs/0/routing");
  // Modules 6 to 9: Cho, Dly, 2x1, MMix after the analog section.
  EXPECT_EQ(jsonText(routing, "/nodes/0"),
            tevtest::compactJson(R"j({"node": 2, "module": 6, "inputs": [
      {"from": "Right Input", "module": null, "output": null, "sourceNode": 1, "sourceOutput": 2}]})j"));
  // The mixer's first input is node 3's output 1, which is Dly, module 7. Its second input has no
  // link in the record and comes out as the left input, with every source field null.
  EXPECT_EQ(jsonText(routing, "/nodes/2/inputs"), tevtest::compactJson(R"j([
      {"from": "module", "module": 7, "output": 1, "sourceNode": 3, "sourceOutput": 1},
      {"from": "Left Input", "module": null, "output": null, "sourceNode": null, "sourceOutput": null}])j"));
  EXPECT_EQ(jsonText(routing, "/nodes/3/module"), "9");
  EXPECT_EQ(jsonText(routing, "/mismatch"), "null");
  // The lines are the linkage section's text, one per node, with the names padded to one width.
  EXPECT_EQ(jsonText(routing, "/lines"),
            tevtest::compactJson(R"j(["Cho  <- (Right Input)", "Dly  <- (Cho Out 1)",
      "2x1  <- (Dly Out 1, Left Input)", "MMix <- (2x1 Out 1, 2x1 Out 1)"])j"));

  // With 1 in place of the delay's module, the table goes wrong at its fourth record. The document
  // gives the byte found and the module expected, and routing keeps only the one node read before
  // that record.
  writeFile("p.lnk", u5Links({{0, 1}}, {{2, 1}}, 1).build());
  const rapidjson::Document stopped = parseJson(runTev({"--json", "p.syx", "p.lnk"}).out);
  EXPECT_EQ(jsonText(stopped, "/programs/0/routing/mismatch"), R"({"moduleByte":1,"expectedModule":7})");
  EXPECT_EQ(jsonItems(stopped, "/programs/0/routing/nodes").Size(), 1u);
}

// The member `key` of `object`, or null when it has none or is no object.
const rapidjson::Value* findMember(const rapidjson::Value& object, const std::string& key) {
  // A value that is not an object, such as an array of schema choices, has no members.
  if (!object.IsObject()) return nullptr;
  // StringRef wraps the key without copying, so `key` must outlive the lookup, as it does here.
  const rapidjson::Value name(rapidjson::StringRef(key.data(), key.size()));
  const auto member = object.FindMember(name);
  return member == object.MemberEnd() ? nullptr : &member->value;
}

std::string nameOf(const rapidjson::Value::ConstMemberIterator::Reference member) {
  // Uses the stored length, so a name is kept whole even if it holds a zero character.
  return std::string(member.name.GetString(), member.name.GetStringLength());
}

// Follows one "$ref" by its last path segment under /$defs, so "#/$defs/module" becomes
// "/$defs/module". Rules without "$ref" come back unchanged.
const rapidjson::Value& resolved(const rapidjson::Value& schema, const rapidjson::Value& rules) {
  const rapidjson::Value* ref = findMember(rules, "$ref");
  if (!ref) return rules;
  const std::string target = jsonString(*ref);
  return jsonAt(schema, "/$defs/" + target.substr(target.rfind('/') + 1));
}

// The keys that `rules` requires.
std::vector<std::string> requiredKeys(const rapidjson::Value& rules) {
  // Rules without "required" give an empty list.
  std::vector<std::string> keys;
  if (const rapidjson::Value* required = findMember(rules, "required"))
    for (const rapidjson::Value& key : jsonItems(*required)) keys.push_back(jsonString(key));
  return keys;
}

// Whether the object has the keys that `rules` lists, in any order: every
// one it requires, and none it does not list.
bool hasKeysOf(const rapidjson::Value& rules, const rapidjson::Value& object) {
  // An object passes only if each of its keys is among the properties and each required key is
  // present. Rules with no properties match no object.
  const rapidjson::Value* properties = findMember(rules, "properties");
  if (!properties) return false;
  for (const auto& member : object.GetObject())
    if (!findMember(*properties, nameOf(member))) return false;
  for (const std::string& key : requiredKeys(rules))
    if (!findMember(object, key)) return false;
  return true;
}

// Every object's keys in the order of its "properties" in the schema.
void expectSchemaOrder(const rapidjson::Value& schema, const rapidjson::Value& rules,
                       const rapidjson::Value& value, const std::string& path) {
  // A reference is checked against its target, which may itself hold "oneOf" or "properties".
  if (findMember(rules, "$ref"))
    return expectSchemaOrder(schema, resolved(schema, rules), value, path);
  if (const rapidjson::Value* choices = findMember(rules, "oneOf")) {
    // A null value fits any "oneOf" here, with no further checks.
    if (value.IsNull()) return;
    // An object goes by the one choice whose keys it has.
    int matched = 0;
    for (const rapidjson::Value& choice : jsonItems(*choices)) {
      const rapidjson::Value* type = findMember(choice, "type");
      if (type && jsonText(*type) == R"("null")") continue;
      // A value that is not an object is checked against every non-null choice. An object is
      // checked only against the choices whose keys it has, so a choice it does not fit cannot
      // fail it.
      if (value.IsObject() && !hasKeysOf(resolved(schema, choice), value)) continue;
      ++matched;
      expectSchemaOrder(schema, choice, value, path);
    }
    // At least one choice must fit. More than one may fit, and each one that fits is checked.
    EXPECT_GE(matched, 1) << path << ": no choice of the schema has these keys";
    return;
  }
  if (value.IsObject()) {
    const rapidjson::Value& properties = jsonAt(rules, "/properties");
    if (!properties.IsObject()) {
      ADD_FAILURE() << path << ": the schema lists no properties";
      return;
    }
    // The expected order is the schema's property order, keeping the keys present plus any
    // required ones. With properties a, b and c, where a and c are required, {"a":1,"c":2} expects
    // [a, c] and passes. {"c":2,"a":1} fails, and a missing a shows up as a different list.
    std::vector<std::string> keys, documented;
    for (const auto& member : value.GetObject()) keys.push_back(nameOf(member));
    // A key the schema does not require (rawBytes) is left out where absent.
    const std::vector<std::string> required = requiredKeys(rules);
    for (const auto& property : properties.GetObject()) {
      const std::string key = nameOf(property);
      if (findMember(value, key) || std::find(required.begin(), required.end(), key) != required.end())
        documented.push_back(key);
    }
    EXPECT_EQ(keys, documented) << path;
    // Each member is then checked against its own property rules. A key with no rule has already
    // failed the order check, since it never enters `documented`.
    for (const auto& member : value.GetObject())
      if (const rapidjson::Value* property = findMember(properties, nameOf(member)))
        expectSchemaOrder(schema, *property, member.value, path + "." + nameOf(member));
  } else if (value.IsArray()) {
    // Each array item is checked against "items", with its index added to the path.
    if (const rapidjson::Value* items = findMember(rules, "items"))
      for (rapidjson::SizeType i = 0; i < value.Size(); ++i)
        expectSchemaOrder(schema, *items, value[i], path + "[" + std::to_string(i) + "]");
  }
}

TEST(JsonDocument, KeysComeInTheOrderOfTheSchema) {
  const rapidjson::Document schema =
      parseJson(tevtest::readText(std::string(TEV_SOURCE_DIR) + "/doc/tev-program.schema.json"));
  ASSERT_TRUE(schema.IsObject());
  for (const ConversionCase& c : exampleCases()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const auto& [name, bytes] : c.files) writeFile(name, bytes);
    // With an author file present, the comments carry an author string rather than null.
    writeText("author.dat", "Someone\n");
    std::vector<std::string> args = {"--json"};
    args.insert(args.end(), c.names.begin(), c.names.end());
    const rapidjson::Document document = parseJson(runTev(args).out);
    ASSERT_EQ(jsonText(document, "/schema"), R"("tev-program/1")");
    // Checks from the root, with the whole schema as the rules, so the path of any failure starts
    // empty.
    expectSchemaOrder(schema, schema, document, "");
  }

  // A bank with a program that cannot be converted: a user algorithm
  // without its link table.
  TempDir dir;
  // F2 followed by U5 with no link table, read with --all. The second program cannot be converted,
  // and its object carries "messages", which must still fit one of the schema's choices.
  ByteVec bank = tevtest::exampleF2Lead().build();
  const ByteVec user = u5().build();
  bank.insert(bank.end(), user.begin(), user.end());
  writeFile("bank.syx", bank);
  const rapidjson::Document document = parseJson(runTev({"--all", "--json", "bank.syx"}).out);
  ASSERT_TRUE(findMember(jsonAt(document, "/programs/1"), "messages"));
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
  const rapidjson::Document document = parseJson(r.out);
  EXPECT_EQ(jsonText(document, "/dumpFile"), R"("lead.syx")");
  EXPECT_EQ(jsonText(document, "/linkFile"), "null");
  const rapidjson::Value& comments = jsonAt(document, "/comments");
  // The author is the first line, with its surrounding spaces trimmed; the second line is dropped.
  EXPECT_EQ(jsonString(comments, "/author"), "Jo Player");
  tev::DiskFileSource source(nullptr);
  // The creation date is compared with what readCommentFacts gives for the same dump, not with a
  // fixed text.
  EXPECT_EQ(jsonString(comments, "/dateCreated"),
            tev::readCommentFacts(source, "lead.syx").dateCreated);
  // The description keeps the long line whole, without wrapping it at the width of a comment line.
  EXPECT_EQ(jsonString(comments, "/description"), tevtest::readText("lead.txt"));
  EXPECT_EQ(jsonString(comments, "/notes"), "Rack rig\n");
  EXPECT_EQ(jsonString(comments, "/usage"), "") << "an empty side file counts";

  // Without author.dat and lead.txt, those facts become null.
  fs::remove("author.dat");
  fs::remove("lead.txt");
  const rapidjson::Document bare = parseJson(runTev({"--json", "lead.syx"}).out);
  EXPECT_EQ(jsonText(bare, "/comments/author"), "null");
  EXPECT_EQ(jsonText(bare, "/comments/description"), "null");
}

TEST(JsonDocument, ListingOptionsAreIgnoredAndNLeavesOutTheCommentFacts) {
  TempDir dir;
  writeFile("lead.syx", tevtest::exampleF2Lead().build());
  writeText("lead.aut", "Jo\n");
  const tevtest::RunResult plain = runTev({"--json", "lead.syx"});
  ASSERT_EQ(plain.status, 0);
  // Listing options placed before or after --json, alone or as combined letters, leave the
  // document unchanged.
  for (std::vector<std::string> args : {std::vector<std::string>{"-vpc", "--json", "lead.syx"},
                                        {"lead.syx", "--json", "-V", "-P"}}) {
    EXPECT_EQ(runTev(args).out, plain.out);
  }
  // Letters read from tev.dat are ignored the same way, except n.
  writeText("tev.dat", "vc");
  EXPECT_EQ(runTev({"--json", "lead.syx"}).out, plain.out) << "letters from tev.dat";

  // The expected text is the plain document with "comments" set to null, so -n changes nothing
  // else.
  const std::string expected = tevtest::jsonTextWith(parseJson(plain.out), "comments", "null");
  EXPECT_EQ(jsonText(parseJson(runTev({"--json", "-n", "lead.syx"}).out)), expected);
  writeText("tev.dat", "n");
  EXPECT_EQ(jsonText(parseJson(runTev({"--json", "lead.syx"}).out)), expected);
}

// Side-file bytes that are not UTF-8 become U+FFFD; well-formed characters,
// control characters and zero bytes stay, escaped as JSON escapes them.
TEST(JsonDocument, SideFileTextThatIsNotUtf8GetsReplacementCharacters) {
  TempDir dir;
  writeFile("lead.syx", tevtest::exampleF2Lead().build());
  // U+FFFD in UTF-8.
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
  // Each case rewrites lead.txt. Two bytes of a three-byte sequence cut off by the end of the text
  // give a single U+FFFD. A lead byte followed by "(" gives U+FFFD and keeps the "(". The last
  // case's length of 18 keeps the zero byte and "end" in the string.
  for (const Case& c : cases) {
    writeText("lead.txt", c.bytes);
    const tevtest::RunResult r = runTev({"--json", "lead.syx"});
    EXPECT_EQ(jsonString(parseJson(r.out), "/comments/description"), c.text) << c.bytes;
  }
  // File names too.
  const std::string name = "lead\xFF.syx";
  writeFile(name, tevtest::exampleF2Lead().build());
  // The 0xFF in the file name comes out as U+FFFD in dumpFile.
  EXPECT_EQ(jsonString(parseJson(runTev({"--json", name}).out), "/dumpFile"), "lead" + fffd + ".syx");
}

TEST(JsonDocument, FilesThatCannotBeConvertedWriteNothingOnStandardOutput) {
  // Both expected texts end with a space before the newline, as the tool writes them.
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
  // -c is added to every case. Each one must exit with status 1, print nothing on standard output
  // and give exactly the expected error text.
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
  // The plain listing's last section, after its final blank line, is what -a writes to the
  // algorithm text file.
  const std::string listing = runTev({"-n", "p.syx", "p.lnk"}).out;
  // rfind takes the last "\n\n", so the section starts right after it.
  const std::string section = listing.substr(listing.rfind("\n\n") + 2);
  ASSERT_NE(section.find("MMix <- "), std::string::npos) << listing;

  // Under --json, -a still writes U5.atx for this user algorithm, with no message and status 0.
  const tevtest::RunResult r = runTev({"--json", "-a", "p.syx", "p.lnk"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(tevtest::readText("U5.atx"), section);

  // A file that cannot be written: the document still comes, the message
  // and status 1 say what went wrong.
  fs::remove("U5.atx");
  // A directory named U5.atx makes opening the file fail.
  fs::create_directory("U5.atx");
  const tevtest::RunResult blocked = runTev({"--json", "-a", "p.syx", "p.lnk"});
  EXPECT_EQ(blocked.status, 1);
  EXPECT_EQ(blocked.err, "# ERROR: can't open algorithm output file [U5.atx].\n");
  // The document is the same as in the run that wrote the file.
  EXPECT_EQ(jsonText(parseJson(blocked.out)), jsonText(parseJson(r.out)));
}

}  // namespace
