/*
 * Carries out the MIDI modes: listing ports, receiving program dumps from an input into standard
 * output, and sending the program dumps of a file or of an edited program to an output.
 * runMidiMode dispatches on the mode. Receiving and sending both choose a MIDI system, then a port
 * by number or by name fragment, and open it. Each then loops on the system's clock, polling for
 * an interruption, asking every quarter second whether the port is still there, and redrawing a
 * progress line on a terminal's standard error. Receiving feeds bytes to a DumpCapture and writes
 * each complete program as it arrives, while sending follows a planned schedule of start times.
 */
#include "midi_modes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "bank_reader.h"
#include "problem_messages.h"
#include "input_files.h"
#include "midi_capture.h"
#include "midi_send.h"
#include "name_fields.h"
#include "program.h"

namespace tev {

const char* midiApiName(MidiApi api) { return api == MidiApi::kAlsa ? "ALSA" : "JACK"; }


PortMatch matchPort(const std::vector<std::string>& names, const std::string& wanted) {
  PortMatch match;
  const auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  // Only digits, at most nine, count as a number, so stoul cannot overflow even a 32-bit unsigned
  // long. A number is never tried as a name fragment: with three ports, "10" matches nothing even
  // when a port's name contains "10".
  match.isNumber = !wanted.empty() && wanted.size() <= 9 &&
                   std::all_of(wanted.begin(), wanted.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (match.isNumber) {
    const size_t number = std::stoul(wanted);
    // Numbers count from 1 as --ports shows them: "3" among five names gives index 2, while "0" or
    // "6" gives no match.
    if (number >= 1 && number <= names.size()) match.indexes.push_back(number - 1);
    return match;
  }
  // An empty wanted string matches no port rather than every port.
  if (wanted.empty()) return match;
  const std::string part = lower(wanted);
  // The match ignores case and takes any substring, so "usb" finds both "USB MIDI 1" and "Usb
  // Out"; more than one index leaves the caller to call the choice ambiguous.
  for (size_t i = 0; i < names.size(); ++i)
    if (lower(names[i]).find(part) != std::string::npos) match.indexes.push_back(i);
  return match;
}

namespace {

std::string renderMessage(const CommandLine& line, const Problem& problem) {
  return renderProblemMessage(problem, line.programName, {line.dumpFileName});
}

void report(Sink& err, const CommandLine& line, const Problem& problem) {
  err.put(renderMessage(line, problem));
}

// A problem with its texts and counts.
Problem problemOf(ProblemKind kind, std::string text, std::string secondText = std::string(),
                  long number = 0, long secondNumber = 0) {
  Problem problem(kind, std::string(), number, secondNumber);
  problem.text = std::move(text);
  problem.secondText = std::move(secondText);
  return problem;
}

// "1,234": the counts on the progress lines.
std::string withThousands(size_t n) {
  std::string digits = std::to_string(n);
  // Commas go in from the right so that earlier positions stay valid: for 1234567, one goes in at
  // 4 ("1234,567"), then at 1 ("1,234,567"), and the loop stops when at reaches 1.
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

}  // namespace

std::string renderReceiveStatus(const std::string& port, size_t bytes, size_t programs, size_t dumpUnderWay,
                                double silentSeconds, double timeoutSeconds) {
  std::string s;
  // The waiting wording holds until a program is taken or a dump starts; other traffic alone does
  // not change it.
  if (programs == 0 && dumpUnderWay == 0)
    s = "waiting for a program dump from " + port + " (start the dump on the device)";
  else
    s = "receiving from " + port + ": " + withThousands(bytes) + " bytes, " + withThousands(programs) +
        (programs == 1 ? " program" : " programs");
  // Silence is shown only when no dump is under way and at least a second has passed, in whole
  // seconds: 2.7 s with a timeout of 5 reads "silent for 2 s of 5".
  if (dumpUnderWay > 0) {
    s += ", a dump under way (" + withThousands(dumpUnderWay) + " bytes)";
  } else if (silentSeconds >= 1) {
    char silence[64];
    std::snprintf(silence, sizeof silence, "; silent for %.0f s of %g", std::floor(silentSeconds), timeoutSeconds);
    s += silence;
  }
  return s;
}

std::string renderSendStatus(const std::string& port, size_t sent, size_t total, double fractionDone,
                             double secondsLeft) {
  constexpr int kBarWidth = 24;
  const double fraction = std::clamp(fractionDone, 0.0, 1.0);
  // Rounding to the nearest cell: 0.5 of 24 fills 12. The clamped fraction keeps filled within 0
  // to 24, so the count of dots is never negative.
  const int filled = static_cast<int>(fraction * kBarWidth + 0.5);
  std::string s = "sending to " + port + " [" + std::string(static_cast<size_t>(filled), '#') +
                  std::string(static_cast<size_t>(kBarWidth - filled), '.') + "] ";
  char tail[96];
  // Seconds left are held at zero once the schedule runs late.
  std::snprintf(tail, sizeof tail, "%zu/%zu, %.1f s left", sent, total, std::max(secondsLeft, 0.0));
  return s + tail;
}

namespace {

// "1 program", "2 programs".
std::string countOf(size_t n, const char* thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// The interruption's exit status, as a shell reports a command that a
// signal ended: 130 for Ctrl-C.
int interruptedStatus(int signal) { return 128 + signal; }

// How often the progress line is redrawn and a port's presence checked.
constexpr double kProgressSeconds = 0.1;
constexpr double kShortestWaitSeconds = 1e-6;
constexpr double kPresenceSeconds = 0.25;
// A presence check is put off when a message is due within 30 ms.
constexpr double kLookAheadSeconds = 0.03;
// Messages that are no program dump are noted one by one up to this many;
// the rest only in the count at the end.
constexpr size_t kOtherMessageNotes = 5;

// The one progress line on a terminal's standard error, redrawn in place
// and cleared before any other line is written there.
class ProgressLine {
 public:
  // isShown_ is fixed at construction. Off a terminal, show draws nothing and clear never writes,
  // yet say still writes its line.
  ProgressLine(Sink& err, const std::string& tool) : err_(err), tool_(tool), isShown_(err.isTerminal()) {}
  ~ProgressLine() { clear(); }

  void show(const std::string& text) {
    if (!isShown_) return;
    // A carriage return followed by erase-to-end-of-line: the new text starts on a blank line, so
    // a shorter text leaves no tail of a longer one.
    err_.put("\r\x1b[K");
    err_.put(tool_ + ": " + text);
    isDrawn_ = true;
    err_.flush();
  }
  void clear() {
    // isDrawn_ keeps the erase sequence from being written when nothing is on the line.
    if (!isDrawn_) return;
    err_.put("\r\x1b[K");
    isDrawn_ = false;
    err_.flush();
  }
  // A line that stays: the progress line gives way to it.
  void say(const std::string& line) {
    clear();
    err_.put(line);
    err_.flush();
  }
  bool isShown() const { return isShown_; }

 private:
  Sink& err_;
  std::string tool_;
  bool isShown_;
  bool isDrawn_ = false;
};

// "1 name, 3 name": ports by their numbers, as --ports lists them.
std::string listNumberedPorts(const std::vector<std::string>& names, const std::vector<size_t>& indexes) {
  std::string listed;
  // Indexes are kept from 0 but shown from 1, matching the numbers --ports prints.
  for (size_t i : indexes) listed += (listed.empty() ? "" : ", ") + std::to_string(i + 1) + " " + names[i];
  return listed;
}

// A port that the command line names, found in the first MIDI system that
// starts and has ports (or in the one --midi-api names).
struct ChosenPort {
  MidiApi api = MidiApi::kAlsa;
  size_t index = 0;
  std::string name;
};

// The MIDI system to use and its ports.  Nothing, after one line on `err`,
// when none starts.
std::optional<std::pair<MidiApi, MidiPorts>> chooseSystem(MidiSystem& midi, const CommandLine& line,
                                                         Sink& err) {
  std::vector<MidiApi> apis = midi.apis();
  if (!line.midi.api.empty()) {
    // Any --midi-api value other than "jack" is taken as ALSA.
    const MidiApi wanted = line.midi.api == "jack" ? MidiApi::kJack : MidiApi::kAlsa;
    if (std::find(apis.begin(), apis.end(), wanted) == apis.end()) {
      report(err, line, problemOf(ProblemKind::kMidiApiMissing, midiApiName(wanted)));
      return std::nullopt;
    }
    apis = {wanted};
  }
  std::optional<std::pair<MidiApi, MidiPorts>> firstStarted;
  std::string failures;
  // Systems are tried in the order midi.apis() gives. The first one with any port wins outright.
  // The first that starts with no ports at all is kept as a fallback, so --ports can still say
  // "none". Startup errors are joined with "; " into the one message given when none starts.
  for (MidiApi api : apis) {
    std::string error;
    std::optional<MidiPorts> ports = midi.listPorts(api, error);
    if (!ports) {
      failures += std::string(failures.empty() ? "" : "; ") + midiApiName(api) + ": " + error;
      continue;
    }
    if (!ports->isEmpty()) return std::make_pair(api, std::move(*ports));
    if (!firstStarted) firstStarted = std::make_pair(api, std::move(*ports));
  }
  if (firstStarted) return firstStarted;
  report(err, line, problemOf(ProblemKind::kMidiSystemsNotStarted, failures));
  return std::nullopt;
}

// The input (`isInput`) or output port that the command line names.
// Nothing, after one line naming it and the ports there are, when no port or
// several match.
std::optional<ChosenPort> choosePort(MidiSystem& midi, const CommandLine& line, bool isInput, Sink& err) {
  const auto system = chooseSystem(midi, line, err);
  if (!system) return std::nullopt;
  const std::vector<std::string>& names = isInput ? system->second.inputs : system->second.outputs;
  const PortMatch match = matchPort(names, line.midi.port);
  // Exactly one match is needed. With none, the message lists every port of that direction; with
  // several, only the matching ones. isInput and isNumber go into the problem as its two numbers.
  if (match.indexes.size() == 1) return ChosenPort{system->first, match.indexes[0], names[match.indexes[0]]};
  Problem problem = problemOf(match.indexes.empty() ? ProblemKind::kMidiPortNotFound : ProblemKind::kMidiPortAmbiguous,
                              line.midi.port, midiApiName(system->first), isInput, match.isNumber);
  std::vector<size_t> listed = match.indexes;
  if (listed.empty())
    for (size_t i = 0; i < names.size(); ++i) listed.push_back(i);
  problem.thirdText = listNumberedPorts(names, listed);
  report(err, line, problem);
  return std::nullopt;
}

int listPorts(const CommandLine& line, Sink& out, Sink& err, MidiSystem& midi) {
  // --ports reads no file: naming one is refused before any MIDI system is asked.
  if (!line.fileNames.empty()) {
    report(err, line, Problem(ProblemKind::kPortsReadsNoFile, line.fileNames[0]));
    return 1;
  }
  const auto system = chooseSystem(midi, line, err);
  if (!system) return 1;
  const char* api = midiApiName(system->first);
  const auto list = [&](const std::vector<std::string>& names, const char* title, const char* mode) {
    out.printf("MIDI %s (%s), for %s:\n", title, api, mode);
    if (names.empty()) out.put("   none\n");
    for (size_t i = 0; i < names.size(); ++i) out.printf("%4zu  %s\n", i + 1, names[i].c_str());
  };
  list(system->second.inputs, "inputs", "--receive");
  list(system->second.outputs, "outputs", "--send");
  return 0;
}

// The program name of a dump, for the progress lines.
std::string programNameOf(const std::vector<uint8_t>& dump) {
  NameFields names;
  decodeNameFields(Bytes(dump.data(), dump.size()), names);
  return names.programName;
}

const char* describeStatusByte(uint8_t status) {
  // The low four bits are the channel and are dropped. 0xF7 gets its own wording, and every other
  // byte from 0xF0 up counts as system common.
  switch (status & 0xF0) {
    case 0x80: return "note off";
    case 0x90: return "note on";
    case 0xA0: return "key pressure";
    case 0xB0: return "control change";
    case 0xC0: return "program change";
    case 0xD0: return "channel pressure";
    case 0xE0: return "pitch bend";
    default: break;
  }
  return status == 0xF7 ? "stray end of System Exclusive" : "system common message";
}

int receiveDumps(const CommandLine& line, Sink& out, Sink& err, MidiSystem& midi) {
  const char* tool = line.programName.c_str();
  if (!line.fileNames.empty()) {
    Problem problem = problemOf(ProblemKind::kReceiveToFileNamed, tool, line.midi.port);
    problem.fileName = line.fileNames[0];
    report(err, line, problem);
    return 1;
  }
  // Dumps are written raw to standard output, so a terminal there is refused before any port is
  // opened.
  if (out.isTerminal()) {
    report(err, line, problemOf(ProblemKind::kReceiveToTerminal, tool, line.midi.port));
    return 1;
  }
  const std::optional<ChosenPort> port = choosePort(midi, line, true, err);
  if (!port) return 1;
  std::string error;
  std::unique_ptr<MidiInput> input = midi.openInput(port->api, port->index, port->name, error);
  if (!input) {
    Problem problem = problemOf(ProblemKind::kMidiPortNotOpened, port->name, midiApiName(port->api), 1);
    problem.thirdText = error;
    report(err, line, problem);
    return 1;
  }

  const bool isWholeBank = line.midi.isWholeBank;
  const double timeout = line.midi.timeoutSeconds;
  DumpCapture capture;
  ProgressLine progress(err, line.programName);
  std::vector<uint8_t> bytes;
  std::vector<CaptureEvent> events;
  size_t otherMessages = 0;
  bool isFailed = false;
  bool isFinishing = false;  // the line fell silent or went away
  const double start = midi.now();
  double nextPresenceCheck = start + kPresenceSeconds;

  // Each event as it comes: true when the capture is over.
  const auto take = [&](CaptureEvent& event) {
    switch (event.kind) {
      case CaptureEventKind::kProgram:
        out.put(std::string_view(reinterpret_cast<const char*>(event.bytes.data()), event.bytes.size()));
        out.flush();
        if (out.writeError()) return true;
        if (progress.isShown())
          progress.say(std::string(tool) + ": program " + std::to_string(capture.programCount()) + ": " +
                       programNameOf(event.bytes) + " (" + std::to_string(event.bytes.size()) + " bytes)\n");
        return !isWholeBank;
      case CaptureEventKind::kOtherMessage:
        // Only the first five such messages get a note; the rest are only counted for the summary
        // at the end.
        if (++otherMessages <= kOtherMessageNotes) {
          std::string what = event.status == 0xF0 ? "a System Exclusive message that is no program dump"
                                                  : std::string("a MIDI ") + describeStatusByte(event.status);
          if (event.status == 0xF0 && event.length > 0) what += " (" + std::to_string(event.length) + " bytes)";
          progress.say(std::string(tool) + ": note: ignored " + what + ".\n");
        }
        return false;
      case CaptureEventKind::kCutShort:
        // Waiting for one program, the next complete one will do.
        if (!isWholeBank && !isFinishing) {
          progress.say(std::string(tool) + ": note: a program dump was cut short after " +
                       std::to_string(event.length) + " bytes; waiting for a whole one.\n");
          return false;
        }
        // Reached with --all, or once the line has fallen silent or gone, where no whole dump can
        // follow.
        progress.say(renderMessage(line, Problem(ProblemKind::kReceivedDumpCutShort, std::string(),
                                                 static_cast<long>(event.length))));
        isFailed = true;
        return false;
      case CaptureEventKind::kTooLong:
        // No device sends one: a stream of junk, not worth waiting on.
        progress.say(renderMessage(line, Problem(ProblemKind::kReceivedDumpTooLong, std::string(),
                                                 static_cast<long>(event.length))));
        isFailed = true;
        return false;
      case CaptureEventKind::kBankFull:
        progress.say(renderMessage(line, Problem(ProblemKind::kReceiveBankFull, std::string(),
                                                 static_cast<long>(capture.programCount()))));
        isFailed = true;
        return true;
    }
    return false;
  };
  const auto takeAll = [&] {
    bool isOver = false;
    for (CaptureEvent& e : events)
      if (!isOver) isOver = take(e);
    events.clear();
    return isOver;
  };

  bool isOver = false;
  bool hasGone = false;
  while (!isOver) {
    if (const int signal = midi.interruption()) {
      progress.say(std::string(tool) + ": interrupted after " + countOf(capture.programCount(), "whole program") +
                   (capture.dumpUnderWayBytes() ? "; the one under way is left out" : "") + ".\n");
      return interruptedStatus(signal);
    }
    const double now = midi.now();
    // Silence counts from the start until the first byte that is not realtime, then from the last
    // such byte; active sensing alone never resets it.
    const double silentSince = capture.hasTraffic() ? capture.lastTrafficTime() : start;
    // A timeout only leaves the loop: the finish below still cuts short any dump under way.
    if (now - silentSince >= timeout) break;
    if (now >= nextPresenceCheck) {
      nextPresenceCheck = now + kPresenceSeconds;
      // A vanished port also ends the loop without isOver, so a dump under way is reported as cut
      // short.
      if (!input->isPresent()) {
        hasGone = true;
        break;
      }
    }
    progress.show(renderReceiveStatus(port->name, capture.receivedBytes(), capture.programCount(),
                                      capture.dumpUnderWayBytes(), now - silentSince, timeout));
    bytes.clear();
    // At least a microsecond: a shorter wait can be lost to the rounding of
    // the clock, and the silence would never end.
    const double wait = std::min(kProgressSeconds, silentSince + timeout - now);
    input->receive(std::max(kShortestWaitSeconds, wait), bytes);
    if (!bytes.empty()) {
      // Bytes are stamped with the time after receive returns, and the silence is measured from
      // that stamp.
      capture.feed(Bytes(bytes.data(), bytes.size()), midi.now(), events);
      isOver = takeAll();
    }
    if (input->hasOverflowed()) {
      progress.say(renderMessage(line, Problem(ProblemKind::kMidiInputOverflow, std::string(),
                                               static_cast<long>(capture.programCount()))));
      return 1;
    }
  }
  // A write error on standard output ends the run here with status 1, before any summary or
  // further messages.
  if (out.writeError()) return 1;
  if (!isOver) {
    // isFinishing makes a dump under way count as a failure, not as a note to wait on.
    isFinishing = true;
    capture.finish(events);
    takeAll();
  }
  progress.clear();
  if (otherMessages > kOtherMessageNotes)
    err.printf("%s: note: %zu messages that are no program dump were ignored in all.\n", tool, otherMessages);
  if (hasGone)
    report(err, line, problemOf(ProblemKind::kMidiInputGone, port->name, std::string(),
                                static_cast<long>(capture.programCount())));
  if (capture.programCount() == 0 && !isFailed && !hasGone) {
    // The timeout is a silence: after other traffic it came that much later.
    Problem problem = problemOf(ProblemKind::kNoDumpReceived, port->name);
    problem.seconds = timeout;
    // The seconds until the last traffic, rounded: traffic last seen at 3.4 s gives 3, and
    // anything under 0.5 s is raised to 1.
    if (capture.hasTraffic())
      problem.number = std::max(1L, std::lround(capture.lastTrafficTime() - start));
    report(err, line, problem);
  }
  // Status 0 needs at least one program, with no failed dump and no lost port.
  return isFailed || hasGone || capture.programCount() == 0 ? 1 : 0;
}

// The bytes that --send sends from: the file, or what --set makes of it.
// False after the message.
bool readBytesToSend(const CommandLine& line, const RunInputs& inputs, Sink& err, const ProgramEdit& editProgram,
                     std::vector<uint8_t>& bytes) {
  // With --set, the edited program is written into a memory Sink and its text is sent; the edit
  // reports its own problems.
  if (!line.edits.empty()) {
    Sink edited;
    if (editProgram(edited) != 0) return false;
    bytes.assign(edited.text().begin(), edited.text().end());
    return true;
  }
  const InputFile& dump = inputs.dump();
  if (!dump.isRead) {
    report(err, line, cannotOpenInput(line.dumpFileName));
    return false;
  }
  // A file past the bank limit is refused before it is read as a bank.
  if (dump.bytes.size() > kMaxBankBytes) {
    report(err, line, Problem(ProblemKind::kBankTooLarge, line.dumpFileName));
    return false;
  }
  bytes.assign(dump.bytes.begin(), dump.bytes.end());
  return true;
}

int sendDumps(const CommandLine& line, const RunInputs& inputs, Sink& err, MidiSystem& midi,
              const ProgramEdit& editProgram) {
  const char* tool = line.programName.c_str();
  const char* file = line.dumpFileName.c_str();
  std::vector<uint8_t> bytes;
  if (!readBytesToSend(line, inputs, err, editProgram, bytes)) return 1;
  Bank bank;
  readBank(Bytes(bytes.data(), bytes.size()), bank);
  const ProgramsToSend chosen = chooseProgramsToSend(bank, line.midi.isWholeBank, line.chosenProgram);
  if (chosen.holdsNoProgram) {
    report(err, line, Problem(ProblemKind::kSendFileHoldsNoDump, line.dumpFileName));
    return 1;
  }
  // chosenProgram counts from 1, with 0 meaning none was chosen; asking for program 5 of a bank of
  // 3 is refused.
  if (line.chosenProgram > chosen.programsInFile) {
    report(err, line, Problem(ProblemKind::kProgramNotInBank, line.dumpFileName,
                              static_cast<long>(line.chosenProgram),
                              static_cast<long>(chosen.programsInFile)));
    return 1;
  }
  // A message cut short anywhere stops the send before any port is opened.
  if (chosen.cutShortPosition) {
    report(err, line, Problem(ProblemKind::kSendDumpCutShort, line.dumpFileName,
                              static_cast<long>(chosen.cutShortPosition)));
    return 1;
  }

  const std::optional<ChosenPort> port = choosePort(midi, line, false, err);
  if (!port) return 1;
  std::string error;
  std::unique_ptr<MidiOutput> output = midi.openOutput(port->api, port->index, port->name, error);
  if (!output) {
    Problem problem = problemOf(ProblemKind::kMidiPortNotOpened, port->name, midiApiName(port->api), 0);
    problem.thirdText = error;
    report(err, line, problem);
    return 1;
  }
  if (line.midi.isWholeBank && chosen.otherMessages > 0)
    err.printf(chosen.otherMessages == 1 ? "%s: note: %zu message of %s is no program dump; it is not sent.\n"
                                         : "%s: note: %zu messages of %s are no program dump; they are not sent.\n",
               tool, chosen.otherMessages, file);
  if (!line.midi.isWholeBank && line.chosenProgram == 0 && chosen.programsInFile > 1)
    err.printf("%s: note: %s holds %zu program dumps; the first is sent (--all sends every one).\n", tool,
               file, chosen.programsInFile);

  const std::vector<Bytes>& messages = chosen.messages;
  // The gap is given in milliseconds and planned in seconds.
  const SendSchedule schedule = planSendSchedule(messages, line.midi.gapMilliseconds / 1000);
  ProgressLine progress(err, line.programName);
  // The schedule counts from the first message; when a message goes out
  // late (a busy machine), the ones after it move with it, so that each
  // still has its cable time and gap after the one before.
  double start = midi.now();
  // A first presence check falls due at once, unless the first message is due within the
  // look-ahead.
  double nextPresenceCheck = start;
  size_t sent = 0;
  // Waits until `time`, drawing the progress and watching for Ctrl-C and the
  // port; false when the send must stop.
  int stopStatus = 0;
  const auto waitUntil = [&](double time) {
    while (true) {
      if (const int signal = midi.interruption()) {
        progress.say(std::string(tool) + ": interrupted after " + std::to_string(sent) + " of " +
                     countOf(messages.size(), "program") + ", each sent whole.\n");
        stopStatus = interruptedStatus(signal);
        return false;
      }
      // A look at the port asks the MIDI system, which may take a while: it
      // is not taken just before a message is due.
      const double now = midi.now();
      const bool isTimeToLook = now >= nextPresenceCheck && time - now >= kLookAheadSeconds;
      if (isTimeToLook) nextPresenceCheck = now + kPresenceSeconds;
      if (isTimeToLook && !output->isPresent()) {
        progress.say(renderMessage(line, problemOf(ProblemKind::kMidiOutputGone, port->name, std::string(),
                                                   static_cast<long>(sent), static_cast<long>(messages.size()))));
        stopStatus = 1;
        return false;
      }
      // Progress is the elapsed share of the schedule's end time; a schedule whose end time is
      // zero shows as done.
      progress.show(renderSendStatus(port->name, sent, messages.size(),
                                     schedule.endTime > 0 ? (now - start) / schedule.endTime : 1,
                                     start + schedule.endTime - now));
      if (now >= time) return true;
      // Sleeps at most 0.1 s at a time, so the bar is redrawn and an interruption is seen that
      // often.
      midi.sleepUntil(std::min(time, now + kProgressSeconds));
    }
  };
  for (size_t i = 0; i < messages.size(); ++i) {
    if (!waitUntil(start + schedule.startTimes[i])) return stopStatus;
    // Lateness moves start forward and never back: if message 2 is due at 0.5 s but goes out at
    // 0.7 s, start moves 0.2 s later, and every later message keeps its spacing.
    start = std::max(start, midi.now() - schedule.startTimes[i]);
    // Messages sent before a failure stay sent; the message gives the failed message's number,
    // counted from 1, and the total.
    if (!output->send(messages[i], error)) {
      progress.say(renderMessage(line, problemOf(ProblemKind::kMidiSendFailed, port->name, error,
                                                 static_cast<long>(i + 1), static_cast<long>(messages.size()))));
      return 1;
    }
    ++sent;
  }
  // The last message leaves the cable before the port is closed.
  if (!waitUntil(start + schedule.endTime)) return stopStatus;
  progress.clear();
  return 0;
}

}  // namespace

int runMidiMode(const CommandLine& line, const RunInputs& inputs, Sink& out, Sink& err,
                MidiSystem* midi, const ProgramEdit& editProgram) {
  // Without a MIDI system, every MIDI mode is refused with one message.
  if (!midi) {
    report(err, line, Problem(ProblemKind::kMidiProgramUnreachable));
    return 1;
  }
  switch (line.mode) {
    case Mode::kPorts: return listPorts(line, out, err, *midi);
    case Mode::kReceive: return receiveDumps(line, out, err, *midi);
    case Mode::kSend: return sendDumps(line, inputs, err, *midi, editProgram);
    default: break;
  }
  // A mode other than the three MIDI ones ends with status 1 and no message.
  return 1;
}

}  // namespace tev
