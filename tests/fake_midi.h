// A MIDI system of the tests' own, whose clock only moves when the mode
// waits: timeouts, pacing and interruptions are exact and take no time.  The
// bytes that come in are set out beforehand with their times; what goes out
// is kept with the time it was sent.
#pragma once

#include <algorithm>
#include <csignal>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "midi_ports.h"
#include "test_support.h"

namespace tevtest {

constexpr double kNever = std::numeric_limits<double>::infinity();

class FakeMidi final : public tev::MidiSystem {
 public:
  struct Arrival {
    double at;
    ByteVec bytes;
  };
  struct Sent {
    double at;
    ByteVec bytes;
  };

  // Each system's ports, or its error when it does not start.
  std::map<tev::MidiApi, tev::MidiPorts> ports = {{tev::MidiApi::kJack, {{"qmx:out", "other:out"}, {"qmx:in"}}}};
  std::map<tev::MidiApi, std::string> startErrors = {{tev::MidiApi::kAlsa, "no sequencer"}};
  std::vector<Arrival> arrivals;  // on the input, in time order
  double lateAt = kNever;  // the first wait that ends at or after it ends lateBy late
  double lateBy = 0;
  double inputGoneAt = kNever;
  double outputGoneAt = kNever;
  double interruptedAt = kNever;
  bool overflows = false;

  std::vector<Sent> sent;
  std::string opened;  // "input 0 qmx:out (JACK)"
  double clock = 0;

  std::vector<tev::MidiApi> apis() const override { return {tev::MidiApi::kAlsa, tev::MidiApi::kJack}; }
  std::optional<tev::MidiPorts> listPorts(tev::MidiApi api, std::string& error) override {
    if (startErrors.count(api)) {
      error = startErrors[api];
      return std::nullopt;
    }
    return ports.count(api) ? ports[api] : tev::MidiPorts();
  }
  std::unique_ptr<tev::MidiInput> openInput(tev::MidiApi api, size_t index, const std::string& name,
                                            std::string&) override {
    opened = "input " + std::to_string(index) + " " + name + " (" + tev::midiApiName(api) + ")";
    return std::make_unique<Input>(*this);
  }
  std::unique_ptr<tev::MidiOutput> openOutput(tev::MidiApi api, size_t index, const std::string& name,
                                              std::string&) override {
    opened = "output " + std::to_string(index) + " " + name + " (" + tev::midiApiName(api) + ")";
    return std::make_unique<Output>(*this);
  }
  double now() override { return clock; }
  void sleepUntil(double time) override {
    clock = std::max(clock, std::min(time, interruptedAt));
    if (time >= lateAt) {
      clock += lateBy;
      lateAt = kNever;
    }
  }
  int interruption() const override { return clock >= interruptedAt ? SIGINT : 0; }

  ByteVec sentBytes() const {
    ByteVec all;
    for (const Sent& s : sent) all.insert(all.end(), s.bytes.begin(), s.bytes.end());
    return all;
  }

 private:
  class Input final : public tev::MidiInput {
   public:
    explicit Input(FakeMidi& midi) : midi_(midi) {}
    void receive(double seconds, std::vector<uint8_t>& bytes) override {
      const double until = std::min(midi_.clock + seconds, midi_.interruptedAt);
      if (next_ < midi_.arrivals.size() && midi_.arrivals[next_].at <= until) {
        midi_.clock = std::max(midi_.clock, midi_.arrivals[next_].at);
        while (next_ < midi_.arrivals.size() && midi_.arrivals[next_].at <= midi_.clock) {
          const ByteVec& b = midi_.arrivals[next_++].bytes;
          bytes.insert(bytes.end(), b.begin(), b.end());
        }
        return;
      }
      midi_.clock = until;
    }
    bool isPresent() override { return midi_.clock < midi_.inputGoneAt; }
    bool hasOverflowed() const override { return midi_.overflows && next_ > 0; }

   private:
    FakeMidi& midi_;
    size_t next_ = 0;
  };
  class Output final : public tev::MidiOutput {
   public:
    explicit Output(FakeMidi& midi) : midi_(midi) {}
    bool send(const tev::Bytes& message, std::string&) override {
      midi_.sent.push_back({midi_.clock, ByteVec(message.data(), message.data() + message.size())});
      return true;
    }
    bool isPresent() override { return midi_.clock < midi_.outputGoneAt; }

   private:
    FakeMidi& midi_;
  };
};

}  // namespace tevtest
