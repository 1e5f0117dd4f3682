// The map of the dump: MIDI words read and written, every named offset
// finding its field in a dump built independently of the map, and the
// distortion switch's place checked against the catalog.
#include "dump_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog.h"
#include "name_fields.h"
#include "test_support.h"

namespace tev {
namespace {

using tevtest::ByteVec;
using tevtest::DumpBuilder;

unsigned wordAt(const ByteVec& bytes, long at) {
  return readMidiWord(Bytes(bytes.data(), bytes.size()), at);
}

TEST(MidiWords, DecodeOnlyTheMeaningfulBits) {
  struct Case {
    std::vector<uint8_t> bytes;
    unsigned expected;
  } cases[] = {
      {{0x01, 0x7F}, 255}, {{0x00, 0x7F}, 127}, {{0x01, 0x00}, 128}, {{0x7E, 0x80}, 0},
  };
  for (const Case& c : cases) {
    Bytes b(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(readMidiWord(b, 0), c.expected);
  }
}

TEST(MidiWords, ReadsOutsideTheDataAreZero) {
  std::vector<uint8_t> d = {0x01, 0x7F, 0x01};
  Bytes b(d.data(), 2);  // the third byte was not "read"
  EXPECT_EQ(readMidiWord(b, 1), 0x80u);  // 0x7F then a zero beyond the data
  EXPECT_EQ(readMidiWord(b, -1), 1u);  // a zero before the data, then 0x01
  EXPECT_EQ(readMidiWord(b, 1000000), 0u);
}

TEST(MidiWords, WrittenAsSevenBitBytesAndReadBack) {
  for (unsigned v = 0; v < static_cast<unsigned>(kMidiWordValues); ++v) {
    uint8_t bytes[2] = {0xFF, 0xFF};
    writeMidiWord(bytes, v);
    EXPECT_EQ(bytes[0] & 0x80, 0) << v;
    EXPECT_EQ(bytes[1] & 0x80, 0) << v;
    EXPECT_EQ(readMidiWord(Bytes(bytes, 2), 0), v);
  }
  uint8_t bytes[2];
  writeMidiWord(bytes, 200);
  EXPECT_EQ(bytes[0], 0x01);
  EXPECT_EQ(bytes[1], 0x48);
  writeMidiWord(bytes, 0x100 + 200);  // only the low 8 bits are sent
  EXPECT_EQ(bytes[0], 0x01);
  EXPECT_EQ(bytes[1], 0x48);
}

TEST(DumpLayout, EveryOffsetFindsItsFieldInABuiltDump) {
  DumpBuilder d;
  d.algorithm = 97;
  d.programName = tevtest::text("Night");
  d.controllers = {{141, 16, 31, 1, 2, 3}, {7, 29, 100, 4, 5, 6}};
  d.slots[0] = 29;
  d.slots[1] = 16;
  d.slots[2] = 255;
  d.unusedWord = 77;
  d.words = {11, 12, 13};
  d.numberOfParameters = 200;
  const ByteVec bytes = d.build();

  EXPECT_EQ(bytes[kIdentityAt], kProgramDumpIdentity[0]);
  EXPECT_EQ(bytes[kIdentityAt + 1], kProgramDumpIdentity[1]);
  EXPECT_EQ(wordAt(bytes, kAlgorithmNumberAt), 97u);
  EXPECT_EQ(std::string(bytes.begin() + kNameFieldsAt, bytes.begin() + kNameFieldsAt + 6),
            "Night\r");
  EXPECT_EQ(bytes[kNameFieldsAt + 5], kNameEnd);

  NameFields names;
  const long tableAt = decodeNameFields(Bytes(bytes.data(), bytes.size()), names);
  EXPECT_EQ(wordAt(bytes, tableAt + kControllerCountAt), 2u);
  const struct {
    long field;
    unsigned first, second;
  } entries[] = {{kControllerSourceAt, 141, 7},   {kControllerParameterAt, 16, 29},
                 {kControllerUpperBoundAt, 31, 100}, {kControllerUpperBoundAt + 2, 1, 4},
                 {kControllerLowerBoundAt, 2, 5},   {kControllerLowerBoundAt + 2, 3, 6}};
  for (const auto& e : entries) {
    EXPECT_EQ(wordAt(bytes, controllerEntryAt(tableAt, 0) + e.field), e.first) << e.field;
    EXPECT_EQ(wordAt(bytes, controllerEntryAt(tableAt, 1) + e.field), e.second) << e.field;
  }

  const long tableEnd = controllerEntryAt(tableAt, 2);
  EXPECT_EQ(wordAt(bytes, slotAt(tableEnd, 1)), 29u);
  EXPECT_EQ(wordAt(bytes, slotAt(tableEnd, 2)), 16u);
  EXPECT_EQ(wordAt(bytes, slotAt(tableEnd, 3)), static_cast<unsigned>(kNoSlotParameter));
  EXPECT_EQ(wordAt(bytes, tableEnd + kUnusedWordAt), 77u);
  EXPECT_EQ(wordAt(bytes, tableEnd + kParameterWordCountAt), 200u);
  for (long k = 0; k < 3; ++k)
    EXPECT_EQ(wordAt(bytes, tableEnd + kModuleBlocksAt + kMidiWordBytes * k), 11u + k);
  // The module blocks run to the closing 0xF7.
  EXPECT_EQ(tableEnd + kModuleBlocksAt + 3 * kMidiWordBytes + 1, static_cast<long>(bytes.size()));
}

TEST(DumpLayout, TheDistortionSwitchIsTheDistFirstWordBeforeTheMasterVolume) {
  const ModuleType* dist = findModuleType(kDistortionModuleNumber);
  ASSERT_NE(dist, nullptr);
  EXPECT_EQ(std::string(dist->shortName), "Dist");
  EXPECT_EQ(parameterDefinitionsOf(*dist).first[kDistortionSwitchParameter].title, "Distrt");
  // The analog section: Comp, Dist, EQ, MVol; the switch lies the Dist and
  // EQ blocks before the master volume, whose one value has the named type.
  const ModuleType* eq = findModuleType(-3);
  const ModuleType* mvol = findModuleType(-4);
  ASSERT_NE(eq, nullptr);
  ASSERT_NE(mvol, nullptr);
  EXPECT_EQ(kDistortionSwitchBeforeMasterVolume,
            kMidiWordBytes * (dist->wordCount + eq->wordCount));
  EXPECT_EQ(parameterDefinitionsOf(*mvol).first[0].typeName, kMasterVolumeValueType);
  int typed = 0;
  for (const ModuleType& t : kModuleTypes)
    for (const ParameterDefinition& def : parameterDefinitionsOf(t))
      typed += def.typeName == kMasterVolumeValueType;
  EXPECT_EQ(typed, 1);
}

TEST(DumpLayout, TheMasterVolumeValueMovesToItsSecondWordWhileTheSwitchIsOn) {
  // The switch word, 12 words of other blocks, then the master volume's two.
  ByteVec bytes(kDistortionSwitchBeforeMasterVolume + 2 * kMidiWordBytes, 0);
  const Bytes dump(bytes.data(), bytes.size());
  const long blockAt = kDistortionSwitchBeforeMasterVolume;
  EXPECT_EQ(masterVolumeValueAt(dump, blockAt), blockAt);
  for (unsigned on : {1u, 128u, 255u}) {
    writeMidiWord(bytes.data(), on);
    EXPECT_EQ(masterVolumeValueAt(dump, blockAt), blockAt + kMidiWordBytes) << on;
  }
  // A switch before the dump's start reads as 0: off.
  EXPECT_EQ(masterVolumeValueAt(dump, 0), 0);
}

}  // namespace
}  // namespace tev
