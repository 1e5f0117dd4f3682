// The receive state machine: program dumps picked out of the bytes on the
// line, whatever comes around and inside them.
#include "midi_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dump_builder.h"

namespace {

using tev::CaptureEvent;
using tev::CaptureEventKind;
using tev::DumpCapture;
using tevtest::ByteVec;

ByteVec lead() { return tevtest::exampleF2Lead().build(); }

ByteVec join(std::initializer_list<ByteVec> parts) {
  ByteVec all;
  for (const ByteVec& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The events of `bytes` fed in pieces of `piece` bytes (0: all at once),
// then the end of the line.
std::vector<CaptureEvent> capture(const ByteVec& bytes, size_t piece = 0, size_t limit = tev::kMaxBankBytes) {
  DumpCapture c(limit);
  std::vector<CaptureEvent> events;
  if (piece == 0) piece = bytes.size() + 1;
  for (size_t at = 0; at < bytes.size(); at += piece)
    c.feed(tev::Bytes(bytes.data() + at, std::min(piece, bytes.size() - at)), 0, events);
  c.finish(events);
  return events;
}

// The events as short text: "P266" a program of 266 bytes, "O:B0" another
// message by its status byte (and ":9" its length when known), "C120" a
// dump cut short after 120 bytes, "LONG64000" a dump left out for its
// length once it had that many bytes, "FULL".
std::string summary(const std::vector<CaptureEvent>& events) {
  std::string s;
  for (const CaptureEvent& e : events) {
    char one[32];
    switch (e.kind) {
      case CaptureEventKind::kProgram: std::snprintf(one, sizeof one, "P%zu ", e.bytes.size()); break;
      case CaptureEventKind::kOtherMessage:
        std::snprintf(one, sizeof one, e.length ? "O:%02X:%zu " : "O:%02X ", e.status, e.length);
        break;
      case CaptureEventKind::kCutShort: std::snprintf(one, sizeof one, "C%zu ", e.length); break;
      case CaptureEventKind::kTooLong: std::snprintf(one, sizeof one, "LONG%zu ", e.length); break;
      case CaptureEventKind::kBankFull: std::snprintf(one, sizeof one, "FULL "); break;
    }
    s += one;
  }
  return s;
}

TEST(DumpCapture, ProgramBytesComeOutExactlyWhateverSurroundsThem) {
  const ByteVec dump = lead();
  // Active sensing and clock before, inside (between any two bytes) and
  // after the dump are passed over.
  ByteVec line = {0xFE, 0xF8, 0xFE};
  for (size_t i = 0; i < dump.size(); ++i) {
    line.push_back(dump[i]);
    if (i % 50 == 3) line.push_back(i % 100 == 3 ? 0xFE : 0xF8);
  }
  line.insert(line.end(), {0xFE, 0xFA, 0xFC});
  for (size_t piece : {size_t(0), size_t(1), size_t(7), size_t(64)}) {
    const std::vector<CaptureEvent> events = capture(line, piece);
    ASSERT_EQ(summary(events), "P266 ") << piece;
    EXPECT_EQ(events[0].bytes, dump) << piece;
  }
}

TEST(DumpCapture, OtherMessagesAreNamedAndPassedOver) {
  const ByteVec dump = lead();
  const ByteVec line = join({
      {0xB0, 0x07, 0x64, 0x08, 0x10},                    // control changes, the second in running status
      {0xC0, 0x05},                                      // a program change
      {0xF0, 0x7E, 0x00, 0x06, 0x02, 0x00, 0x20, 0xF7},  // a System Exclusive reply
      {0xF0, 0x00, 0xF7},                                // one too short to tell
      {0x45, 0x46},                                      // stray data
      {0xF7},                                            // a stray end of exclusive
      dump,
      {0xF1, 0x20, 0xF2, 0x01, 0x02, 0xF6},              // system common messages
  });
  EXPECT_EQ(summary(capture(line)), "O:B0 O:C0 O:F0:8 O:F0:3 O:F7:1 P266 O:F1 O:F2 O:F6 ");
}

TEST(DumpCapture, ADumpCutShortIsLeftOutAndTheNextOneIsTaken) {
  const ByteVec dump = lead();
  const ByteVec firstHalf(dump.begin(), dump.begin() + 120);
  // Cut by a new dump, by a controller move, by the end of the line; and a
  // System Exclusive message that is no dump, cut by a dump.
  EXPECT_EQ(summary(capture(join({firstHalf, dump}))), "C120 P266 ");
  EXPECT_EQ(summary(capture(join({firstHalf, {0xFE, 0xB0, 0x07, 0x00}, dump}))), "C120 O:B0 P266 ");
  EXPECT_EQ(summary(capture(join({dump, firstHalf}))), "P266 C120 ");
  EXPECT_EQ(summary(capture(join({{0xF0, 0x7E, 0x00, 0x06, 0x02, 0x00, 0x20, 0x33}, dump}))), "O:F0:8 P266 ");
  // Cut before its identity bytes it is not known for a dump.
  EXPECT_EQ(summary(capture(join({ByteVec(dump.begin(), dump.begin() + 5), dump}))), "O:F0:5 P266 ");
}

TEST(DumpCapture, TheBankLimitStopsTheCapture) {
  const ByteVec dump = lead();  // 266 bytes
  const ByteVec three = join({dump, dump, dump});
  // Two dumps fill 532 bytes exactly; the third does not fit, however it
  // comes, and nothing after it is taken.
  for (size_t limit : {size_t(532), size_t(533), size_t(797)}) {
    DumpCapture c(limit);
    std::vector<CaptureEvent> events;
    c.feed(tev::Bytes(three.data(), three.size()), 0, events);
    c.feed(tev::Bytes(dump.data(), dump.size()), 0, events);
    c.finish(events);
    EXPECT_EQ(summary(events), "P266 P266 FULL ") << limit;
    EXPECT_TRUE(c.isBankFull());
    EXPECT_EQ(c.programBytes(), 532u);
  }
  EXPECT_EQ(summary(capture(three, 0, 798)), "P266 P266 P266 ");
  // A limit met by the identity bytes of a dump.
  EXPECT_EQ(summary(capture(join({dump, dump}), 0, 270)), "P266 FULL ");
}

TEST(DumpCapture, ADumpLongerThanADumpFileIsLeftOut) {
  const ByteVec dump = lead();
  // The longest dump a file may hold is taken; one byte more is not, nor
  // anything of it up to its end, and the capture goes on after it.
  ByteVec longest(dump.begin(), dump.end() - 1);
  longest.resize(tev::kMaxFileBytes - 1, 0x11);
  longest.push_back(0xF7);
  ByteVec tooLong(longest.begin(), longest.end() - 1);
  tooLong.insert(tooLong.end(), {0x11, 0xF7});
  for (size_t piece : {size_t(0), size_t(1000)}) {
    EXPECT_EQ(summary(capture(join({longest, dump}), piece)), "P64000 P266 ") << piece;
    const std::string s = summary(capture(join({tooLong, dump}), piece));
    EXPECT_EQ(s.substr(0, 4), "LONG") << piece;
    EXPECT_EQ(s.substr(s.find(' ')), " P266 ") << piece;
  }
  // A flood of data bytes ends the same way, without keeping them.
  ByteVec flood(dump.begin(), dump.begin() + 100);
  flood.resize(1 << 20, 0x22);
  EXPECT_EQ(summary(capture(join({flood, dump}))), "LONG1048576 P266 ");
}

TEST(DumpCapture, OnlyTrafficResetsTheSilence) {
  DumpCapture c;
  std::vector<CaptureEvent> events;
  const ByteVec sensing = {0xFE, 0xF8};
  c.feed(tev::Bytes(sensing.data(), sensing.size()), 1.0, events);
  EXPECT_FALSE(c.hasTraffic());
  EXPECT_EQ(c.receivedBytes(), 2u);
  const ByteVec dump = lead();
  c.feed(tev::Bytes(dump.data(), 100), 2.0, events);
  EXPECT_EQ(c.dumpUnderWayBytes(), 100u);
  c.feed(tev::Bytes(sensing.data(), sensing.size()), 3.0, events);
  EXPECT_TRUE(c.hasTraffic());
  EXPECT_EQ(c.lastTrafficTime(), 2.0);
  c.feed(tev::Bytes(dump.data() + 100, dump.size() - 100), 4.0, events);
  EXPECT_EQ(c.lastTrafficTime(), 4.0);
  EXPECT_EQ(c.programCount(), 1u);
  EXPECT_EQ(c.dumpUnderWayBytes(), 0u);
  EXPECT_EQ(summary(events), "P266 ");
}

}  // namespace
