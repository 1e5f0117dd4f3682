// A MIDI system as the MIDI modes see it (--ports, --receive, --send): its
// ports, numbered as it lists them, the bytes that come in on one and the
// messages that go out on another, a clock and the user's Ctrl-C.  The
// command line's system is RtMidi's (rtmidi_system.h, in tev-midi only);
// the tests use one of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bytes.h"

namespace tev {

enum class MidiApi { kAlsa, kJack };

// "ALSA", "JACK": as the messages and --ports name them.
const char* midiApiName(MidiApi api);

// The ports of one MIDI system.  Inputs are where tev receives from (a
// device's MIDI OUT), outputs where it sends to (its MIDI IN).
struct MidiPorts {
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
  bool isEmpty() const { return inputs.empty() && outputs.empty(); }
};

// An open input port.
class MidiInput {
 public:
  virtual ~MidiInput() = default;
  // Appends the bytes that came, in order, to `bytes`: those already there,
  // else the first that come within `seconds`; nothing when none came.
  virtual void receive(double seconds, std::vector<uint8_t>& bytes) = 0;
  // Whether the port it listens to is still there (a device unplugged, a
  // program that closed its port: gone).
  virtual bool isPresent() = 0;
  // Whether bytes were lost, having come faster than they were taken.
  virtual bool hasOverflowed() const = 0;
};

// An open output port.
class MidiOutput {
 public:
  virtual ~MidiOutput() = default;
  // Hands one whole message to the system.  False, with `error` set, when
  // it cannot take it.
  virtual bool send(const Bytes& message, std::string& error) = 0;
  // Whether the port it sends to is still there.
  virtual bool isPresent() = 0;
};

class MidiSystem {
 public:
  virtual ~MidiSystem() = default;
  // The MIDI systems it can use, in the order they are tried.
  virtual std::vector<MidiApi> apis() const = 0;
  // The ports of `api`; nothing, with `error` set, when it cannot start
  // (no ALSA sequencer, no JACK server).
  virtual std::optional<MidiPorts> listPorts(MidiApi api, std::string& error) = 0;
  // Open the input or output that `api` lists at `index` (from 0), which
  // must still be `name`; nothing, with `error` set, when it cannot.
  virtual std::unique_ptr<MidiInput> openInput(MidiApi api, size_t index, const std::string& name,
                                               std::string& error) = 0;
  virtual std::unique_ptr<MidiOutput> openOutput(MidiApi api, size_t index, const std::string& name,
                                                 std::string& error) = 0;
  // Seconds on a clock that only goes forward.
  virtual double now() = 0;
  // Returns at `time` on that clock, or earlier when the run is interrupted.
  virtual void sleepUntil(double time) = 0;
  // The signal that asked the run to stop (SIGINT for Ctrl-C), or 0.
  virtual int interruption() const = 0;
};

}  // namespace tev
