// The routing graph of --dot: Graphviz renders it without a warning, and the
// edges read back from it are the links the linkage section lists, in the
// same order.  The listing's section is the reference: both come from the
// same link table, by different writers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../fuzz/fuzz_input.h"
#include "../fuzz/fuzz_seeds.h"
#include "catalog.h"
#include "dot_reader.h"
#include "routing_graph.h"
#include "test_support.h"

namespace {

using tevtest::ByteVec;
using tevtest::DotGraph;
using tevtest::DumpBuilder;
using tevtest::LinkRecord;
using tevtest::LinkTableBuilder;
using tevtest::runTev;
using tevtest::TempDir;
using tevtest::writeFile;

// Record number used here for the routing-node records: every table below starts with two such
// records, the device's inputs, each with one output, and ends with one that has no outputs and
// takes the master mix's links.
constexpr int kNode = 0x7F;
// Second line of standard error in several refusals below; the space before the newline is part of
// the expected text.
constexpr const char* kNoStructure = "# ERROR: Cannot determine algorithm structure. \n";

struct Rendering {
  int status = 0;
  std::string warnings;  // dot's standard error
  std::string svg;
};

// Renders DOT text with Graphviz in the current directory.
Rendering renderSvg(const std::string& dot) {
  // Fixed file names in the current directory, so each call overwrites the previous graph and
  // callers run inside a TempDir.
  tevtest::writeText("graph.dot", dot);
  Rendering r;
  // Graphviz's standard error goes to dot.err so that any warning, not only a failure, can be
  // compared against the empty string.
  r.svg = tevtest::shellOutput(std::string(TEV_DOT_PROGRAM) + " -Tsvg graph.dot 2>dot.err", &r.status);
  r.warnings = tevtest::readText("dot.err");
  return r;
}

// A zero status, no warnings and a closing svg tag together count as a clean render; the tag shows
// that the output was not cut off.
void expectRendersCleanly(const std::string& dot) {
  const Rendering r = renderSvg(dot);
  EXPECT_EQ(r.status, 0) << "is graphviz installed? (make test installs it)\n" << dot;
  EXPECT_EQ(r.warnings, "") << dot;
  EXPECT_NE(r.svg.find("</svg>"), std::string::npos);
}

// A parse failure is reported through EXPECT_TRUE, and whatever graph was read is still returned.
DotGraph readGraph(const std::string& dot) {
  DotGraph graph;
  std::string error;
  EXPECT_TRUE(tevtest::readDotGraph(dot, graph, error)) << error << "\n" << dot;
  return graph;
}

// One input link as "<target> input <k> <- <source>", the source as the
// linkage section says it: "Left Input", "Right Input" or "<name> Out <n>".
// Names without the chip marker "ii", which no short name starts with.
std::string withoutChipMarker(std::string name) {
  // rfind at position 0 is a prefix test: "iiCho" becomes "Cho", while "Dly" is returned
  // unchanged.
  return name.rfind("ii", 0) == 0 ? name.substr(2) : name;
}

// The common form that both sides are reduced to, e.g. renderLink("Dly", 1, "Cho Out 1") gives
// "Dly input 1 <- Cho Out 1", so the two vectors can be compared element by element.
std::string renderLink(const std::string& target, int input, const std::string& source) {
  return target + " input " + std::to_string(input) + " <- " + source;
}

// The links of the linkage section that ends a listing made with -n.
std::vector<std::string> listedLinks(const std::string& listing) {
  // The linkage section is taken to be everything after the last blank line, so the listing must
  // end with it; -n leaves out the footer that would otherwise follow.
  const size_t blank = listing.rfind("\n\n");
  EXPECT_NE(blank, std::string::npos) << listing;
  std::vector<std::string> rows;  // wrapped rows joined
  size_t at = blank + 2;
  while (at < listing.size()) {
    const size_t end = listing.find('\n', at);
    std::string line = listing.substr(at, end - at);
    // A last line without a newline is taken whole, and the loop then ends.
    at = end == std::string::npos ? listing.size() : end + 1;
    if (line.rfind(" # ", 0) == 0) continue;  // a record that does not match
    // Only a line holding " <- (" starts a row; any other line continues the previous row with its
    // indentation removed, and lines before the first row are dropped.
    if (line.find(" <- (") != std::string::npos) rows.push_back(line);
    else if (!rows.empty()) rows.back() += line.substr(line.find_first_not_of(' '));
  }
  std::vector<std::string> links;
  for (const std::string& row : rows) {
    const size_t arrow = row.find(" <- (");
    // The target is the row's first word after its indentation, e.g. "iiCho" in "  iiCho <- (Left
    // Input)" gives "Cho".
    const std::string target = withoutChipMarker(row.substr(row.find_first_not_of(' '),
                                                            row.find(' ', row.find_first_not_of(' ')) -
                                                                row.find_first_not_of(' ')));
    // Skips the five characters of " <- (" to reach the comma-separated sources.
    std::string items = row.substr(arrow + 5);
    EXPECT_EQ(items.back(), ')') << row;
    items.pop_back();
    int input = 0;
    // The bound is "<=" so the last item, which has no ", " after it, is still taken; items are
    // numbered from 1 in order, e.g. "Cho Out 1, Dly Out 1" gives inputs 1 and 2, and from = size
    // + 2 then ends the loop.
    for (size_t from = 0; from <= items.size();) {
      size_t comma = items.find(", ", from);
      if (comma == std::string::npos) comma = items.size();
      links.push_back(renderLink(target, ++input, withoutChipMarker(items.substr(from, comma - from))));
      from = comma + 2;
    }
  }
  return links;
}

// The links the graph's edges say: "Out n" and "In k" from the label, 1
// where the label has none.
std::vector<std::string> drawnLinks(const DotGraph& graph) {
  std::vector<std::string> links;
  for (const tevtest::DotEdge& e : graph.edges) {
    const tevtest::DotNode* tail = graph.findNode(e.tail);
    const tevtest::DotNode* head = graph.findNode(e.head);
    // An edge whose label lacks "Out " or "In " means output 1 or input 1.
    int output = 1, input = 1;
    const size_t out = e.label.find("Out ");
    if (out != std::string::npos) output = std::stoi(e.label.substr(out + 4));
    const size_t in = e.label.find("In ");
    if (in != std::string::npos) input = std::stoi(e.label.substr(in + 3));
    // The device's input nodes have these DOT ids; their edges must not name an output, since the
    // source is the input itself.
    const bool fromDevice = e.tail == "left_input" || e.tail == "right_input";
    EXPECT_TRUE(!fromDevice || out == std::string::npos) << e.label;
    std::string expected;
    if (out != std::string::npos) expected = "Out " + std::to_string(output);
    if (out != std::string::npos && in != std::string::npos) expected += " \u2192 ";
    if (in != std::string::npos) expected += "In " + std::to_string(input);
    EXPECT_EQ(e.label, expected);
    // The head node's label is the target; a device input is named by its own label, e.g. "Left
    // Input", and a module by its label plus " Out n".
    links.push_back(renderLink(head->label, input,
                               fromDevice ? tail->label : tail->label + " Out " + std::to_string(output)));
  }
  return links;
}

// Runs --dot and the listing on the files of the current directory and
// checks the graph against the linkage section.  Returns the graph.
DotGraph expectGraphOfListing(const std::vector<std::string>& files) {
  // The same files go to both runs: --dot for the graph, -n for a listing that ends with the
  // linkage section.
  std::vector<std::string> dotArgs = {"--dot"}, listingArgs = {"-n"};
  dotArgs.insert(dotArgs.end(), files.begin(), files.end());
  listingArgs.insert(listingArgs.end(), files.begin(), files.end());
  const auto dot = runTev(dotArgs);
  EXPECT_EQ(dot.status, 0) << dot.err;
  const auto listing = runTev(listingArgs);
  EXPECT_EQ(listing.status, 0);
  expectRendersCleanly(dot.out);
  const DotGraph graph = readGraph(dot.out);
  // Order matters as well as content: the edges must appear in the order the listing gives its
  // links.
  EXPECT_EQ(drawnLinks(graph), listedLinks(listing.out)) << dot.out << listing.out;
  return graph;
}

// A program on user algorithm U<algorithm + 1> with these modules after
// the analog section, every word 1.
ByteVec userDump(int algorithm, const std::vector<int>& modules) {
  return tevfuzz::userDump(algorithm, modules).build();
}

// Collects the labels of nodes placed in any cluster; the tests expect only the second-chip
// cluster to exist.
std::set<std::string> labelsInCluster(const DotGraph& graph) {
  std::set<std::string> labels;
  for (const tevtest::DotNode& n : graph.nodes)
    if (!n.cluster.empty()) labels.insert(n.label);
  return labels;
}

TEST(RoutingGraph, BundledExample) {
  TempDir dir;
  // The examples are copied into the TempDir because the converter is given bare file names.
  const std::filesystem::path examples = std::filesystem::path(TEV_SOURCE_DIR) / "examples";
  for (const char* name : {"u5_chorus_echo.syx", "u5_chorus_echo.lnk"})
    std::filesystem::copy_file(examples / name, name);
  const DotGraph graph = expectGraphOfListing({"u5_chorus_echo.syx", "u5_chorus_echo.lnk"});
  // The title's first line is the program name and its second the algorithm with its name in
  // parentheses.
  EXPECT_EQ(graph.label, "Chorus Echo\nU5 (ChoDly)");
  EXPECT_EQ(drawnLinks(graph),
            (std::vector<std::string>{"Cho input 1 <- Left Input", "Dly input 1 <- Cho Out 1",
                                      "2x1 input 1 <- Cho Out 1", "2x1 input 2 <- Dly Out 1",
                                      "MMix input 1 <- 2x1 Out 1", "MMix input 2 <- 2x1 Out 1"}));
  // Six nodes: the two device inputs, the three modules and the master mix.
  ASSERT_EQ(graph.nodes.size(), 6u);
  EXPECT_EQ(graph.nodes[1].label, "Right Input") << "drawn though nothing takes it";
  // Nothing is on a second chip, so there is no cluster.
  EXPECT_TRUE(graph.clusterLabels.empty());
}

// The first module type of every input count the catalog has, each input
// fed from somewhere else (the device's inputs, every output of the
// modules before), the last link of each mixer left out.
TEST(RoutingGraph, EveryInputCount) {
  // Keeps the first catalog type for each distinct input count, skipping number 0 and types
  // without inputs; at least ten distinct counts are needed for the test to mean anything.
  std::vector<const tev::ModuleType*> types;
  std::set<int> counts;
  for (const tev::ModuleType& t : tev::kModuleTypes)
    if (t.number > 0 && t.inputs > 0 && counts.insert(t.inputs).second) types.push_back(&t);
  ASSERT_GE(types.size(), 10u);

  LinkTableBuilder links;
  links.records = {{kNode, {}, 1}, {kNode, {}, 1}};
  std::vector<int> modules;
  // Sources so far as (record, output); the right input is output 2 of record 1, as in the other
  // tables here.
  std::vector<std::pair<int, int>> outputs = {{0, 1}, {1, 2}};  // every (node, output) so far
  size_t next = 0;
  for (const tev::ModuleType* t : types) {
    LinkRecord record{t->number, {}, t->outputs};
    // A type with several inputs gets one link fewer than it has inputs, e.g. four inputs give
    // three links; a single-input type gets its one link.
    const int given = t->inputs > 1 ? t->inputs - 1 : t->inputs;
    // Round-robin over the sources gathered so far; next keeps counting across types, so
    // successive links come from different earlier records.
    for (int k = 0; k < given; ++k) record.links.push_back(outputs[next++ % outputs.size()]);
    const int node = static_cast<int>(links.records.size());
    // A module's own outputs are added only after its links are chosen, so no module feeds itself.
    for (int o = 1; o <= t->outputs; ++o) outputs.push_back({node, o});
    links.records.push_back(record);
    modules.push_back(t->number);
  }
  // The master mix takes the last module's last output and the right input.
  links.records.push_back({kNode, {outputs.back(), {1, 2}}, 0});

  TempDir dir;
  writeFile("d.syx", userDump(20, modules));
  writeFile("l.lnk", links.build());
  const DotGraph graph = expectGraphOfListing({"d.syx", "l.lnk"});
  // Three nodes besides the modules: the two device inputs and the master mix.
  EXPECT_EQ(graph.nodes.size(), types.size() + 3);
}

struct UserCase {
  const char* what;
  std::vector<int> modules;
  LinkTableBuilder links;
  // Labels expected inside the second-chip cluster; an empty set means no node is in a cluster.
  std::set<std::string> onSecondChip;
};

TEST(RoutingGraph, GeneratedUserAlgorithms) {
  const LinkRecord left = {kNode, {}, 1}, right = {kNode, {}, 1};
  // secondChipNode counts records, the two device inputs included: in the first case 5 is the
  // fourth module's record (56), so it and the two modules after it are expected on the second
  // chip.
  auto chip2 = [](int node, std::vector<LinkRecord> records) {
    LinkTableBuilder l;
    l.secondChipNode = node;
    l.records = std::move(records);
    return l;
  };
  const std::vector<UserCase> cases = {
      {"second chip from the fourth module",
       {31, 44, 110, 56, 81, 104},
       chip2(5, {left, right, {31, {{0, 1}}, 2}, {44, {{2, 2}}, 2}, {110, {{3, 1}, {3, 2}, {2, 1}, {1, 2}}, 2},
                 {56, {{4, 1}}, 1}, {81, {{5, 1}}, 2}, {104, {{6, 1}, {6, 2}, {4, 2}}, 2},
                 {kNode, {{7, 1}, {7, 2}}, 0}}),
       {"Dly5", "Pan", "4x2"}},
      {"repeated names, the DSP noise gate beside the analog one",
       {100, 104, 104, 92, 100, 100},
       chip2(0, {left, right, {100, {{0, 1}, {1, 2}}, 1}, {104, {{2, 1}, {0, 1}, {1, 2}}, 2},
                 {104, {{3, 2}}, 2}, {92, {{4, 1}}, 1}, {100, {{5, 1}, {4, 2}}, 1},
                 {100, {{6, 1}, {3, 1}}, 1}, {kNode, {{6, 1}, {7, 1}}, 0}}),
       {}},
      {"master mix fed twice from one output, and by the right input",
       {30},
       chip2(0, {left, right, {30, {{1, 2}}, 1}, {kNode, {{2, 1}, {2, 1}}, 0}}),
       {}},
      {"master mix fed straight from the device's inputs",
       {30},
       chip2(0, {left, right, {30, {{0, 1}}, 1}, {kNode, {{0, 1}, {1, 2}}, 0}}),
       {}},
  };
  for (const UserCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // Algorithm 7 here gives user algorithm U8.
    writeFile("d.syx", userDump(7, c.modules));
    writeFile("l.lnk", c.links.build());
    const DotGraph graph = expectGraphOfListing({"d.syx", "l.lnk"});
    EXPECT_EQ(labelsInCluster(graph), c.onSecondChip);
    if (!c.onSecondChip.empty()) {
      // Checked only when some module is on the second chip, because at() throws when the cluster
      // is absent.
      EXPECT_EQ(graph.clusterLabels.at("cluster_second_chip"), "Second chip (KTL-440)");
    }
    // Repeated module types must still give every node a different label.
    std::set<std::string> labels;
    for (const tevtest::DotNode& n : graph.nodes)
      EXPECT_TRUE(labels.insert(n.label).second) << "two nodes named " << n.label;
  }
}

// Every seed of the fuzz corpus run as a graph: what is drawn renders, reads
// back and matches the listing, hostile link tables included; what is not
// drawn says why.
TEST(RoutingGraph, FuzzSeedsAsGraphs) {
  const std::string examples = std::string(TEV_SOURCE_DIR) + "/examples";
  int drawn = 0;
  for (ByteVec input : tevfuzz::buildSeedInputs(examples.c_str())) {
    // Empty seeds and those with kCompare set in the second byte are skipped.
    if (input.empty() || (input.size() > 1 && (input[1] & tevfuzz::kCompare))) continue;
    // Clears kBank and sets kOptDot in the first byte, so every remaining seed runs with --dot.
    input[0] = static_cast<uint8_t>((input[0] & ~tevfuzz::kBank) | tevfuzz::kOptDot);
    TempDir dir;
    const tevfuzz::FuzzCase c = tevfuzz::splitInput(input.data(), input.size());
    const tevfuzz::Outcome o = tevfuzz::runConverter(c, tevfuzz::materialize(c));
    // A null result means the outcome obeyed every rule, refusals included, so a nonzero status
    // past this point has already been checked.
    const char* broken = tevfuzz::brokenRule(c, o);
    ASSERT_EQ(broken, nullptr) << broken << "\n" << o.out << o.err;
    if (o.status != 0) continue;
    ++drawn;
    SCOPED_TRACE(o.out);
    expectRendersCleanly(o.out);
    // With a saved algorithm text file the listing follows that file, while the graph follows the
    // link table alone, so the two are not compared.
    if (c.files & tevfuzz::kSavedText) continue;  // the listing shows the saved file
    const auto listing = runTev({"-n", tevfuzz::kDumpName, tevfuzz::kLinkName});
    EXPECT_EQ(drawnLinks(readGraph(o.out)), listedLinks(listing.out)) << listing.out;
  }
  // Guards against the seed set or the flag change leaving too few graphs to test.
  EXPECT_GE(drawn, 20);
}

TEST(RoutingGraph, NamesCannotBreakTheGraph) {
  TempDir dir;
  LinkTableBuilder links;
  // Smallest table: one module (30) fed from the left input, and the master mix fed twice from its
  // output.
  links.records = {{kNode, {}, 1}, {kNode, {}, 1}, {30, {{0, 1}}, 1}, {kNode, {{2, 1}, {2, 1}}, 0}};
  writeFile("l.lnk", links.build());
  // Names holding DOT quoting, escapes, record syntax, comments and HTML entities.
  for (const std::string& name : std::vector<std::string>{"say \"hi\" \\", "\\N\\G\\l\\", "&lt;&#65;&amp", "{a|b} <c> [d];",
                                 "node -> edge // x", "/* x */ #"}) {
    SCOPED_TRACE(name);
    DumpBuilder d = tevfuzz::userDump(4, {30});
    d.programName = tevtest::text(name);
    // The algorithm name holds only its first ten characters.
    d.algorithmName = tevtest::text(name.substr(0, 10));
    writeFile("d.syx", d.build());
    const auto r = runTev({"--dot", "d.syx", "l.lnk"});
    ASSERT_EQ(r.status, 0);
    expectRendersCleanly(r.out);
    // The title reads back as the full name, a newline, then U5 with the shortened name.
    EXPECT_EQ(readGraph(r.out).label, name + "\nU5 (" + name.substr(0, 10) + ")");
    // As Graphviz shows it: the title's first line, XML-escaped, "-" too.
    std::string shown;
    // Graphviz's SVG escaping, e.g. "node -> edge // x" is expected as "node &#45;&gt; edge // x".
    for (char ch : name) {
      if (ch == '&') shown += "&amp;";
      else if (ch == '<') shown += "&lt;";
      else if (ch == '>') shown += "&gt;";
      else if (ch == '"') shown += "&quot;";
      else if (ch == '-') shown += "&#45;";
      else shown += ch;
    }
    // The escaped name must be the whole content of one text element.
    EXPECT_NE(renderSvg(r.out).svg.find(">" + shown + "</text>"), std::string::npos) << shown;
  }
  // Texts that no name holds today still stay inside their string.
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"tab\there \x7F", "tab`here `"},
      {"two\nlines", "two\nlines"},
      {"caf\xE9 \xC3\xA9 \xE2\x86\x92", "caf\xC3\xA9 \xC3\xA9 \xE2\x86\x92"},  // stray Latin-1, UTF-8
      {"\xC3 \xE2\x86 \xC0\xAF \xED\xA0\x80", "\xC3\x83 \xC3\xA2\xC2\x86 \xC3\x80\xC2\xAF \xC3\xAD\xC2\xA0\xC2\x80"},
  };
  for (const auto& [text, shown] : texts) {
    // The DOT is written by hand around one rendered string, so only renderDotString is under
    // test; each pair gives the text and the label the reader returns.
    const std::string dot = "digraph g {\n  a [label=" + tev::renderDotString(text) + "];\n}\n";
    expectRendersCleanly(dot);
    EXPECT_EQ(readGraph(dot).nodes.at(0).label, shown);
  }
}

struct Refusal {
  const char* what;
  std::vector<std::pair<std::string, ByteVec>> files;
  std::vector<std::string> args;
  // The exact standard error expected.
  std::string err;
};

TEST(RoutingGraph, NothingToDrawSaysWhyOnStandardError) {
  LinkTableBuilder links;
  links.records = {{kNode, {}, 1}, {kNode, {}, 1}, {30, {{0, 1}}, 1}, {kNode, {{2, 1}}, 0}};
  const ByteVec user = userDump(4, {30});
  DumpBuilder shortDump = tevfuzz::userDump(4, {30});
  // Words and parameter count are cut together to ten, so the dump is consistent with itself but
  // too short for module 30.
  shortDump.words.resize(10);
  shortDump.numberOfParameters = 10;
  const std::vector<Refusal> cases = {
      {"factory algorithm", {{"f.syx", tevtest::factoryDump(65, 1).build()}}, {"f.syx"},
       "tev: ERROR: f.syx is on factory algorithm F2, whose routing is not in the dump.\n"},
      {"factory algorithm, link table named",
       {{"f.syx", tevtest::factoryDump(99, 1).build()}, {"l.lnk", links.build()}}, {"f.syx", "l.lnk"},
       "tev: ERROR: f.syx is on factory algorithm F36, whose routing is not in the dump.\n"},
      {"no link table named", {{"d.syx", user}}, {"d.syx"},
       std::string("tev: ERROR: d.syx is on user algorithm U5, and no algorithm link table file "
                   "is named.\n") +
           kNoStructure},
      {"link table missing", {{"d.syx", user}}, {"d.syx", "l.lnk"},
       std::string("# ERROR: Cannot open algorithm link table file [l.lnk]\n") + kNoStructure},
      {"not a link table", {{"d.syx", user}, {"l.lnk", tevtest::text("links")}}, {"d.syx", "l.lnk"},
       std::string("# ERROR: Cannot validate midi buffer data in file [l.lnk]\n") + kNoStructure},
      {"link table cut short", {{"d.syx", user}, {"l.lnk", {0xF0, 0, 0, 0x11, 0, 0, 0x53}}},
       {"d.syx", "l.lnk"},
       std::string("# ERROR: Algorithm link table file [l.lnk] is cut short\n") + kNoStructure},
      {"not a program dump", {{"d.syx", tevtest::text("hello")}}, {"d.syx"},
       "# ERROR: This is not a valid QMX-7400 SYSEX Program Dump file \n"},
      {"dump too short for its modules", {{"d.syx", shortDump.build()}, {"l.lnk", links.build()}},
       {"d.syx", "l.lnk"}, "#\n# ERROR: This QMX Program does not match its algorithm.\n#\n"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const auto& [name, bytes] : c.files) writeFile(name, bytes);
    std::vector<std::string> args = {"--dot"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = runTev(args);
    // Every refusal exits with 1, writes nothing to standard output and puts its whole reason on
    // standard error.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(RoutingGraph, MismatchedRecordDrawsUpToThereWithAWarning) {
  TempDir dir;
  LinkTableBuilder links;
  // A routing node between the module records.
  links.records = {{kNode, {}, 1},      {kNode, {}, 1},       {30, {{0, 1}}, 1}, {kNode, {{2, 1}}, 1},
                   {28, {{2, 1}}, 1}, {100, {{2, 1}, {4, 1}}, 1}, {kNode, {{5, 1}}, 0}};
  writeFile("d.syx", userDump(4, {30, 28, 100}));
  writeFile("l.lnk", links.build());
  const auto r = runTev({"--dot", "d.syx", "l.lnk"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "tev: warning: the link table's record of a routing node does not match module Dly; the "
            "routing is drawn up to there.\n");
  // The same run again, through the helper, confirms that the shortened graph still matches the
  // listing's links and renders cleanly.
  const DotGraph graph = expectGraphOfListing({"d.syx", "l.lnk"});
  EXPECT_EQ(drawnLinks(graph), std::vector<std::string>{"Cho input 1 <- Left Input"});
  // m9 is the master mix's DOT id; it is drawn even though no edge reaches it.
  EXPECT_TRUE(graph.findNode("m9")) << "the master mix, though nothing feeds it";
}

// The routing comes from the link table: a dump cut inside its last module
// block is drawn in full, and the run fails as the listing's does.
TEST(RoutingGraph, DumpCutShortIsDrawnAndFails) {
  TempDir dir;
  const std::filesystem::path examples = std::filesystem::path(TEV_SOURCE_DIR) / "examples";
  std::filesystem::copy_file(examples / "u5_chorus_echo.lnk", "l.lnk");
  const std::string bytes = tevtest::readText((examples / "u5_chorus_echo.syx").string());
  ByteVec dump(bytes.begin(), bytes.end());
  writeFile("d.syx", dump);
  const auto whole = runTev({"--dot", "d.syx", "l.lnk"});
  // Dropping the last four bytes cuts inside the dump's last module block.
  dump.resize(dump.size() - 4);
  writeFile("d.syx", dump);
  const auto cut = runTev({"--dot", "d.syx", "l.lnk"});
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.err, "# ERROR: The program dump is cut short; values past its end are shown as 0.\n");
  // The graph is identical, because it comes from the link table and not from the dump's values.
  EXPECT_EQ(cut.out, whole.out);
}

// The letters shape the listing; the graph comes from the link table alone,
// whatever the letters or a saved algorithm text file say.
TEST(RoutingGraph, LettersAndSavedTextLeaveTheGraphAlone) {
  TempDir dir;
  const std::filesystem::path examples = std::filesystem::path(TEV_SOURCE_DIR) / "examples";
  std::filesystem::copy_file(examples / "u5_chorus_echo.syx", "d.syx");
  std::filesystem::copy_file(examples / "u5_chorus_echo.lnk", "l.lnk");
  const auto plain = runTev({"--dot", "d.syx", "l.lnk"});
  // A saved text file that routes Cho from the right input, and a defaults file turning on v, both
  // of which the graph must ignore.
  tevtest::writeText("d.atx", "Cho <- (Right Input)\n");
  tevtest::writeText("tev.dat", "v\n");
  // Letters, including a, and --dot placed after the dump file; -a would normally write the
  // algorithm text file.
  const auto lettered = runTev({"-acnpv", "d.syx", "--dot", "l.lnk"});
  EXPECT_EQ(lettered.status, 0);
  EXPECT_EQ(lettered.out, plain.out);
  EXPECT_EQ(lettered.err, "");
  // No algorithm text file is written in --dot mode.
  EXPECT_FALSE(std::filesystem::exists("U5.atx"));
}

}  // namespace
