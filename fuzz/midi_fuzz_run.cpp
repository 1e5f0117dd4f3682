// libFuzzer target: the MIDI modes on fuzzer-chosen bytes, over a MIDI
// system of the tests' own (its clock moves only when a mode waits, so a
// run takes no time).
//
// Layout of the input bytes:
//   byte 0      bit 0: --all; bits 1-7: the longest piece the line's bytes
//               come in (1 to 128 bytes)
//   byte 1      seeds the lengths of the pieces and the pauses between them
//   then        the bytes: what the device sends to --receive, and the file
//               that --send sends
// Missing header bytes read as 0, so every byte string is a valid input.
//
// Rules, for every input:
//   - The receive state machine gives the same events however the bytes are
//     cut into pieces (but for the length at which a too long dump is seen).
//   - Every program it gives is one whole program dump, 0xF0 to 0xF7 with no
//     other status byte inside, no longer than a dump file may be, found in
//     the line (realtime bytes left out) after the one before; the programs
//     never pass the bank limit, and nothing is taken after it is reached.
//   - --receive writes exactly those programs (the first alone without
//     --all), and ends with status 0 or 1; 1 always says why, 0 only with a
//     program written.  Standard error carries no control byte but the line
//     end.
//   - --send sends whole program dumps of the file, in its order, each at
//     least its time on the cable plus the gap after the one before; status
//     1 sends nothing and says why, status 0 sends something.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <filesystem>
#include <vector>

#include "../tests/dump_builder.h"
#include "../tests/fake_midi.h"
#include "decode.h"
#include "midi_capture.h"
#include "run.h"
#include "sink.h"

namespace {

using tev::CaptureEvent;
using tev::CaptureEventKind;
using tev::DumpCapture;
using tevtest::ByteVec;
using tevtest::FakeMidi;

constexpr double kCableBytesPerSecond = 3125;
constexpr double kGapSeconds = 0.1;  // --send's default gap

void fail(const char* rule) {
  std::fprintf(stderr, "tev_fuzz_midi: broken rule: %s\n", rule);
  std::abort();
}

// A small generator, so the pieces depend on the input alone.
struct Pieces {
  uint32_t state;
  size_t longest;
  size_t next() {
    state = state * 1103515245u + 12345u;
    return 1 + (state >> 16) % longest;
  }
};

std::vector<CaptureEvent> captureInPieces(const ByteVec& line, Pieces pieces, DumpCapture& capture) {
  std::vector<CaptureEvent> events;
  for (size_t at = 0; at < line.size();) {
    const size_t n = std::min(pieces.next(), line.size() - at);
    capture.feed(tev::Bytes(line.data() + at, n), 0, events);
    at += n;
  }
  capture.finish(events);
  return events;
}

bool sameEvents(const std::vector<CaptureEvent>& a, const std::vector<CaptureEvent>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].bytes != b[i].bytes || a[i].status != b[i].status) return false;
    if (a[i].kind != CaptureEventKind::kTooLong && a[i].length != b[i].length) return false;
  }
  return true;
}

void checkCapture(const ByteVec& line, Pieces pieces, std::vector<ByteVec>& programs) {
  DumpCapture whole;
  std::vector<CaptureEvent> events;
  whole.feed(tev::Bytes(line.data(), line.size()), 0, events);
  whole.finish(events);
  DumpCapture cut;
  if (!sameEvents(events, captureInPieces(line, pieces, cut)))
    fail("the capture depends on how the bytes are cut");

  ByteVec withoutRealtime;
  for (uint8_t b : line)
    if (b < 0xF8) withoutRealtime.push_back(b);
  auto from = withoutRealtime.begin();
  for (const CaptureEvent& e : events) {
    if (e.kind != CaptureEventKind::kProgram) continue;
    const ByteVec& p = e.bytes;
    if (p.size() < 8 || p.front() != 0xF0 || p.back() != 0xF7) fail("a program is no whole message");
    for (size_t i = 1; i + 1 < p.size(); ++i)
      if (p[i] >= 0x80) fail("a program holds a status byte");
    if (p.size() > tev::kMaxFileBytes) fail("a program is longer than a dump file may be");
    if (!tev::isProgramDump(tev::Bytes(p.data(), p.size()))) fail("a program is no program dump");
    from = std::search(from, withoutRealtime.end(), p.begin(), p.end());
    if (from == withoutRealtime.end()) fail("a program is not in the line");
    from += p.size();
    programs.push_back(p);
  }

  // A small bank limit, so that it is reached.
  const size_t limit = 300 + line.size() / 2;
  DumpCapture bounded(limit);
  const std::vector<CaptureEvent> boundedEvents = captureInPieces(line, pieces, bounded);
  bool isFull = false;
  for (const CaptureEvent& e : boundedEvents) {
    if (isFull) fail("an event came after the bank limit");
    isFull = e.kind == CaptureEventKind::kBankFull;
  }
  if (bounded.programBytes() > limit) fail("the programs pass the bank limit");
}

struct ModeRun {
  int status = 0;
  std::string out;
  std::string err;
};

ModeRun runMode(FakeMidi& midi, std::vector<std::string> args, const ByteVec& input) {
  args.insert(args.begin(), "tev");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  std::FILE* in = fmemopen(const_cast<uint8_t*>(input.empty() ? nullptr : input.data()), input.size(), "rb");
  if (!in) in = std::tmpfile();
  tev::Sink out, err;
  ModeRun r;
  r.status = tev::run(static_cast<int>(args.size()), argv.data(), in, out, err, &midi);
  std::fclose(in);
  r.out = out.text();
  r.err = err.text();
  for (unsigned char c : r.err)
    if (c < 0x20 && c != '\n') fail("a control byte on standard error");
  return r;
}

void checkReceive(const ByteVec& line, Pieces pieces, bool isWholeBank, const std::vector<ByteVec>& programs) {
  FakeMidi midi;
  double at = 0.5;
  for (size_t i = 0; i < line.size();) {
    const size_t n = std::min(pieces.next(), line.size() - i);
    midi.arrivals.push_back({at, ByteVec(line.begin() + i, line.begin() + i + n)});
    at += 0.001 * (pieces.next() % 4);  // well inside the timeout
    i += n;
  }
  std::vector<std::string> args = {"--midi-api", "jack", "--receive", "1", "--timeout", "1"};
  if (isWholeBank) args.push_back("--all");
  const ModeRun r = runMode(midi, args, {});
  std::string expected;
  for (const ByteVec& p : programs) {
    expected.append(p.begin(), p.end());
    if (!isWholeBank) break;
  }
  if (r.out != expected) fail("--receive wrote other bytes than the programs");
  if (r.status != 0 && r.status != 1) fail("--receive ended with a status other than 0 or 1");
  if (r.status == 1 && r.err.empty()) fail("--receive failed without saying why");
  if (r.status == 0 && r.out.empty()) fail("--receive succeeded without a program");
}

void checkSend(const ByteVec& file, bool isWholeBank) {
  FakeMidi midi;
  std::vector<std::string> args = {"--midi-api", "jack", "--send", "1", "-"};
  if (isWholeBank) args.push_back("--all");
  const ModeRun r = runMode(midi, args, file);
  if (r.status != 0 && r.status != 1) fail("--send ended with a status other than 0 or 1");
  if (r.status == 1 && (r.err.empty() || !midi.sent.empty())) fail("a failed --send sent bytes or said nothing");
  if (r.status == 0 && midi.sent.empty()) fail("--send succeeded without sending");
  if (!isWholeBank && midi.sent.size() > 1) fail("--send without --all sent more than one program");
  auto from = file.begin();
  for (size_t i = 0; i < midi.sent.size(); ++i) {
    const ByteVec& m = midi.sent[i].bytes;
    if (m.empty() || m.front() != 0xF0 || m.back() != 0xF7 || !tev::isProgramDump(tev::Bytes(m.data(), m.size())))
      fail("--send sent no whole program dump");
    from = std::search(from, file.end(), m.begin(), m.end());
    if (from == file.end()) fail("--send sent bytes the file does not hold in that order");
    from += m.size();
    if (i > 0) {
      const double due = midi.sent[i - 1].at + midi.sent[i - 1].bytes.size() / kCableBytesPerSecond + kGapSeconds;
      if (midi.sent[i].at + 1e-9 < due) fail("--send did not wait for the cable and the gap");
    }
  }
}

void writeSeeds(const std::string& dir) {
  const ByteVec lead = tevtest::exampleF2Lead().build();
  const ByteVec dual = tevtest::factoryDump(96, 1).build();
  // The device's dump with active sensing and clock inside and around it, a
  // bank with other traffic between its dumps, and a dump cut short.
  ByteVec sensed = {0xFE};
  for (size_t i = 0; i < lead.size(); ++i) {
    sensed.push_back(lead[i]);
    if (i % 40 == 5) sensed.push_back(0xF8);
  }
  ByteVec bank = lead;
  bank.insert(bank.end(), {0xB0, 0x07, 0x64, 0xFE});
  bank.insert(bank.end(), dual.begin(), dual.end());
  bank.insert(bank.end(), {0xF0, 0x7E, 0x00, 0x06, 0x02, 0xF7});
  bank.insert(bank.end(), lead.begin(), lead.end());
  ByteVec cut = bank;
  cut.resize(cut.size() - 30);
  const std::vector<std::pair<uint8_t, ByteVec>> seeds = {
      {0x00, lead}, {0x41, sensed}, {0xFF, bank}, {0x11, cut}, {0x01, dual}};
  std::filesystem::create_directories(dir);
  for (size_t n = 0; n < seeds.size(); ++n) {
    ByteVec input = {seeds[n].first, static_cast<uint8_t>(n * 37)};
    input.insert(input.end(), seeds[n].second.begin(), seeds[n].second.end());
    const std::string name = dir + "/seed" + std::to_string(n);
    if (std::FILE* f = std::fopen(name.c_str(), "wb")) {
      std::fwrite(input.data(), 1, input.size(), f);
      std::fclose(f);
    }
  }
  std::printf("tev_fuzz_midi: %zu seeds in %s\n", seeds.size(), dir.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // With TEV_FUZZ_WRITE_SEEDS=<dir> set, the target writes its seed corpus
  // into <dir> and exits.
  if (const char* seeds = std::getenv("TEV_FUZZ_WRITE_SEEDS")) {
    writeSeeds(seeds);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t options = size > 0 ? data[0] : 0;
  const uint8_t seed = size > 1 ? data[1] : 0;
  const ByteVec line(data + std::min<size_t>(size, 2), data + size);
  const bool isWholeBank = options & 1;
  const Pieces pieces{seed, 1u + (options >> 1)};

  std::vector<ByteVec> programs;
  checkCapture(line, pieces, programs);
  checkReceive(line, pieces, isWholeBank, programs);
  checkSend(line, isWholeBank);
  return 0;
}
