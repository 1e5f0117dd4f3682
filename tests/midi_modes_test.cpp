// --ports, --receive and --send over a MIDI system of the test's own, whose
// clock only moves when the mode waits: timeouts, pacing and interruptions
// are exact and take no time.
#include "midi_modes.h"
#include "problem_messages.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "dump_builder.h"
#include "fake_midi.h"
#include "midi_send.h"
#include "run.h"
#include "sink.h"
#include "test_support.h"

namespace {

using tev::MidiApi;
using tev::MidiPorts;
using tevtest::ByteVec;
using tevtest::TempDir;

using tevtest::FakeMidi;
using tevtest::kNever;

// Concatenates the parts in order into one vector, e.g. join({a, b, a}) is a's bytes, then b's,
// then a's again; used to build bank files and the output expected from several dumps.
ByteVec join(std::initializer_list<ByteVec> parts) {
  ByteVec all;
  for (const ByteVec& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Copies the bytes one for one into a std::string of the same length, so binary dumps can be
// compared with the captured standard output text.
std::string asText(const ByteVec& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Result of one in-process run: the exit status and all text written to standard output and
// standard error.
struct MidiRun {
  int status = 0;
  std::string out;
  std::string err;
};

// Prepends "tev" as argv[0] and ends argv with a null pointer, the shape main receives, then calls
// tev::run directly with this fake MIDI system. When a terminal sink is passed it replaces the
// output sink, and r.out then reads the unused local sink. A null midi gives the error for a
// program that reaches no MIDI system.
MidiRun runMidi(FakeMidi* midi, std::vector<std::string> args, tev::Sink* terminal = nullptr) {
  // argc is taken from args.size() after this insert, so it counts the program name; the expected
  // errors start with that name.
  args.insert(args.begin(), "tev");
  std::vector<const char*> argv;
  // The c_str pointers stay valid because args is not changed again before run returns.
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  tev::Sink out, err;
  MidiRun r;
  r.status = tev::run(static_cast<int>(args.size()), argv.data(), stdin, terminal ? *terminal : out, err, midi);
  r.out = out.text();
  r.err = err.text();
  return r;
}

// One whole program dump from the test support builder; several tests use its size to count
// programs in a byte stream.
ByteVec lead() { return tevtest::exampleF2Lead().build(); }
// A second dump built another way, so output made of several dumps shows which dump came in which
// order.
ByteVec dual() { return tevtest::factoryDump(96, 1).build(); }

// Numbers pick by 1-based position, so "1" gives index 0 and "3" gives index 2, while "0" and "4"
// fall outside the three names and give no index but still count as numbers. Text matches as a
// part of a name regardless of case: "Qmx" hits both the first and third names, "qmx b" only the
// third, and an empty string matches none.
TEST(MidiPorts, MatchedByNumberOrByAPartOfTheName) {
  const std::vector<std::string> names = {"QMX-7400 MIDI 1 24:0", "Midi Through Port-0 14:0", "qmx backup:out"};
  const struct {
    const char* wanted;
    std::vector<size_t> indexes;
    bool isNumber;
  } cases[] = {
      {"1", {0}, true},      {"3", {2}, true},          {"0", {}, true},         {"4", {}, true},
      {"through", {1}, false}, {"MIDI 1", {0}, false},  {"Qmx", {0, 2}, false},  {"qmx b", {2}, false},
      {"24:0", {0}, false},  {"nothing", {}, false},    {"", {}, false},
  };
  for (const auto& c : cases) {
    // Both the matched indexes and whether the text was read as a number are checked, since the
    // error wording differs between "no MIDI input number" and "no MIDI input matches".
    const tev::PortMatch m = tev::matchPort(names, c.wanted);
    EXPECT_EQ(m.indexes, c.indexes) << c.wanted;
    EXPECT_EQ(m.isNumber, c.isNumber) << c.wanted;
  }
}

// The expected listing shows the default fake: two JACK inputs and one JACK output, numbered from
// 1 as --receive and --send take them.
TEST(MidiPorts, ListedFromTheFirstSystemThatStartsWithPorts) {
  FakeMidi midi;
  MidiRun r = runMidi(&midi, {"--ports"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "MIDI inputs (JACK), for --receive:\n"
            "   1  qmx:out\n"
            "   2  other:out\n"
            "MIDI outputs (JACK), for --send:\n"
            "   1  qmx:in\n");

  // A system that starts without ports gives way to one with ports, and is
  // listed when none has any.
  midi.startErrors.clear();
  // With its start error cleared, the other system starts but has no ports, so JACK is still
  // listed; only the first 26 characters, up to "for --", are compared.
  EXPECT_EQ(runMidi(&midi, {"--ports"}).out.substr(0, 26), "MIDI inputs (JACK), for --");
  // With no ports on any system, the listing falls back to ALSA and prints "none" under each
  // heading, with status 0.
  midi.ports.clear();
  EXPECT_EQ(runMidi(&midi, {"--ports"}).out,
            "MIDI inputs (ALSA), for --receive:\n   none\nMIDI outputs (ALSA), for --send:\n   none\n");

  // --midi-api chooses, whether or not it starts.
  midi = FakeMidi();
  // A fresh fake brings back the default start errors. --midi-api ALSA forces that system even
  // though it fails to start, with no fallback to JACK: status 1 and nothing on standard output.
  r = runMidi(&midi, {"--ports", "--midi-api", "ALSA"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tev: ERROR: no MIDI system could start (ALSA: no sequencer).\n");
  // Once both systems fail, the error names each one's reason, ALSA first, joined by "; ".
  // --receive fails at the same point as --ports.
  midi.startErrors[MidiApi::kJack] = "JACK server not running?";
  r = runMidi(&midi, {"--receive", "1"});
  EXPECT_EQ(r.err,
            "tev: ERROR: no MIDI system could start (ALSA: no sequencer; JACK: JACK server not running?).\n");
}

TEST(MidiPorts, AnUnknownOrAmbiguousPortIsNamedWithThePortsThere) {
  TempDir dir;
  tevtest::writeFile("p.syx", lead());
  FakeMidi midi;
  // A third input whose name also contains "qmx:out" makes "QMX:" match inputs 1 and 3, while
  // "tape" and number 4 still match nothing.
  midi.ports[MidiApi::kJack].inputs.push_back("qmx:out2");
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--receive", "tape"},
       "tev: ERROR: no MIDI input matches tape (JACK); the inputs are 1 qmx:out, 2 other:out, 3 qmx:out2.\n"},
      {{"--receive", "4"},
       "tev: ERROR: no MIDI input number 4 (JACK); the inputs are 1 qmx:out, 2 other:out, 3 qmx:out2.\n"},
      {{"--receive", "QMX:"},
       "tev: ERROR: QMX: matches more than one MIDI input (JACK): 1 qmx:out, 3 qmx:out2; name one by its "
       "number or more of its name.\n"},
      {{"--send", "out", "p.syx"}, "tev: ERROR: no MIDI output matches out (JACK); the outputs are 1 qmx:in.\n"},
  };
  for (const auto& c : cases) {
    // The same fake is reused across cases; this works only because every refusal comes before a
    // port is opened, which the check on opened confirms.
    const MidiRun r = runMidi(&midi, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(midi.opened, "");
  }
  // With no outputs the message says there are none instead of listing an empty set, and number 1
  // is then out of range.
  midi.ports[MidiApi::kJack].outputs.clear();
  EXPECT_EQ(runMidi(&midi, {"--send", "1", "p.syx"}).err,
            "tev: ERROR: no MIDI output number 1 (JACK); there are no MIDI outputs.\n");
}

TEST(MidiReceive, TheFirstWholeDumpExactly) {
  FakeMidi midi;
  const ByteVec dump = lead();
  ByteVec withSensing = dump;
  // An active-sensing byte 0xFE is put inside the dump at offset 100. The expected output is the
  // dump without it, so real-time bytes in the middle of a dump must be dropped.
  withSensing.insert(withSensing.begin() + 100, 0xFE);
  // Two sensing bytes come first, then the dump split at byte 50 over deliveries at 5.0 and 5.1 s.
  // Without --all the mode ends when the first dump is whole, so the clock stops at 5.1 and the
  // dump due at 5.2 is never read.
  midi.arrivals = {{0.3, {0xFE}},
                   {0.6, {0xFE}},
                   {5.0, ByteVec(withSensing.begin(), withSensing.begin() + 50)},
                   {5.1, ByteVec(withSensing.begin() + 50, withSensing.end())},
                   {5.2, dual()}};
  // "QMX:OUT" matches "qmx:out" regardless of case; opened reports index 0, which is port 1.
  const MidiRun r = runMidi(&midi, {"--receive", "QMX:OUT"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, asText(dump));
  EXPECT_EQ(midi.opened, "input 0 qmx:out (JACK)");
  EXPECT_DOUBLE_EQ(midi.clock, 5.1) << "it ends with the first dump";
}

TEST(MidiReceive, EveryDumpUntilTheLineFallsSilent) {
  FakeMidi midi;
  const ByteVec a = lead(), b = dual();
  // Active sensing goes on all the time; only the messages count as traffic.
  for (double t = 0.1; t < 20; t += 0.3) midi.arrivals.push_back({t, {0xFE}});
  midi.arrivals.push_back({1.0, a});
  midi.arrivals.push_back({1.5, {0xB0, 0x07, 0x64}});
  midi.arrivals.push_back({2.0, b});
  midi.arrivals.push_back({4.0, a});
  // Merges the messages into the sensing stream by time. Because the sort is stable, entries at
  // the same time keep the order they were pushed in.
  std::stable_sort(midi.arrivals.begin(), midi.arrivals.end(),
                   [](const FakeMidi::Arrival& x, const FakeMidi::Arrival& y) { return x.at < y.at; });
  // The last message comes at 4.0 and the timeout is 3, so the capture ends near 7.0; EXPECT_NEAR
  // allows up to 0.11 s either way. Dumps are written in arrival order, a repeated dump included,
  // and the control change at 1.5 gives one note.
  const MidiRun r = runMidi(&midi, {"--receive", "1", "--all", "--timeout", "3"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, asText(join({a, b, a})));
  EXPECT_EQ(r.err, "tev: note: ignored a MIDI control change.\n");
  EXPECT_NEAR(midi.clock, 7.0, 0.11);
}

TEST(MidiReceive, NothingWholeComesWithStatusOne) {
  const ByteVec a = lead();
  const ByteVec cut(a.begin(), a.begin() + 120);
  // goneAt is when the fake input goes away, kNever if it never does. out holds the whole dumps
  // written before the failure, which must be kept even though every case ends with status 1.
  const struct {
    std::vector<std::string> args;
    std::vector<FakeMidi::Arrival> arrivals;
    double goneAt;
    std::string out;
    std::string err;
  } cases[] = {
      {{"--receive", "1", "--timeout", "2.5"}, {{1, {0xFE}}, {2, {0xFE}}}, kNever, "",
       "tev: ERROR: no program dump came from qmx:out in 2.5 seconds.\n"},
      {{"--receive", "1", "--timeout", "1"}, {}, kNever, "",
       "tev: ERROR: no program dump came from qmx:out in 1 second.\n"},
      // A flood of other messages, then the silence: what was waited for is
      // said as it was.
      {{"--receive", "1", "--timeout", "5"},
       {{1, {0xB0, 0x07, 0x64}}, {5, {0xC0, 0x05}}, {9, {0xB0, 0x07, 0x64}}, {13, {0xC0, 0x05}},
        {17, {0xB0, 0x07, 0x64}}, {21, {0xC0, 0x05}}, {25, {0xB0, 0x07, 0x64}}, {29.2, {0xC0, 0x05}}},
       kNever, "",
       "tev: note: ignored a MIDI control change.\n"
       "tev: note: ignored a MIDI program change.\n"
       "tev: note: ignored a MIDI control change.\n"
       "tev: note: ignored a MIDI program change.\n"
       "tev: note: ignored a MIDI control change.\n"
       "tev: note: 8 messages that are no program dump were ignored in all.\n"
       "tev: ERROR: no program dump came from qmx:out: other messages came for 29 seconds, then the line "
       "was silent for 5 seconds.\n"},
      // A dump that the silence cuts short: the whole ones before it stay.
      {{"--receive", "1", "--timeout", "2"}, {{1, cut}}, kNever, "",
       "tev: ERROR: a program dump was cut short after 120 bytes; it is left out.\n"},
      {{"--receive", "1", "--timeout", "2", "--all"}, {{1, a}, {1.5, cut}}, kNever, asText(a),
       "tev: ERROR: a program dump was cut short after 120 bytes; it is left out.\n"},
      // A port that goes away in the middle of a dump.
      {{"--receive", "1", "--all"}, {{1, a}, {1.5, cut}}, 2, asText(a),
       "tev: ERROR: a program dump was cut short after 120 bytes; it is left out.\n"
       "tev: ERROR: MIDI input qmx:out went away after 1 whole program.\n"},
  };
  // In the flood case a message comes every 4 s, inside the 5 s timeout, until 29.2 s, and then
  // the line is silent. The report rounds this to 29 seconds, lists the first five messages, then
  // gives the total of 8. Timeouts are echoed as given: "2.5 seconds" but "1 second".
  for (const auto& c : cases) {
    // A fresh fake for each case, since each case sets its own arrival schedule.
    FakeMidi midi;
    midi.arrivals = c.arrivals;
    midi.inputGoneAt = c.goneAt;
    const MidiRun r = runMidi(&midi, c.args);
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.out, c.out) << c.err;
    EXPECT_EQ(r.err, c.err);
  }
}

TEST(MidiReceive, ACutShortDumpIsPassedOverWhileWaitingForOne) {
  FakeMidi midi;
  const ByteVec a = lead();
  // The first 120 bytes of a dump come alone, then a whole dump at 2 s. Without --all or --timeout
  // the cut piece only earns a note, and the whole dump that follows is returned with status 0.
  // With --timeout 2 in the previous test, the same 120 bytes end the run with an error.
  midi.arrivals = {{1, ByteVec(a.begin(), a.begin() + 120)}, {2, a}};
  const MidiRun r = runMidi(&midi, {"--receive", "1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, asText(a));
  EXPECT_EQ(r.err, "tev: note: a program dump was cut short after 120 bytes; waiting for a whole one.\n");
}

TEST(MidiReceive, AFloodOfOtherMessagesIsCountedNotListed) {
  FakeMidi midi;
  ByteVec flood;
  // Each repetition holds a 3-byte control change and a 4-byte System Exclusive message that is no
  // program dump, so 10000 repetitions make 20000 ignored messages. Only the first five get a
  // note, then one line gives the total.
  for (int i = 0; i < 10000; ++i) flood.insert(flood.end(), {0xB0, 0x07, 0x64, 0xF0, 0x7E, 0x00, 0xF7});
  midi.arrivals = {{1, flood}, {2, lead()}};
  // The flood lands at 1 s and the dump at 2 s, within the 1 s timeout, so the dump is still
  // captured and the status is 0.
  const MidiRun r = runMidi(&midi, {"--receive", "1", "--all", "--timeout", "1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, asText(lead()));
  EXPECT_EQ(r.err,
            "tev: note: ignored a MIDI control change.\n"
            "tev: note: ignored a System Exclusive message that is no program dump (4 bytes).\n"
            "tev: note: ignored a MIDI control change.\n"
            "tev: note: ignored a System Exclusive message that is no program dump (4 bytes).\n"
            "tev: note: ignored a MIDI control change.\n"
            "tev: note: 20000 messages that are no program dump were ignored in all.\n");
}

TEST(MidiReceive, TheBankLimitEndsTheCapture) {
  FakeMidi midi;
  const ByteVec a = lead();
  ByteVec chunk;
  while (chunk.size() < 1000000) chunk.insert(chunk.end(), a.begin(), a.end());
  const size_t perChunk = chunk.size() / a.size();
  // 20 chunks 0.01 s apart carry at least 20,000,000 bytes, more than the 16 MiB limit named in
  // the expected message.
  for (int i = 0; i < 20; ++i) midi.arrivals.push_back({1.0 + i * 0.01, chunk});
  const MidiRun r = runMidi(&midi, {"--receive", "1", "--all"});
  // The capture keeps only whole programs that fit under kMaxBankBytes, so the count is rounded
  // down and the output is exactly that many dumps.
  const size_t whole = tev::kMaxBankBytes / a.size();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.size(), whole * a.size());
  // Confirms the arrivals carry at least that many programs, so it is the limit, not the end of
  // the input, that stops the capture.
  EXPECT_LE(whole, 20 * perChunk);
  EXPECT_EQ(r.err, "tev: ERROR: the programs received reach the bank limit of 16 MiB; the capture stops after " +
                       std::to_string(whole) + " programs.\n");
}

TEST(MidiReceive, InterruptedOrOverflowing) {
  const ByteVec a = lead();
  FakeMidi midi;
  // The second dump arrives in halves at 2 and 3 s. The interruption at 2.5 falls between them, so
  // only the first dump is written and the status is 130, the usual shell status for SIGINT.
  midi.arrivals = {{1, a}, {2, ByteVec(a.begin(), a.begin() + 100)}, {3, ByteVec(a.begin() + 100, a.end())}};
  midi.interruptedAt = 2.5;
  MidiRun r = runMidi(&midi, {"--receive", "1", "--all"});
  EXPECT_EQ(r.status, 130);
  EXPECT_EQ(r.out, asText(a)) << "no half dump";
  EXPECT_EQ(r.err, "tev: interrupted after 1 whole program; the one under way is left out.\n");

  midi = FakeMidi();
  midi.arrivals = {{1, a}};
  // The overflow flag makes the fake report lost bytes. The capture stops with status 1, and the
  // message counts the programs already whole.
  midi.overflows = true;
  r = runMidi(&midi, {"--receive", "1", "--all"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "tev: ERROR: MIDI bytes came faster than they could be taken, and some were lost; the capture "
            "stops after 1 program.\n");
}

TEST(MidiReceive, NeverWritesToATerminalOrAFileOfItsOwn) {
  FakeMidi midi;
  midi.arrivals = {{1, lead()}};
  // A file argument with --receive is refused with a message that shows the redirection to use
  // instead.
  MidiRun r = runMidi(&midi, {"--receive", "1", "prog.syx"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "tev: ERROR: --receive writes to standard output, not to prog.syx; redirect it (tev --receive 1 "
            ">prog.syx).\n");

  // Opens a pseudo-terminal master so that a real terminal device can serve as standard output
  // without a console.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  // ptsname gives the path of the slave end, which can be opened only after grantpt and unlockpt
  // succeed; writing through it is writing to a terminal.
  std::FILE* terminal = std::fopen(ptsname(master), "w");
  ASSERT_NE(terminal, nullptr);
  tev::Sink out(terminal);
  r = runMidi(&midi, {"--receive", "1"}, &out);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "tev: ERROR: --receive writes binary program dumps; redirect standard output to a file (tev "
            "--receive 1 > prog.syx).\n");
  // The terminal check comes before the port is opened, so a refused run never touches the MIDI
  // system.
  EXPECT_EQ(midi.opened, "") << "the port is not even opened";
  // The slave FILE is closed before the master descriptor that owns the pair.
  std::fclose(terminal);
  close(master);
}

TEST(MidiSend, TheFileAsItStandsPacedForTheCable) {
  TempDir dir;
  const ByteVec a = lead(), b = dual();
  tevtest::writeFile("one.syx", a);
  // The bank starts with a 6-byte System Exclusive message that is no program dump, followed by a,
  // b, a. With --all only the three dumps go out, with one note about the other message.
  tevtest::writeFile("bank.syx", join({{0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7}, a, b, a}));
  FakeMidi midi;
  MidiRun r = runMidi(&midi, {"--send", "qmx", "one.syx"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(midi.opened, "output 0 qmx:in (JACK)");
  EXPECT_EQ(midi.sentBytes(), a);
  // Nothing else waits after the send, yet the clock reaches exactly cableSeconds(a.size()): the
  // mode holds the port open until the last byte would be off the cable.
  EXPECT_DOUBLE_EQ(midi.clock, tev::cableSeconds(a.size())) << "the port stays open while it is on the cable";

  // Gaps are in milliseconds, including zero and a fraction.
  for (const char* gap : {"100", "0", "250.5"}) {
    midi = FakeMidi();
    r = runMidi(&midi, {"--all", "--send", "1", "--gap", gap, "bank.syx"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "tev: note: 1 message of bank.syx is no program dump; it is not sent.\n");
    ASSERT_EQ(midi.sent.size(), 3u);
    EXPECT_EQ(midi.sentBytes(), join({a, b, a}));
    // Converts the gap to seconds. Each message starts after the previous one's cable time plus
    // the gap: with "100" the second starts at cableSeconds(a)+0.1 and the third at
    // cableSeconds(a+b)+0.2.
    const double g = std::stod(gap) / 1000;
    EXPECT_DOUBLE_EQ(midi.sent[0].at, 0);
    EXPECT_DOUBLE_EQ(midi.sent[1].at, tev::cableSeconds(a.size()) + g);
    EXPECT_DOUBLE_EQ(midi.sent[2].at, tev::cableSeconds(a.size() + b.size()) + 2 * g);
  }
  // A message that goes out late moves the ones after it: each still has
  // its cable time and gap after the one before.
  midi = FakeMidi();
  // Without --gap the expected times use 0.1 s between messages. The second send, due at
  // cableSeconds(a)+0.1, is made late by 0.07 s, and the third is then paced from when the second
  // actually went out, not from when it was due.
  midi.lateAt = tev::cableSeconds(a.size()) + 0.1;
  midi.lateBy = 0.07;
  r = runMidi(&midi, {"--all", "--send", "1", "bank.syx"});
  ASSERT_EQ(midi.sent.size(), 3u);
  EXPECT_DOUBLE_EQ(midi.sent[1].at, tev::cableSeconds(a.size()) + 0.1 + 0.07);
  EXPECT_DOUBLE_EQ(midi.sent[2].at, midi.sent[1].at + tev::cableSeconds(b.size()) + 0.1);
  EXPECT_DOUBLE_EQ(midi.clock, midi.sent[2].at + tev::cableSeconds(a.size()));

  midi = FakeMidi();
  // Without --all only the first dump is sent, and the note counts the 3 dumps, leaving out the
  // message that is no dump.
  r = runMidi(&midi, {"--send", "1", "bank.syx"});
  EXPECT_EQ(r.err, "tev: note: bank.syx holds 3 program dumps; the first is sent (--all sends every one).\n");
  EXPECT_EQ(midi.sentBytes(), a);

  // A dump saved as hex text goes out as the bytes it spells.
  std::string hex;
  // Writes each byte as two uppercase hex digits and a space, or a newline after every 16th byte;
  // token holds two digits, the separator and the terminating null.
  for (size_t i = 0; i < a.size(); ++i) {
    char token[4];
    std::snprintf(token, sizeof token, "%02X%c", a[i], i % 16 == 15 ? '\n' : ' ');
    hex += token;
  }
  tevtest::writeText("hex.txt", hex);
  midi = FakeMidi();
  r = runMidi(&midi, {"--send", "1", "hex.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(midi.sentBytes(), a);
}

TEST(MidiSend, TheEditedProgramIsWhatSetWrites) {
  TempDir dir;
  tevtest::writeFile("p.syx", lead());
  // runTev runs the ordinary --set path, and its output is the reference for the exact bytes
  // --send must put on the cable.
  const tevtest::RunResult edited = tevtest::runTev({"--set", "name=Night Lead", "p.syx"});
  ASSERT_EQ(edited.status, 0) << edited.err;
  FakeMidi midi;
  MidiRun r = runMidi(&midi, {"--set", "name=Night Lead", "--send", "1", "p.syx"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(asText(midi.sentBytes()), edited.out);
  // A refused edit sends nothing.
  midi = FakeMidi();
  // --send before --set works too. The refused field name gives status 1, and no port is opened,
  // so nothing is sent.
  r = runMidi(&midi, {"--send", "1", "--set", "Nowhere=1", "p.syx"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
  EXPECT_TRUE(midi.sent.empty());
  EXPECT_EQ(midi.opened, "");
}

// --program and --all choose what is edited and sent as they choose what
// --set writes.
TEST(MidiSend, ProgramsOfABankAreEditedAndSentAsSetWritesThem) {
  TempDir dir;
  const ByteVec a = lead();
  tevtest::writeFile("bank.syx", join({a, a, a}));
  // The --all edit of the whole bank is the reference for what --send --all sends.
  const tevtest::RunResult every = tevtest::runTev({"--all", "--set", "name=Night Lead", "bank.syx"});
  ASSERT_EQ(every.status, 0) << every.err;
  FakeMidi midi;
  MidiRun r = runMidi(&midi, {"--send", "1", "--all", "--set", "name=Night Lead", "bank.syx"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(asText(midi.sentBytes()), every.out);

  const tevtest::RunResult second = tevtest::runTev({"--set", "name=Night Lead", "--program", "2", "bank.syx"});
  ASSERT_EQ(second.status, 0) << second.err;
  // second.out is the whole bank with program 2 edited. Dropping a.size() bytes from each end
  // leaves only the edited program, which holds as long as programs 1 and 3 come out unchanged at
  // a.size() each.
  const std::string secondAlone = second.out.substr(a.size(), second.out.size() - 2 * a.size());
  midi = FakeMidi();
  r = runMidi(&midi, {"--send", "1", "--program", "2", "--set", "name=Night Lead", "bank.syx"});
  EXPECT_EQ(r.status, 0) << r.err;
  // No note is expected, because naming a program with --program leaves no choice to report.
  EXPECT_EQ(r.err.find("note"), std::string::npos) << r.err;
  EXPECT_EQ(asText(midi.sentBytes()), secondAlone);
  // Program N unedited, and one the file does not hold.
  midi = FakeMidi();
  // Program 3 with no edit is sent exactly as the file holds it.
  r = runMidi(&midi, {"--send", "1", "--program", "3", "bank.syx"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(midi.sentBytes(), a);
  midi = FakeMidi();
  r = runMidi(&midi, {"--send", "1", "--program", "4", "bank.syx"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tev: ERROR: bank.syx holds 3 program dumps; --program takes 1 to 3, not 4.\n");
  EXPECT_TRUE(midi.sent.empty());
  // Without a choice an edit of a bank is refused, and nothing is sent.
  midi = FakeMidi();
  // Editing a bank without --program or --all is refused with the same wording as --set alone, and
  // nothing is sent.
  r = runMidi(&midi, {"--send", "1", "--set", "name=Night Lead", "bank.syx"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("holds 3 program dumps; name the one to edit with --program N"), std::string::npos) << r.err;
  EXPECT_TRUE(midi.sent.empty());
}

TEST(MidiSend, NothingIsSentFromAFileWithoutAWholeProgram) {
  TempDir dir;
  const ByteVec a = lead();
  // Dropping the last 30 bytes removes the closing 0xF7.
  tevtest::writeFile("cut.syx", ByteVec(a.begin(), a.end() - 30));
  // With --all, one cut dump refuses the whole send, including the whole first dump.
  tevtest::writeFile("bank.syx", join({a, ByteVec(a.begin(), a.end() - 30)}));
  tevtest::writeFile("other.syx", {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7});
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--send", "1", "cut.syx"},
       "tev: ERROR: program dump 1 of cut.syx is cut short (it has no closing 0xF7); nothing was sent.\n"},
      {{"--send", "1", "--all", "bank.syx"},
       "tev: ERROR: program dump 2 of bank.syx is cut short (it has no closing 0xF7); nothing was sent.\n"},
      {{"--send", "1", "other.syx"}, "tev: ERROR: other.syx holds no QMX-7400 program dump; nothing was sent.\n"},
      {{"--send", "1", "missing.syx"}, "tev: ERROR: cannot open input file missing.syx.\n"},
  };
  for (const auto& c : cases) {
    // A fresh fake for each case; every refusal must happen before any port is opened.
    FakeMidi midi;
    const MidiRun r = runMidi(&midi, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(midi.opened, "") << "the port is not even opened";
  }
}

TEST(MidiSend, StopsWhenThePortGoesOrOnCtrlC) {
  TempDir dir;
  const ByteVec a = lead();
  tevtest::writeFile("bank.syx", join({a, a, a, a}));
  // Sends start one cable time plus the default 0.1 s gap apart: at 0, each, 2·each and 3·each.
  const double each = tev::cableSeconds(a.size()) + 0.1;
  FakeMidi midi;
  // 1.5·each falls after the second send and before the third, so exactly 2 of the 4 go out.
  midi.outputGoneAt = 1.5 * each;
  MidiRun r = runMidi(&midi, {"--send", "1", "--all", "bank.syx"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(midi.sent.size(), 2u);
  EXPECT_EQ(r.err, "tev: ERROR: MIDI output qmx:in went away after 2 of 4 programs.\n");

  midi = FakeMidi();
  // 2.5·each falls after the third send, so 3 go out, each sent whole, and the status is 130.
  midi.interruptedAt = 2.5 * each;
  r = runMidi(&midi, {"--send", "1", "--all", "bank.syx"});
  EXPECT_EQ(r.status, 130);
  EXPECT_EQ(midi.sent.size(), 3u);
  EXPECT_EQ(r.err, "tev: interrupted after 3 of 4 programs, each sent whole.\n");
}

TEST(MidiOptions, ClashesAndValues) {
  TempDir dir;
  tevtest::writeFile("p.syx", lead());
  // The --timeout cases show the accepted range, above 0 and at most 86400, with "3s", "1e9" and
  // "nan" refused. --gap takes 0 to 60000 milliseconds. A missing file after --send gives a
  // message that ends with a blank line.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } refused[] = {
      {{"--receive", "1", "--json"}, "tev: ERROR: --json cannot be combined with --receive.\n"},
      {{"--json", "--all", "--receive", "1"}, "tev: ERROR: --json cannot be combined with --receive.\n"},
      {{"--send", "1", "--list", "p.syx"}, "tev: ERROR: --list cannot be combined with --send.\n"},
      {{"--ports", "--all"}, "tev: ERROR: --all cannot be combined with --ports.\n"},
      {{"--receive", "1", "--send", "1", "p.syx"}, "tev: ERROR: --send cannot be combined with --receive.\n"},
      {{"--set", "name=x", "--receive", "1"}, "tev: ERROR: --receive cannot be combined with --set.\n"},
      {{"--send", "1", "--program", "1", "--all", "p.syx"}, "tev: ERROR: --program cannot be combined with --all.\n"},
      {{"--receive", "1", "--program", "1"}, "tev: ERROR: --program cannot be combined with --receive.\n"},
      {{"--timeout", "3", "p.syx"}, "tev: ERROR: --timeout needs --receive.\n"},
      {{"--send", "1", "--timeout", "3", "p.syx"}, "tev: ERROR: --timeout cannot be combined with --send.\n"},
      {{"--receive", "1", "--gap", "3"}, "tev: ERROR: --gap cannot be combined with --receive.\n"},
      {{"--midi-api", "jack", "--list", "p.syx"}, "tev: ERROR: --midi-api cannot be combined with --list.\n"},
      {{"--midi-api", "jack", "p.syx"}, "tev: ERROR: --midi-api needs --ports, --receive or --send.\n"},
      {{"--receive"}, "tev: ERROR: --receive needs a MIDI port (its number or a part of its name, as --ports "
                      "lists it).\n"},
      {{"--ports", "--midi-api"}, "tev: ERROR: --midi-api needs alsa or jack.\n"},
      {{"--receive", "1", "--timeout", "0"},
       "tev: ERROR: --timeout needs a number of seconds above 0 and at most 86400, not 0.\n"},
      {{"--receive", "1", "--timeout", "3s"},
       "tev: ERROR: --timeout needs a number of seconds above 0 and at most 86400, not 3s.\n"},
      {{"--receive", "1", "--timeout", "1e9"},
       "tev: ERROR: --timeout needs a number of seconds above 0 and at most 86400, not 1e9.\n"},
      {{"--receive", "1", "--timeout", "nan"},
       "tev: ERROR: --timeout needs a number of seconds above 0 and at most 86400, not nan.\n"},
      {{"--send", "1", "--gap", "-1", "p.syx"},
       "tev: ERROR: --gap needs a number of milliseconds from 0 to 60000, not -1.\n"},
      {{"--ports", "--midi-api", "coreaudio"}, "tev: ERROR: --midi-api needs alsa or jack, not coreaudio.\n"},
      {{"--send", "1"}, "tev: ERROR: Please specify a QMX-7400 sysex program dump file.\n\n"},
  };
  for (const auto& c : refused) {
    FakeMidi midi;
    // Each refusal must come before any port is opened; the usage pointer follows the reason on
    // standard error only.
    const MidiRun r = runMidi(&midi, c.args);
    EXPECT_EQ(r.status, 1) << c.err;
    // The reason is not scrolled away under the usage, nor is the usage
    // written where a received dump would go.
    EXPECT_EQ(r.err, c.err + tev::renderUsagePointer("tev"));
    EXPECT_EQ(r.out, "") << c.err;
    EXPECT_EQ(midi.opened, "");
  }
  FakeMidi midi;
  // A file with --ports gives this exact text, with no usage pointer after it.
  EXPECT_EQ(runMidi(&midi, {"--ports", "p.syx"}).err, "tev: ERROR: --ports reads no file (p.syx).\n");
  // Where the binary has no MIDI system.
  const MidiRun r = runMidi(nullptr, {"--ports"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "tev: ERROR: --ports, --receive and --send are the work of tev-midi, which this program does "
            "not reach.\n");
}

TEST(MidiOptions, WhichArgumentsAreForTevMidi) {
  const struct {
    std::vector<const char*> args;
    bool isMidi;
  } cases[] = {
      {{"tev", "--ports"}, true},
      {{"tev", "-n", "--receive", "1"}, true},
      {{"tev", "--set", "x", "--send", "2", "p.syx"}, true},
      {{"tev", "--set", "--send", "p.syx"}, false},  // "--send" is the assignment
      {{"tev", "--", "--ports"}, false},             // a file name
      {{"tev", "--ports", "--help"}, false},          // help answers first
      {{"tev", "--version", "--receive", "1"}, false},
      {{"tev", "p.syx"}, false},
  };
  // From raw argv, --set takes the next word as its value even when that word is "--send", "--"
  // turns the rest into file names, and --help or --version win over any MIDI option. The failure
  // message names each case by its first argument.
  for (const auto& c : cases)
    EXPECT_EQ(tev::asksForMidiMode(static_cast<int>(c.args.size()), c.args.data()), c.isMidi) << c.args[1];
}

TEST(MidiProgress, LinesForATerminal) {
  // The arguments, by these cases: port, bytes so far, programs, bytes of the dump under way,
  // seconds silent and timeout. Silent time is cut to whole seconds (12.7 shows as 12, 2.5 as 2),
  // the timeout is shown as given, and byte counts get thousands separators.
  EXPECT_EQ(tev::renderReceiveStatus("qmx:out", 12, 0, 0, 12.7, 60),
            "waiting for a program dump from qmx:out (start the dump on the device); silent for 12 s of 60");
  EXPECT_EQ(tev::renderReceiveStatus("qmx:out", 12345, 1, 0, 0.5, 60), "receiving from qmx:out: 12,345 bytes, 1 program");
  EXPECT_EQ(tev::renderReceiveStatus("qmx:out", 400, 2, 120, 5, 3),
            "receiving from qmx:out: 400 bytes, 2 programs, a dump under way (120 bytes)");
  EXPECT_EQ(tev::renderReceiveStatus("qmx:out", 1234567, 2, 0, 2.5, 2.5),
            "receiving from qmx:out: 1,234,567 bytes, 2 programs; silent for 2 s of 2.5");
  // Time left is shown with one decimal, and the negative -0.1 appears as 0.0.
  EXPECT_EQ(tev::renderSendStatus("qmx:in", 3, 8, 0.5, 1.25),
            "sending to qmx:in [############............] 3/8, 1.2 s left");
  EXPECT_EQ(tev::renderSendStatus("qmx:in", 8, 8, 1.2, -0.1),
            "sending to qmx:in [########################] 8/8, 0.0 s left");
}

}  // namespace
