// What --send sends from a file, and when.
#include "midi_send.h"

#include <gtest/gtest.h>

#include <vector>

#include "dump_builder.h"
#include "test_support.h"

namespace {

using tevtest::ByteVec;

// Concatenates the parts in order into one buffer, so that a capture file can be built from
// separate messages.
ByteVec join(std::initializer_list<ByteVec> parts) {
  ByteVec all;
  for (const ByteVec& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Copies each chosen message out into a ByteVec, so that a whole choice can be compared against
// the expected dumps with one EXPECT_EQ.
std::vector<ByteVec> chosenBytes(const tev::ProgramsToSend& chosen) {
  std::vector<ByteVec> messages;
  for (const tev::Bytes& m : chosen.messages) messages.emplace_back(m.data(), m.data() + m.size());
  return messages;
}

TEST(ProgramsToSend, TheFirstOrEveryProgramDumpAsItStands) {
  const ByteVec a = tevtest::exampleF2Lead().build();
  const ByteVec b = tevtest::factoryDump(96, 1).build();
  const ByteVec request = {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};
  const ByteVec linkTable = tevtest::LinkTableBuilder().build();
  // The file holds a request message, program a, a link table, program b and a lone 0xFE byte, so
  // the two programs are not next to each other.
  const ByteVec file = join({request, a, linkTable, b, {0xFE}});
  tev::Bank bank;
  tev::readBank(tev::Bytes(file.data(), file.size()), bank);

  // With false only the first program, a, is chosen, but the counts still cover the whole file:
  // two programs, and two other messages among the request, the link table and the closing 0xFE.
  const tev::ProgramsToSend first = tev::chooseProgramsToSend(bank, false);
  EXPECT_EQ(chosenBytes(first), std::vector<ByteVec>({a}));
  EXPECT_EQ(first.programsInFile, 2u);
  EXPECT_EQ(first.otherMessages, 2u);
  // With true every program is chosen, in file order, and each one is byte for byte as it stands
  // in the file.
  EXPECT_EQ(chosenBytes(tev::chooseProgramsToSend(bank, true)), std::vector<ByteVec>({a, b}));
}

TEST(ProgramsToSend, NothingFromAFileWithoutAWholeProgram) {
  const ByteVec a = tevtest::exampleF2Lead().build();
  // cut drops the last 40 bytes of a, so it lacks its closing 0xF7 and is not a whole program.
  const ByteVec cut(a.begin(), a.end() - 40);
  const struct {
    ByteVec file;
    bool isWholeBank;
    bool holdsNoProgram;
    size_t cutShortPosition;
  } cases[] = {
      {{}, false, true, 0},
      {tevtest::LinkTableBuilder().build(), true, true, 0},
      {cut, false, false, 1},
      // The second program lacks its 0xF7: the bank is not sent at all, its
      // first program alone still is.
      {join({a, cut}), true, false, 2},
      {join({a, cut, a}), true, false, 2},
  };
  // In these cases no message is chosen. cutShortPosition is the 1-based place of the cut program,
  // or 0 when none is cut, and holdsNoProgram is set only for the empty file and the lone link
  // table.
  for (const auto& c : cases) {
    tev::Bank bank;
    tev::readBank(tev::Bytes(c.file.data(), c.file.size()), bank);
    const tev::ProgramsToSend chosen = tev::chooseProgramsToSend(bank, c.isWholeBank);
    EXPECT_TRUE(chosen.messages.empty());
    EXPECT_EQ(chosen.holdsNoProgram, c.holdsNoProgram);
    EXPECT_EQ(chosen.cutShortPosition, c.cutShortPosition);
  }
  // When asked for the first program only, the same a-then-cut file still yields a, because the
  // cut program comes after it.
  const ByteVec firstWhole = join({a, cut});
  tev::Bank bank;
  tev::readBank(tev::Bytes(firstWhole.data(), firstWhole.size()), bank);
  EXPECT_EQ(chosenBytes(tev::chooseProgramsToSend(bank, false)), std::vector<ByteVec>({a}));
}

TEST(SendSchedule, EachMessageWaitsForTheCableAndTheGap) {
  // The sizes give round times at 3,125 bytes a second: 3,125 bytes take 1 s, 625 bytes take 0.2 s
  // and 1 byte takes 0.00032 s.
  const ByteVec a(3125, 0), b(625, 0), c(1, 0);
  const std::vector<tev::Bytes> messages = {{a.data(), a.size()}, {b.data(), b.size()}, {c.data(), c.size()}};
  // Each start is the previous start plus that message's time plus the 0.1 s gap: 0, then 1 + 0.1
  // = 1.1, then 1.1 + 0.2 + 0.1 = 1.4.
  const tev::SendSchedule paced = tev::planSendSchedule(messages, 0.1);
  ASSERT_EQ(paced.startTimes.size(), 3u);
  EXPECT_DOUBLE_EQ(paced.startTimes[0], 0);
  EXPECT_DOUBLE_EQ(paced.startTimes[1], 1.1);    // 3,125 bytes: one second
  EXPECT_DOUBLE_EQ(paced.startTimes[2], 1.4);    // 625 bytes: 0.2 s
  EXPECT_DOUBLE_EQ(paced.endTime, 1.4 + 0.00032);  // no gap after the last
  // With no gap the starts are just the summed cable times, so the third starts at 1 + 0.2 = 1.2.
  const tev::SendSchedule unpaced = tev::planSendSchedule(messages, 0);
  EXPECT_DOUBLE_EQ(unpaced.startTimes[2], 1.2);
  // An empty list of messages ends at time 0.
  EXPECT_DOUBLE_EQ(tev::planSendSchedule({}, 0.1).endTime, 0);
}

}  // namespace
