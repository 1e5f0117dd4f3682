// Decoding a dump into the program model: the controller table, the slots,
// parameter numbers and offsets, the master volume shift, the parameter
// count check, the master mix moved last, and the diagnostics as data.
#include "factory_layouts.h"
#include "problem_messages.h"
#include "decode.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "display_texts.h"
#include "listing.h"
#include "name_fields.h"
#include "test_support.h"

namespace tev {
namespace {

using tevtest::ByteVec;
using tevtest::DumpBuilder;

// The analog section alone (F29).
AlgorithmLayout analogLayout() { return *factoryAlgorithmLayout(29); }

AlgorithmLayout layoutOf(std::vector<int> moduleNumbers, int secondChipStart = 0) {
  AlgorithmLayout layout = analogLayout();
  layout.moduleNumbers = std::move(moduleNumbers);
  layout.secondChipStart = secondChipStart;
  return layout;
}

Program decode(const ByteVec& bytes, AlgorithmLayout layout = analogLayout()) {
  return decodeProgram(Bytes(bytes.data(), bytes.size()), std::move(layout));
}

DumpBuilder analog() {
  DumpBuilder d;
  d.words = tevtest::analogWords();
  return d;
}

// Where the controller table of these dump bytes starts.
long controllersAt(const ByteVec& bytes) {
  NameFields names;
  return decodeNameFields(Bytes(bytes.data(), bytes.size()), names);
}

const Module& moduleNamed(const Program& program, const char* shortName) {
  for (const Module& m : program.modules)
    if (std::string(m.type->shortName) == shortName) return m;
  ADD_FAILURE() << "no module " << shortName;
  return program.modules.front();
}

TEST(IsProgramDump, IdentityBytesAtFiveAndSix) {
  const std::vector<uint8_t> dump = {0xF0, 0, 0, 0x11, 0, 0x41, 0x42};
  EXPECT_TRUE(isProgramDump(Bytes(dump.data(), dump.size())));
  EXPECT_FALSE(isProgramDump(Bytes(dump.data(), 6)));  // the second byte was not read
  const std::vector<uint8_t> other = {0xF0, 0, 0, 0x11, 0, 0x42, 0x41};
  EXPECT_FALSE(isProgramDump(Bytes(other.data(), other.size())));
  EXPECT_FALSE(isProgramDump(Bytes()));
}

TEST(DecodeAlgorithmNumber, AMidiWordAtNine) {
  for (int number : {0, 4, 63, 64, 99, 127, 128, 255}) {
    DumpBuilder d;
    d.algorithm = number;
    const ByteVec bytes = d.build();
    EXPECT_EQ(decodeAlgorithmNumber(Bytes(bytes.data(), bytes.size())), number);
  }
  EXPECT_EQ(decodeAlgorithmNumber(Bytes()), 0);
}

TEST(DecodeProgram, NamesLayoutAndBytesAreKept) {
  DumpBuilder d = analog();
  d.programName = tevtest::text("Lead");
  const ByteVec bytes = d.build();
  const Program p = decode(bytes, *factoryAlgorithmLayout(29));
  EXPECT_EQ(p.bytes, bytes);
  EXPECT_EQ(p.names.programName, "Lead");
  EXPECT_EQ(p.names.algorithmName, "Alg");
  EXPECT_EQ(p.names.quickKeyNames, "QK1/QK2");
  EXPECT_EQ(p.layout.number, 29);
  EXPECT_EQ(p.parameterWordCount, 28);
  EXPECT_FALSE(p.zarnelEditionNeeded);
  EXPECT_FALSE(p.usesSecondChip);
  EXPECT_TRUE(p.diagnostics.empty());
  EXPECT_FALSE(p.doesNotMatchAlgorithm);
}

TEST(DecodeProgram, ParameterNumbersAndOffsetsFollowTheWords) {
  const ByteVec bytes = analog().build();
  const Program p = decode(bytes);
  ASSERT_EQ(p.modules.size(), 7u);
  // The blocks follow the controller table (count word), three slot words,
  // one unused word and the parameter count.
  long blockAt = controllersAt(bytes) + 2 + 10;
  int number = 0;
  size_t index = 0;
  const std::vector<int> words = tevtest::analogWords();
  for (const Module& m : p.modules) {
    SCOPED_TRACE(m.type->shortName);
    EXPECT_EQ(m.blockAt, blockAt);
    EXPECT_EQ(m.firstParameter, index);
    EXPECT_EQ(m.parameterCount, static_cast<size_t>(parameterDefinitionsOf(*m.type).count));
    long valueAt = blockAt;
    for (const Parameter& q : p.parametersOf(m)) {
      EXPECT_EQ(&q, &p.parameters[index++]);
      EXPECT_EQ(q.number, number);
      EXPECT_EQ(q.valueAt, valueAt);
      EXPECT_EQ(q.words[0], static_cast<unsigned>(words[static_cast<size_t>(q.number)]));
      EXPECT_EQ(q.controller, kNoController);
      number += q.definition->wordCount;
      valueAt += 2L * q.definition->wordCount;
    }
    blockAt += 2L * m.type->wordCount;
  }
  EXPECT_EQ(index, p.parameters.size());
  // Comp, Dist, EQ, MVol and FxL hold 18 parameters in 19 words: MVol's
  // two words are one parameter.
  EXPECT_EQ(moduleNamed(p, "NGt").firstParameter, 18u);
  EXPECT_EQ(p.parameters[moduleNamed(p, "NGt").firstParameter].number, 19);
  EXPECT_EQ(p.parameters[moduleNamed(p, "FxL").firstParameter].number, 18);
  const Parameter& mvol = p.parameters[moduleNamed(p, "MVol").firstParameter];
  EXPECT_EQ(mvol.definition->wordCount, 2);
  EXPECT_EQ(mvol.words[1], 0u);
}

TEST(DecodeProgram, ControllerTableInDumpOrder) {
  DumpBuilder d = analog();
  d.controllers = {{141, 16, 31, 1, 2, 3}, {7, 200, 0, 0, 0, 0}, {255, 0, 9, 0, 8, 0},
                   {142, 16, 0, 0, 0, 0}};
  const ByteVec bytes = d.build();
  const Program p = decode(bytes);
  ASSERT_EQ(p.controllers.size(), 4u);
  const long first = controllersAt(bytes) + 2;
  const int sources[] = {141, 7, 255, 142};
  const int numbers[] = {16, 200, 0, 16};
  for (size_t i = 0; i < 4; ++i) {
    const ControllerAssignment& c = p.controllers[i];
    EXPECT_EQ(c.source, sources[i]) << i;
    EXPECT_EQ(c.parameterNumber, numbers[i]) << i;
    EXPECT_EQ(c.upperBoundAt, first + 12 * static_cast<long>(i) + 4) << i;
    EXPECT_EQ(c.lowerBoundAt, first + 12 * static_cast<long>(i) + 8) << i;
  }
  EXPECT_EQ(p.controllers[0].upperBoundWords, (std::array<unsigned, 2>{31, 1}));
  EXPECT_EQ(p.controllers[0].lowerBoundWords, (std::array<unsigned, 2>{2, 3}));
  EXPECT_EQ(p.controllers[2].upperBoundWords, (std::array<unsigned, 2>{9, 0}));

  // Each parameter knows the first entry that moves it; an entry for a
  // number no parameter has belongs to none.
  for (const Parameter& q : p.parameters) {
    const int expected = q.number == 16 ? 0 : q.number == 0 ? 2 : kNoController;
    EXPECT_EQ(q.controller, expected) << q.number;
  }
  // The blocks start after the whole table.
  EXPECT_EQ(p.modules[0].blockAt, first + 4 * 12 + 10);
}

TEST(DecodeProgram, ControllerEntriesBeyondTheDataReadAsZeros) {
  DumpBuilder d = analog();
  d.controllers = {{7, 3, 1, 1, 1, 1}, {7, 3, 1, 1, 1, 1}};
  ByteVec bytes = d.build();
  bytes.resize(static_cast<size_t>(controllersAt(bytes)) + 2 + 12 + 3);  // into the second entry
  const Program p = decode(bytes);
  ASSERT_EQ(p.controllers.size(), 2u);
  EXPECT_EQ(p.controllers[0].source, 7);
  EXPECT_EQ(p.controllers[1].source, 7);
  // The second byte of its parameter number, which holds the 3, was not read.
  EXPECT_EQ(p.controllers[1].parameterNumber, 0);
  EXPECT_EQ(p.controllers[1].upperBoundWords, (std::array<unsigned, 2>{0, 0}));
  // The parameter count reads 0: the program stops after its first module.
  EXPECT_TRUE(p.doesNotMatchAlgorithm);
  EXPECT_EQ(p.modules.size(), 1u);
}

TEST(DecodeProgram, Slots) {
  DumpBuilder d = analog();
  d.slots[0] = 0;
  d.slots[1] = 6;  // the placeholder of "Dist"
  d.slots[2] = 0;
  const Program p = decode(d.build());
  EXPECT_EQ(p.slots, (std::array<int, 3>{0, 6, 0}));
  const Parameter& comp = p.parameters[0];
  EXPECT_TRUE(p.isOnSlot(comp, 1));
  EXPECT_FALSE(p.isOnSlot(comp, 2));
  EXPECT_TRUE(p.isOnSlot(comp, 3));
  const Parameter& placeholder = p.parameters[6];
  EXPECT_TRUE(placeholder.isPlaceholder());
  EXPECT_TRUE(p.isOnSlot(placeholder, 2));
  EXPECT_EQ(decode(analog().build()).slots, (std::array<int, 3>{255, 255, 255}));
}

TEST(DecodeProgram, MasterVolumeMovesWithTheDistortionSwitch) {
  DumpBuilder d = analog();
  d.words[16] = 16;  // first MVol word
  d.words[17] = 31;  // second MVol word
  const Program off = decode(d.build());
  const Module& mvolOff = moduleNamed(off, "MVol");
  EXPECT_EQ(off.parametersOf(mvolOff)[0].valueAt, mvolOff.blockAt);
  EXPECT_EQ(off.parametersOf(mvolOff)[0].words[0], 16u);

  d.words[4] = 1;  // "Dist" on
  const Program on = decode(d.build());
  const Module& mvolOn = moduleNamed(on, "MVol");
  const Parameter& volume = on.parametersOf(mvolOn)[0];
  EXPECT_EQ(volume.valueAt, mvolOn.blockAt + 2);
  EXPECT_EQ(volume.words[0], 31u);
  // The parameter still takes both words: the next module starts after them.
  EXPECT_EQ(moduleNamed(on, "FxL").blockAt, mvolOn.blockAt + 4);
  EXPECT_EQ(on.parameters[mvolOn.firstParameter + 1].number, 18);
}

TEST(IsDistortionSwitch, OnlyTheDistFirstParameter) {
  const Program p = decode(analog().build());
  const size_t distrt = moduleNamed(p, "Dist").firstParameter;
  for (size_t i = 0; i < p.parameters.size(); ++i)
    EXPECT_EQ(isDistortionSwitch(p, i), i == distrt) << i;
  EXPECT_FALSE(isDistortionSwitch(decode(analog().build(), layoutOf({-1, -3, -4})), 0));
}

TEST(DecodeProgram, ParameterCountCheck) {
  DumpBuilder d = analog();
  d.numberOfParameters = 27;  // words before MMix: equal is fine
  const Program ok = decode(d.build());
  EXPECT_FALSE(ok.doesNotMatchAlgorithm);
  EXPECT_TRUE(ok.diagnostics.empty());
  EXPECT_EQ(ok.modules.size(), 7u);

  d.numberOfParameters = 26;
  const Program bad = decode(d.build());
  EXPECT_TRUE(bad.doesNotMatchAlgorithm);
  // Decoding stopped before the master mix.
  ASSERT_EQ(bad.modules.size(), 6u);
  EXPECT_STREQ(bad.modules.back().type->shortName, "NGt");
  ASSERT_EQ(bad.diagnostics.size(), 1u);
  const Diagnostic& fatal = bad.diagnostics[0];
  EXPECT_EQ(fatal.kind, DiagnosticKind::kProgramDoesNotMatchAlgorithm);
  EXPECT_EQ(fatal.at, bad.modules.back().blockAt + 2L * bad.modules.back().type->wordCount);
  EXPECT_EQ(renderDiagnostic(bad, fatal),
            "#\n# ERROR: This QMX Program does not match its algorithm.\n#\n");
}

TEST(DecodeProgram, UnknownModuleTakesNoBytesAndTheMasterMixGoesLast) {
  DumpBuilder d = analog();
  d.words.insert(d.words.end(), {1, 60, 40, 30, 20, 0});  // Cho
  d.closingF7 = false;
  std::vector<int> numbers = {-1, -2, -3, -4, -5, -6, -7};
  numbers.insert(numbers.end(), {7, 30, 88});  // no such module, Cho, Cab
  const Program p = decode(d.build(), layoutOf(numbers));
  ASSERT_EQ(p.modules.size(), 9u);
  const Module& cho = p.modules[6];
  EXPECT_STREQ(cho.type->shortName, "Cho");
  // Read where module 7 would have started: right after the master mix.
  EXPECT_EQ(cho.blockAt, p.modules.back().blockAt + 2);
  EXPECT_EQ(p.parametersOf(cho)[0].words[0], 1u);
  EXPECT_EQ(p.parametersOf(cho)[1].words[0], 60u);
  // Cab is read from zeros past the data, and only the Zarnel edition has it.
  const Module& cab = p.modules[7];
  EXPECT_STREQ(cab.type->shortName, "Cab");
  EXPECT_EQ(p.parametersOf(cab)[0].words[0], 0u);
  EXPECT_TRUE(p.zarnelEditionNeeded);
  const Module& mix = p.modules.back();
  EXPECT_EQ(mix.type->number, kMasterMixNumber);
  // Parameter numbers and the parameters themselves keep the dump order.
  EXPECT_EQ(p.parametersOf(mix)[0].number, 27);
  EXPECT_EQ(mix.firstParameter, p.modules[5].firstParameter + p.modules[5].parameterCount);
  // Cab's block lies past the data: the dump is cut short, said last.
  EXPECT_TRUE(p.isCutShort);
  ASSERT_EQ(p.diagnostics.size(), 1u);
  EXPECT_EQ(p.diagnostics[0].kind, DiagnosticKind::kDumpCutShort);
  EXPECT_EQ(p.diagnostics[0].at, static_cast<long>(d.build().size()));
}

TEST(DecodeProgram, SecondChipFromTheLayout) {
  std::vector<int> numbers = {-1, -2, -3, -4, -5, -6, -7, 30, 28, 30};
  DumpBuilder d = analog();
  d.numberOfParameters = 255;
  const Program two = decode(d.build(), layoutOf(numbers, 8));
  EXPECT_TRUE(two.usesSecondChip);
  std::vector<bool> onSecond;
  for (const Module& m : two.modules) onSecond.push_back(m.onSecondChip);
  // Listing order: the master mix (index 6 in the dump) moved last.
  EXPECT_EQ(onSecond, (std::vector<bool>{false, false, false, false, false, false, false, true,
                                         true, false}));

  const Program one = decode(d.build(), layoutOf(numbers, 0));
  EXPECT_FALSE(one.usesSecondChip);
  for (const Module& m : one.modules) EXPECT_FALSE(m.onSecondChip);
}

// The diagnostics come in the order the listing reports them: a moved
// parameter's upper bound, its lower bound, then its own value.
TEST(DecodeProgram, DiagnosticsInListingOrder) {
  DumpBuilder d = analog();
  d.words[4] = 1;   // Dist on
  d.words[5] = 9;   // a type past its table
  d.words[8] = 4;   // Gain2
  d.controllers = {{7, 8, 40, 0, 35, 0}};  // Gain2 between 35 and 40
  const Program p = decode(d.build());
  ASSERT_EQ(p.diagnostics.size(), 3u);
  const Parameter& gain2 = p.parameters[8];
  ASSERT_EQ(gain2.definition->title, "Gain2");
  const long typeAt = moduleNamed(p, "Dist").blockAt + 2;
  const long valuesSeen[] = {40, 35, 4};
  for (size_t i = 0; i < 3; ++i) {
    const Diagnostic& d = p.diagnostics[i];
    EXPECT_EQ(d.kind, DiagnosticKind::kTiedValueOutOfRange) << i;
    EXPECT_EQ(d.parameter, 8u) << i;
    EXPECT_EQ(d.at, typeAt) << i;
    EXPECT_EQ(d.values[2], valuesSeen[i]) << i;
  }
  EXPECT_EQ(p.diagnostics[0].values, (std::array<long, 5>{9, 5, 40, 31, -3}));
  EXPECT_FALSE(p.doesNotMatchAlgorithm);
}

// The decoder prints nothing: it takes no sink, writes nothing to the
// process's streams, and what the listing reports is data in the program
// that writeDiagnostics turns into the listing's lines.
TEST(DecodeProgram, DataErrorIsDataAndNothingIsPrinted) {
  using Decoder = Program (*)(const Bytes&, AlgorithmLayout);
  static_assert(std::is_same_v<decltype(&decodeProgram), Decoder>,
                "decoding takes the dump and the layout, and no sink");
  const std::string golden = std::string(TEV_SOURCE_DIR) + "/tests/golden/";
  const std::string text = tevtest::readText(golden + "inputs/data_error.syx");
  const ByteVec bytes(text.begin(), text.end());
  const Bytes dump(bytes.data(), bytes.size());
  ASSERT_TRUE(isProgramDump(dump));
  const AlgorithmLayout layout = *factoryAlgorithmLayout(decodeAlgorithmNumber(dump) - 63);

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const Program program = decodeProgram(dump, layout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  ASSERT_EQ(program.diagnostics.size(), 1u);
  const Diagnostic& d = program.diagnostics[0];
  EXPECT_EQ(d.kind, DiagnosticKind::kTiedValueOutOfRange);
  EXPECT_EQ(d.at, 0x64);
  EXPECT_EQ(d.values, (std::array<long, 5>{9, 5, 40, 31, -3}));
  EXPECT_EQ(program.parameters[d.parameter].definition->title, "Gain2");
  EXPECT_FALSE(program.doesNotMatchAlgorithm);

  // Written, it is exactly the listing's first line.
  Sink out;
  writeDiagnostics(out, program);
  const std::string listing = tevtest::readText(golden + "data_error-n.out");
  EXPECT_EQ(out.text(), listing.substr(0, listing.find('\n') + 1));
  EXPECT_EQ(out.text(), "# Data error in parameter Gain2?? tid(9->5) vid(40,31) [-3]@[00000064]\n");

  // A second decoding gives the same program.
  const Program again = decodeProgram(dump, layout);
  ASSERT_EQ(again.diagnostics.size(), 1u);
  EXPECT_EQ(again.diagnostics[0].values, d.values);
  EXPECT_EQ(again.parameters.size(), program.parameters.size());
}

// Any bytes give a program, never a read beyond them.
TEST(DecodeProgram, AnyBytes) {
  const Program empty = decodeProgram(Bytes(), analogLayout());
  EXPECT_TRUE(empty.bytes.empty());
  EXPECT_EQ(empty.names.programName, "");
  EXPECT_TRUE(empty.controllers.empty());
  EXPECT_TRUE(empty.doesNotMatchAlgorithm);
  ASSERT_EQ(empty.modules.size(), 1u);  // the count reads 0: one module fits it
  ASSERT_EQ(empty.diagnostics.size(), 1u);
  EXPECT_EQ(empty.diagnostics[0].kind, DiagnosticKind::kProgramDoesNotMatchAlgorithm);

  for (uint8_t fill : {0x00, 0x0D, 0x7F, 0xFF}) {
    const ByteVec bytes(3000, fill);
    const Program p = decode(bytes, *factoryAlgorithmLayout(33));
    size_t parameters = 0;
    for (const Module& m : p.modules) parameters += m.parameterCount;
    EXPECT_EQ(parameters, p.parameters.size()) << int(fill);
    EXPECT_EQ(p.doesNotMatchAlgorithm,
              !p.diagnostics.empty() &&
                  p.diagnostics.back().kind == DiagnosticKind::kProgramDoesNotMatchAlgorithm)
        << int(fill);
    for (const Parameter& q : p.parameters)
      EXPECT_TRUE(q.controller == kNoController ||
                  p.controllers[static_cast<size_t>(q.controller)].parameterNumber == q.number);
  }
}

}  // namespace
}  // namespace tev
