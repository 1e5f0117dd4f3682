// The display texts rendered from a program: module display names with chip
// markers and letters, each parameter's listed text with its controller
// and slot markers, and the texts of the header lines and diagnostics.
#include "factory_layouts.h"
#include "problem_messages.h"
#include "display_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "decode.h"
#include "test_support.h"
#include "value_text.h"

namespace tev {
namespace {

using tevtest::DumpBuilder;

struct Placed {
  int number;
  bool onSecondChip = false;
};

// A program of these modules in listing order, without parameters.
Program programOf(const std::vector<Placed>& modules, bool usesSecondChip) {
  Program program;
  program.usesSecondChip = usesSecondChip;
  for (const Placed& p : modules) {
    Module& m = program.modules.emplace_back();
    m.type = findModuleType(p.number);
    m.onSecondChip = p.onSecondChip;
  }
  return program;
}

constexpr int kCho = 30, kDly = 28, k4x2 = 104, kAnalogGate = -6, kNoiseGate = 92, kComp = -1;

TEST(RenderProgramTexts, DisplayNamesWithLettersAndChipMarkers) {
  struct Case {
    const char* what;
    std::vector<Placed> modules;
    bool usesSecondChip;
    std::vector<std::string> names;
    std::vector<std::string> unmarked;  // the same without the chip markers
  } cases[] = {
      {"a name once: no letter", {{kCho}, {kDly}}, false, {"Cho", "Dly"}, {"Cho", "Dly"}},
      {"a shared name: letters in listing order",
       {{kCho}, {kDly}, {kCho}, {kCho}}, false, {"ChoA", "Dly", "ChoB", "ChoC"},
       {"ChoA", "Dly", "ChoB", "ChoC"}},
      {"the analog gate and the DSP Noise Gate share a name",
       {{kAnalogGate}, {kDly}, {kNoiseGate}}, false, {"NGtA", "Dly", "NGtB"},
       {"NGtA", "Dly", "NGtB"}},
      {"two chips: the first module and the first on the second chip marked",
       {{k4x2}, {kDly}, {k4x2}, {k4x2, true}}, true, {" i4x2A", "  Dly", "  4x2B", "ii4x2C"},
       {"4x2A", "Dly", "4x2B", "4x2C"}},
      {"only the first module on the second chip is marked",
       {{kComp}, {kCho, true}, {kDly, true}}, true, {" iComp", "iiCho", "  Dly"},
       {"Comp", "Cho", "Dly"}},
      {"without the second chip its flags are ignored",
       {{k4x2}, {kDly, true}}, false, {"4x2", "Dly"}, {"4x2", "Dly"}},
      {"no modules", {}, true, {}, {}},
  };
  for (const Case& c : cases) {
    const ProgramTexts texts = renderProgramTexts(programOf(c.modules, c.usesSecondChip));
    EXPECT_EQ(texts.moduleNames, c.names) << c.what;
    std::vector<std::string> unmarked;
    for (size_t k = 0; k < texts.moduleNames.size(); ++k)
      unmarked.emplace_back(texts.unmarkedModuleName(k));
    EXPECT_EQ(unmarked, c.unmarked) << c.what;
  }
}

TEST(RenderProgramTexts, DisplayNamesOfADecodedDualChipProgram) {
  const tevtest::ByteVec bytes = tevtest::factoryDump(96, 1).build();  // F33
  const Program program =
      decodeProgram(Bytes(bytes.data(), bytes.size()), *factoryAlgorithmLayout(33));
  const std::vector<std::string> names = renderProgramTexts(program).moduleNames;
  EXPECT_EQ(names, (std::vector<std::string>{
                       " iComp", "  Dist", "  EQ",   "  MVol", "  FxL",  "  NGt",  "  3x1",
                       "  HPFA", "  LPFA", "  Dly2A", "  PanA", "  InvA", "  HPFB", "  LPFB",
                       "  Dly2B", "  PanB", "  InvB", "  6x2",  "  STrm", "iiSGig", "  4x2",
                       "  MMix"}));
}

// The analog section with a controller on the compressor switch (a second
// entry for it does not count), one on the master volume, and the slots on
// the switch and on a placeholder; then a delay with a time moved by a
// footswitch.
struct Example {
  Example() {
    DumpBuilder d;
    d.words = tevtest::analogWords();
    d.words.insert(d.words.end(), {1, 5, 0, 30, 100, 0});  // Dly: 0.500 s
    d.slots[0] = 0;
    d.slots[1] = 6;  // the placeholder of "Dist", never listed
    d.slots[2] = 0;
    d.controllers = {{7, 0, 1, 0, 0, 0},
                     {141, 0, 0, 0, 1, 0},
                     {141, 16, 31, 0, 0, 0},
                     {143, 29, 0xE8, 0x03, 0, 0}};  // 1000 ms, low byte first
    const tevtest::ByteVec bytes = d.build();
    AlgorithmLayout layout = *factoryAlgorithmLayout(29);
    layout.moduleNumbers.push_back(kDly);
    program = decodeProgram(Bytes(bytes.data(), bytes.size()), layout);
  }
  Program program;
};

TEST(RenderProgramTexts, ValuesControllersAndSlots) {
  const Example e;
  const ProgramTexts texts = renderProgramTexts(e.program);
  ASSERT_EQ(texts.parameters.size(), e.program.parameters.size());
  struct Case {
    size_t parameter;
    const char *listed, *value, *lowerBound, *upperBound;
  } cases[] = {
      {0, "On cc:7[Bypass,On] fk[1] fk[3]", "On", "Bypass", "On"},
      {1, "4:1", "4:1", "", ""},
      {6, " fk[2]", "", "", ""},  // a placeholder has no value
      {16, "0 cc:EXP[-16dB,+15dB]", "0", "-16dB", "+15dB"},
      {26, "50:W", "50:W", "", ""},
      {28, "0.500 cc:FS1[0.000,1.000]", "0.500", "0.000", "1.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameter);
    const ParameterTexts& t = texts.parameters[c.parameter];
    EXPECT_EQ(t.listed, c.listed);
    EXPECT_EQ(t.value, c.value);
    EXPECT_EQ(t.lowerBound, c.lowerBound);
    EXPECT_EQ(t.upperBound, c.upperBound);
  }
  EXPECT_EQ(e.program.parameters[16].definition->typeName, "mvolDB");
  EXPECT_EQ(e.program.parameters[28].definition->title, "Delay");
}

// The texts live in the store that comes with them, wherever it is moved.
TEST(RenderProgramTexts, TextsMoveWithTheirStore) {
  const Example e;
  ProgramTexts first = renderProgramTexts(e.program);
  const std::string_view listed = first.parameters[0].listed;
  ProgramTexts moved = std::move(first);
  EXPECT_EQ(moved.parameters[0].listed.data(), listed.data());
  EXPECT_EQ(moved.parameters[0].listed, "On cc:7[Bypass,On] fk[1] fk[3]");
  // Rendering again gives the same texts.
  const ProgramTexts again = renderProgramTexts(e.program);
  for (size_t i = 0; i < again.parameters.size(); ++i)
    EXPECT_EQ(again.parameters[i].listed, moved.parameters[i].listed) << i;
}

TEST(RenderHeaderTexts, AlgorithmNameAndSoftwareVersion) {
  Program program;
  program.names.algorithmName = "ChoDly";
  program.layout.number = 2;
  EXPECT_EQ(renderAlgorithmName(program), "F2");
  program.layout.isUser = true;
  program.layout.number = 5;
  EXPECT_EQ(renderAlgorithmName(program), "U5 (ChoDly)");
  program.layout.number = 64;
  program.names.algorithmName.clear();
  EXPECT_EQ(renderAlgorithmName(program), "U64 ()");

  EXPECT_EQ(renderSoftwareVersion(program), "2.00.00");
  program.zarnelEditionNeeded = true;
  EXPECT_EQ(renderSoftwareVersion(program), "3.00.00");
}

TEST(RenderDiagnostic, TheListingsLineForEachKind) {
  const Example e;  // parameter 8 is "Gain2", 9 the first EQ band
  struct Case {
    DiagnosticKind kind;
    long at;
    size_t parameter;
    std::array<long, 5> values;
    const char* line;
  } cases[] = {
      {DiagnosticKind::kUnsupportedValueType, 0, 9, {}, "ERROR: 80 Hz:eqLevel not supported.\n"},
      {DiagnosticKind::kTiedValueOutOfRange, 0x64, 8, {9, 5, 40, 31, -3},
       "# Data error in parameter Gain2?? tid(9->5) vid(40,31) [-3]@[00000064]\n"},
      {DiagnosticKind::kTiedValueOutOfRange, -4, 8, {0, 0, 40, 31, -3},
       "# Data error in parameter Gain2?? tid(0->0) vid(40,31) [-3]@[fffffffc]\n"},
      {DiagnosticKind::kBlockSizeMismatch, 0x1234, 0, {0x1236},
       "mismatch: buff+pp = 0x00001234 paramSysexPointer = 0x00001236\n"},
      {DiagnosticKind::kProgramDoesNotMatchAlgorithm, 0x80, 0, {},
       "#\n# ERROR: This QMX Program does not match its algorithm.\n#\n"},
      // A diagnostic that names no parameter of the program names no title.
      {DiagnosticKind::kUnsupportedValueType, 0, 1000, {}, "ERROR: : not supported.\n"},
  };
  for (const Case& c : cases) {
    Diagnostic d;
    d.kind = c.kind;
    d.at = c.at;
    d.parameter = c.parameter;
    d.values = c.values;
    EXPECT_EQ(renderDiagnostic(e.program, d), c.line);
  }
}

// A definition of this title and value type (none for "").
ParameterDefinition definitionOf(const char* title, const char* typeName) {
  ParameterDefinition definition;
  definition.title = title;
  definition.typeName = typeName;
  definition.wordCount = 1;
  definition.valueType = valueTypeByName(typeName);
  return definition;
}

TEST(SwitchesModuleOff, FirstParameterHoldingItsTypesOffValue) {
  struct Case {
    const char* title;
    const char* type;
    unsigned raw;
    size_t i;
    bool off;
  } cases[] = {
      {"Compr", "bypassable", 0, 0, true},  // "Bypass"
      {"Compr", "bypassable", 1, 0, false},
      {"Compr", "bypassable", 255, 0, false},  // clamped to "On"
      {"Compr", "bypassable", 0, 1, false},  // later in the module it switches nothing off
      {"Loop", "loop", 0, 0, true},
      {"Loop", "loop", 2, 0, false},
      {"Hold", "dlyHold", 0, 0, true},
      {"Chorus", "moduleBoolean", 0, 0, true},
      {"Fdback", "regenFdback", 0, 0, true},
      {"Fdback", "regenFdback", 1, 0, false},
      {"Fdback", "regenFdbackNeg", 99, 0, true},  // "Off" in the middle of the range
      {"Fdback", "regenFdbackNeg", 0, 0, false},
      {"Level", "inc_0_100", 0, 0, false},
      {"Mystery", "noSuchType", 0, 0, false},  // shown as "ERROR"
      {"", "", 0, 0, false},  // a placeholder shows nothing
  };
  for (const Case& c : cases) {
    const ParameterDefinition definition = definitionOf(c.title, c.type);
    Parameter p;
    p.definition = &definition;
    p.words[0] = c.raw;
    EXPECT_EQ(switchesModuleOff(p, c.i), c.off) << c.type << " " << c.raw << " " << c.i;
  }
}

// The raw rule gives what the text shows, for every value type, raw value
// and row: a module is off exactly where its first text starts with
// "Bypass" or "Off".
TEST(SwitchesModuleOff, ExactlyWhereTheValueShowsBypassOrOff) {
  auto startsWith = [](std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
  };
  int offValues = 0;
  for (const ValueType& t : kValueTypes) {
    ParameterDefinition def;
    def.title = "T";
    def.typeName = t.name;
    def.valueType = &t;
    def.wordCount = t.rule == Rule::DoubleWord ? 2 : 1;
    def.tieOffsetWords = -1;  // a tied value's row comes from the word before it
    const int ties = t.rule == Rule::Tied ? kMidiWordValues : 1;
    for (int tie = 0; tie < ties; ++tie) {
      for (unsigned raw = 0; raw < static_cast<unsigned>(kMidiWordValues); ++raw) {
        uint8_t bytes[6] = {};
        writeMidiWord(bytes, static_cast<unsigned>(tie));
        writeMidiWord(bytes + 2, raw);
        Parameter p;
        p.definition = &def;
        p.valueAt = 2;
        p.words[0] = raw;
        TextStore store;
        appendValueText(store, Bytes(bytes, sizeof bytes), p, p.valueAt, ValueRole::kOwnValue);
        const std::string_view text = store.finish();
        const bool showsOff = startsWith(text, "Bypass") || startsWith(text, "Off");
        offValues += showsOff;
        if (switchesModuleOff(p, 0) != showsOff)
          ADD_FAILURE() << t.name << " tie " << tie << " raw " << raw << ": " << text;
      }
    }
  }
  EXPECT_GT(offValues, 0);
}

// One parameter as a module holds and lists it: title ("" a placeholder),
// value type, raw value and listed text.
struct Shown {
  const char* title;
  const char* type;
  unsigned raw;
  const char* listed;
};

// One module of these parameters: which of them the verbose listing shows.
std::vector<bool> listedFlagsOf(const std::vector<Shown>& shown) {
  std::vector<ParameterDefinition> definitions;
  for (const Shown& s : shown) definitions.push_back(definitionOf(s.title, s.type));
  Program program;
  ProgramTexts texts;
  Module& m = program.modules.emplace_back();
  m.parameterCount = shown.size();
  for (size_t i = 0; i < shown.size(); ++i) {
    Parameter& p = program.parameters.emplace_back();
    p.definition = &definitions[i];
    p.words[0] = shown[i].raw;
    texts.parameters.emplace_back().listed = shown[i].listed;
  }
  std::vector<bool> flags;
  for (size_t i = 0; i < shown.size(); ++i)
    flags.push_back(isParameterListed(program, texts, m, i));
  return flags;
}

TEST(IsParameterListed, AsTheVerboseListingShowsThem) {
  struct Case {
    const char* what;
    std::vector<Shown> shown;
    std::vector<bool> listed;
  } cases[] = {
      {"titled parameters with texts",
       {{"Compr", "bypassable", 1, "On"}, {"Ratio", "compRatio", 2, "3:1"}}, {true, true}},
      {"a placeholder never",
       {{"Distrt", "bypassable", 1, "On"}, {"", "", 0, ""}, {"Gain1", "distGain", 13, "5.0"}},
       {true, false, true}},
      {"an empty text beside others: no second gain",
       {{"Gain1", "distGain", 13, "5.0"}, {"Gain2", "distGain_tiedType", 0, ""}}, {true, false}},
      {"the one parameter shown stands between the parentheses, even empty",
       {{"", "", 0, ""}, {"Level", "inc_0_100", 0, ""}}, {false, true}},
      {"Bypass first: nothing after it",
       {{"Distrt", "bypassable", 0, "Bypass"}, {"Type", "distType", 3, "Overdrive"}},
       {true, false}},
      {"Off first, with its controller",
       {{"Chorus", "moduleBoolean", 0, "Off cc:7[Off,On]"}, {"Level", "inc_0_100", 100, "100"}},
       {true, false}},
      {"Off after a placeholder switches nothing off",
       {{"", "", 0, ""}, {"Mode", "moduleBoolean", 0, "Off"}, {"Level", "inc_0_100", 100, "100"}},
       {false, true, true}},
  };
  for (const Case& c : cases) EXPECT_EQ(listedFlagsOf(c.shown), c.listed) << c.what;
}

}  // namespace
}  // namespace tev
