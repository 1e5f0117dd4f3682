// The listing writers: diagnostics, the four header lines, and the module
// entries in the compact and the verbose layout.
#include "link_table.h"
#include "factory_layouts.h"
#include "listing.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "catalog.h"
#include "decode.h"
#include "test_support.h"
#include "value_types.h"

namespace tev {
namespace {

// The first catalog row of this short name.
const ModuleType* typeNamed(std::string_view shortName) {
  // Returns the first row whose short name matches, or null when none does; add() then fails the
  // test and names the short name.
  for (const ModuleType& m : kModuleTypes)
    if (shortName == m.shortName) return &m;
  return nullptr;
}

// One parameter of a hand-made module: a made-up title ("" makes a
// placeholder) and listed text, and the value type and raw value that decide
// whether a first parameter switches its module off (none: it does not).
struct Item {
  const char* title;
  const char* text;
  const char* type = "";
  unsigned raw = 0;
};

// A program put together by hand for the module writer: modules of catalog
// types whose parameters carry made-up items, and the display names
// renderProgramTexts would give them.
class HandMadeListing {
 public:
  // Appends one module whose parameters take the next indices of program_.parameters, so modules
  // cover consecutive ranges in the order added. In workedExample, Comp takes 0..3, Dist 4..8,
  // MVol 9, ChoA 10..11 and ChoB 12..13. It returns *this so calls can be chained.
  HandMadeListing& add(const char* shortName, const std::string& displayName,
                       std::vector<Item> items) {
    Module& m = program_.modules.emplace_back();
    m.type = typeNamed(shortName);
    EXPECT_NE(m.type, nullptr) << shortName;
    m.firstParameter = program_.parameters.size();
    m.parameterCount = items.size();
    for (const Item& item : items) {
      // definitions_ is a deque, so the pointer stored in p.definition below stays valid when
      // later items are added.
      ParameterDefinition& d = definitions_.emplace_back();
      d.title = item.title;
      d.typeName = item.type;
      d.valueType = valueTypeByName(item.type);
      // With one word, the item's raw value lives in words[0] alone.
      d.wordCount = 1;
      Parameter& p = program_.parameters.emplace_back();
      p.definition = &d;
      p.words[0] = item.raw;
      // Listed texts run parallel to program_.parameters by index, as moduleNames (below) runs
      // parallel to modules.
      texts_.parameters.emplace_back().listed = item.text;
    }
    texts_.moduleNames.push_back(displayName);
    return *this;
  }
  // The method is const, so the same program can be listed in both layouts.
  std::string list(bool verbose) const {
    Sink out;
    writeModules(out, program_, texts_, verbose);
    return out.text();
  }

 private:
  std::deque<ParameterDefinition> definitions_;
  Program program_;
  ProgramTexts texts_;
};

// A made-up chain of five modules; the second "Cho" is on the second chip
// when there is one.
HandMadeListing workedExample(bool twoChips) {
  // One-chip names are all four characters wide and two-chip names six, so the opening parenthesis
  // moves two columns right between the two layouts.
  HandMadeListing l;
  l.add("Comp", twoChips ? " iComp" : "Comp",
        {{"Compr", "On"}, {"Ratio", "3:1"}, {"Thresh", "-40dB"}, {"Level", "0 dB"}});
  l.add("Dist", twoChips ? "  Dist" : "Dist",
        {{"Distrt", "On"}, {"Type", "Overdrive"}, {"", ""}, {"Gain1", "5.0"}, {"Gain2", ""}});
  l.add("MVol", twoChips ? "  MVol" : "MVol", {{" ", "0"}});
  l.add("Cho", twoChips ? "  ChoA" : "ChoA",
        {{"Chorus", "Off", "moduleBoolean", 0}, {"Level", "100"}});
  l.add("Cho", twoChips ? "iiChoB" : "ChoB",
        {{"Chorus", "On", "moduleBoolean", 1}, {"Level", "80"}});
  return l;
}

// Items with an empty title and values with empty text are dropped, so Dist's five items list
// three values. ChoA's first parameter has raw 0, so only "Off" is listed. ChoB's has raw 1, so
// its Level follows.
TEST(WriteModules, CompactOneChip) {
  EXPECT_EQ(workedExample(false).list(false),
            "Comp (On, 3:1, -40dB, 0 dB)\n"
            "Dist (On, Overdrive, 5.0)\n"
            "MVol (0)\n"
            "ChoA (Off)\n"
            "ChoB (On, 80)\n");
}

// A module with one shown value stays on one line. Otherwise each value gets a line of its own
// with its title after "#", no comma after the last value, and a closing parenthesis on its own
// line. The catalog's full type name follows "###".
TEST(WriteModules, VerboseOneChip) {
  EXPECT_EQ(workedExample(false).list(true),
            "Comp (                      ### Compressor\n"
            "      On,                     # Compr\n"
            "      3:1,                    # Ratio\n"
            "      -40dB,                  # Thresh\n"
            "      0 dB                    # Level\n"
            "     )\n"
            "Dist (                      ### Distortion\n"
            "      On,                     # Distrt\n"
            "      Overdrive,              # Type\n"
            "      5.0                     # Gain1\n"
            "     )\n"
            "MVol (0)                    ### Master Volume\n"
            "ChoA (Off)                  ### Mono Chorus\n"
            "ChoB (                      ### Mono Chorus\n"
            "      On,                     # Chorus\n"
            "      80                      # Level\n"
            "     )\n");
}

TEST(WriteModules, CompactTwoChips) {
  EXPECT_EQ(workedExample(true).list(false),
            " iComp (On, 3:1, -40dB, 0 dB)\n"
            "  Dist (On, Overdrive, 5.0)\n"
            "  MVol (0)\n"
            "  ChoA (Off)\n"
            "iiChoB (On, 80)\n");
}

// A module with no parameters, or with only an empty one, lists "()". Names are padded to the
// widest one: "  Dly" is five characters, so it gets two spaces before "()" against the
// six-character names.
TEST(WriteModules, ModuleWithoutListedParameters) {
  HandMadeListing l;
  l.add("4x2", " i4x2A", {}).add("Dly", "  Dly", {{"", ""}}).add("4x2", "ii4x2B", {});
  EXPECT_EQ(l.list(false), " i4x2A ()\n  Dly  ()\nii4x2B ()\n");
}

// The first line stops at 56 characters. Adding "-6dB," would make it 61, past 60, so that value
// starts the next line, indented under the first value. The trailing space stays before the break.
TEST(WriteModules, CompactWrapsBeforeSixtyColumns) {
  std::vector<Item> values;
  for (const char* v : {"12dB", "10dB", "8dB", "6dB", "4dB", "2dB", "0dB", "-2dB", "-4dB", "-6dB",
                        "-8dB", "-10dB", "-12dB", "0dB", "2dB"})
    values.push_back({"band", v});
  values.push_back({"Level", "100"});
  HandMadeListing l;
  l.add("GEQ15", "GEQ15", values);
  EXPECT_EQ(l.list(false),
            "GEQ15 (12dB, 10dB, 8dB, 6dB, 4dB, 2dB, 0dB, -2dB, -4dB, \n"
            "       -6dB, -8dB, -10dB, -12dB, 0dB, 2dB, 100)\n");
}

// "MVol (0 cc:EXP[-16dB,+5dB])" is 28 characters and takes one space before "###". One character
// more moves the value to a line of its own. A title of one blank adds no "#" comment.
TEST(WriteModules, VerboseLongSingleValueTakesThreeLines) {
  HandMadeListing longer;
  longer.add("MVol", "MVol", {{" ", "0 cc:EXP[-16dB,+15dB]"}});
  EXPECT_EQ(longer.list(true),
            "MVol (                      ### Master Volume\n"
            "      0 cc:EXP[-16dB,+15dB]\n"
            "     )\n");
  // One character shorter still fits on one line.
  HandMadeListing shorter;
  shorter.add("MVol", "MVol", {{" ", "0 cc:EXP[-16dB,+5dB]"}});
  EXPECT_EQ(shorter.list(true), "MVol (0 cc:EXP[-16dB,+5dB]) ### Master Volume\n");
}

// A bypassable or moduleBoolean first parameter with raw 0 lists that value alone, controller
// suffix included. With raw 1, every value with text is listed and trailing empty items leave no
// comma.
TEST(WriteModules, SwitchedOffModulesAndTrailingPlaceholders) {
  HandMadeListing l;
  l.add("Comp", "Comp", {{"Compr", "Bypass", "bypassable", 0}, {"Ratio", "3:1"}});
  l.add("Cho", "Cho",
        {{"Chorus", "Off cc:7[Off,On] fk[1]", "moduleBoolean", 0}, {"Level", "100"}});
  l.add("Pch2", "Pch2",
        {{"PShift", "On", "moduleBoolean", 1}, {"Level", "100"}, {"", ""}, {"Pitch", "12"},
         {"Detune", "0"}, {"", ""}});
  // "Off" later in the list does not switch the module off.
  l.add("Dly", "Dly",
        {{"Dly0.5", "On", "moduleBoolean", 1}, {"RptHld", "Off", "dlyHold", 0}, {"Level", "9"}});
  EXPECT_EQ(l.list(false),
            "Comp (Bypass)\n"
            "Cho  (Off cc:7[Off,On] fk[1])\n"
            "Pch2 (On, 100, 12, 0)\n"
            "Dly  (On, Off, 9)\n");
  const std::string verbose = l.list(true);
  // The last shown value (Detune) takes no comma and the closing parenthesis follows at once,
  // despite the empty item after it.
  EXPECT_NE(verbose.find("      0                       # Detune\n     )\n"), std::string::npos)
      << verbose;
  // A switched-off module shows one value, so it takes the one-line verbose form.
  EXPECT_NE(verbose.find("Comp (Bypass)               ### Compressor\n"), std::string::npos)
      << verbose;
}

// A second gain shown only for some distortion types: no comma before an
// empty one, a comma before a shown one.
TEST(WriteModules, SecondGainOnlyWhenShown) {
  // When Gain2 has text, it is listed after a comma, unlike the empty Gain2 of workedExample.
  HandMadeListing l;
  l.add("Dist", "Dist", {{"Distrt", "On"}, {"Type", "Tube"}, {"", ""}, {"Gain1", "5.0"},
                         {"Gain2", "11.0"}});
  EXPECT_EQ(l.list(false), "Dist (On, Tube, 5.0, 11.0)\n");
}

// Builds the dump's bytes and decodes them against the given layout, as the listing writers
// expect.
Program decodedProgram(const tevtest::DumpBuilder& d, const AlgorithmLayout& layout) {
  const tevtest::ByteVec bytes = d.build();
  return decodeProgram(Bytes(bytes.data(), bytes.size()), layout);
}

std::string headerLines(const Program& program) {
  Sink out;
  writeHeaderLines(out, program);
  return out.text();
}

// The version and algorithm fields are padded to 30 columns before their "#" labels. For factories
// 31 and 33 the version field carries a note of its own.
TEST(WriteHeaderLines, VersionCardAndAlgorithm) {
  struct Case {
    int factory;
    std::string version, algorithm;
  } cases[] = {
      {1, "3.00.00                       ", "F1                            "},
      {2, "2.00.00                       ", "F2                            "},
      {28, "3.00.00                       ", "F28                           "},
      {36, "3.00.00                       ", "F36                           "},
      {31, "2.00.00  #  KTL-440           ", "F31                           "},
      {33, "2.00.00  #  KTL-440           ", "F33                           "},
  };
  for (const Case& c : cases) {
    // Each factory program is decoded with the layout of the same factory number.
    const Program program =
        decodedProgram(tevtest::factoryDump(63 + c.factory, 0), *factoryAlgorithmLayout(c.factory));
    EXPECT_EQ(headerLines(program), "QMX-7400                      #  Device ID\n" + c.version +
                                        "#  Software Version \n"
                                        "Lead                          #  Program Name\n" +
                                        c.algorithm + "#  Algorithm\n\n");
  }
}

// A user algorithm is listed as "U<number> (<algorithm name>)" padded to 30 columns. A
// 20-character program name appears whole.
TEST(WriteHeaderLines, UserAlgorithms) {
  tevtest::LinkTableBuilder link;
  link.records = {{0x7F, {}, 1}, {0x7F, {}, 1}, {88, {{0, 1}}, 1}, {0x7F, {{2, 1}, {2, 1}}, 0}};
  LinkTable table;
  // A nullopt result means the table was accepted; ASSERT stops the test if it was not, since
  // every layout below depends on it.
  ASSERT_EQ(validateLinkTable(link.build(), table), std::nullopt);
  for (int number : {1, 64}) {
    tevtest::DumpBuilder d;
    // The dump stores the number minus one, so the cases cover the listed names U1 and U64.
    d.algorithm = number - 1;
    d.algorithmName = tevtest::text("My Cab");
    d.programName = tevtest::text("A long program name!");
    d.words = tevtest::analogWords();
    d.words.insert(d.words.end(), {1, 3});  // Cab on, type 4
    const Program program = decodedProgram(d, *userAlgorithmLayout(number, table));
    // The cabinet emulator exists only on the Zarnel edition.
    const std::string name = number == 1 ? "U1 (My Cab)" : "U64 (My Cab)";
    EXPECT_EQ(headerLines(program), "QMX-7400                      #  Device ID\n"
                                    "3.00.00                       #  Software Version \n"
                                    "A long program name!          #  Program Name\n" +
                                        padded(name, 30) + "#  Algorithm\n\n");
  }
}

// Diagnostics come out in the order decoding meets them: the data-error lines first, then the
// three-line mismatch block that the parameter count one word short brings on.
TEST(WriteDiagnostics, OneLineEachInTheOrderMet) {
  tevtest::DumpBuilder d;
  d.words = tevtest::analogWords();
  d.words[4] = 1;  // Dist on
  d.words[5] = 9;  // a type past its table
  d.controllers = {{7, 8, 40, 0, 3, 0}};
  d.numberOfParameters = 26;  // one word short of the master mix
  const Program program = decodedProgram(d, *factoryAlgorithmLayout(29));
  Sink out;
  writeDiagnostics(out, program);
  EXPECT_EQ(out.text(),
            "# Data error in parameter Gain2?? tid(9->5) vid(40,31) [-3]@[00000040]\n"
            "# Data error in parameter Gain2?? tid(9->5) vid(3,3) [-3]@[00000040]\n"
            "# Data error in parameter Gain2?? tid(9->5) vid(13,13) [-3]@[00000040]\n"
            "#\n# ERROR: This QMX Program does not match its algorithm.\n#\n");

  // A factory dump decoded with its own factory's layout gives no diagnostics, so nothing is
  // written.
  Sink none;
  writeDiagnostics(none, decodedProgram(tevtest::factoryDump(65, 1), *factoryAlgorithmLayout(2)));
  EXPECT_EQ(none.text(), "");
}

}  // namespace
}  // namespace tev
