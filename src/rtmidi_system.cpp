#include "rtmidi_system.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>
#include <RtMidi.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstring>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

namespace tev {

namespace {

constexpr const char* kClientName = "tev";
// Bytes that came and are not yet taken are held up to this many; past it
// they are lost, and the input says so.
constexpr size_t kPendingBytes = 4u << 20;
// One JACK cycle carries a port's MIDI events in a buffer of jackd2's own
// size (32 KiB, less its bookkeeping): a message is sent whole in one cycle
// up to this size, as RtMidi's JACK output also held it.
constexpr size_t kLargestJackMessage = 16379;

RtMidi::Api rtMidiApi(MidiApi api) { return api == MidiApi::kAlsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK; }

// The libraries' own messages, which they would print on standard error in
// the middle of tev's: one is kept for tev's error line.
std::mutex libraryMessageLock;
std::string libraryMessage;

// The first of a library's messages since the last take says what went
// wrong; those after it follow from it.
void keepLibraryMessage(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '.')) text.pop_back();
  std::lock_guard<std::mutex> lock(libraryMessageLock);
  if (libraryMessage.empty()) libraryMessage = std::move(text);
}

std::string takeLibraryMessage() {
  std::lock_guard<std::mutex> lock(libraryMessageLock);
  return std::exchange(libraryMessage, std::string());
}

void keepJackMessage(const char* text) { keepLibraryMessage(text); }
void ignoreJackInfo(const char*) {}

void keepAlsaMessage(const char*, int, const char*, int error, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  keepLibraryMessage(error ? std::string(text) + ": " + std::strerror(error < 0 ? -error : error) : text);
}

// RtMidi prints its errors on std::cerr while no callback is set, as in its
// constructors; while this lives they are kept instead.
class CerrCapture {
 public:
  CerrCapture() : saved_(std::cerr.rdbuf(text_.rdbuf())) {}
  ~CerrCapture() { std::cerr.rdbuf(saved_); }
  CerrCapture(const CerrCapture&) = delete;
  CerrCapture& operator=(const CerrCapture&) = delete;
  std::string text() const { return text_.str(); }

 private:
  std::ostringstream text_;
  std::streambuf* saved_;
};

// RtMidi's "MidiInJack::initialize: JACK server not running?" as
// "JACK server not running?", with the library's own line after it.
std::string describeError(const std::string& rtMidiText) {
  std::string text = rtMidiText;
  while (!text.empty() && (text.front() == '\n' || text.front() == ' ')) text.erase(0, 1);
  const size_t cut = text.find('\n');
  if (cut != std::string::npos) text.resize(cut);
  const size_t scope = text.find("::");
  const size_t colon = scope == std::string::npos ? std::string::npos : text.find(": ", scope);
  if (colon != std::string::npos) text.erase(0, colon + 2);
  while (!text.empty() && text.back() == '.') text.pop_back();
  const std::string library = takeLibraryMessage();
  if (!library.empty()) text += (text.empty() ? "" : " (") + library + (text.empty() ? "" : ")");
  return text.empty() ? "unknown error" : text;
}

// RtMidi's errors once its callback is set.
struct RtMidiErrors {
  std::string text;
  static void keep(RtMidiError::Type, const std::string& text, void* errors) {
    static_cast<RtMidiErrors*>(errors)->text = text;
  }
};

template <typename Port>
std::vector<std::string> portNames(Port& port) {
  std::vector<std::string> names;
  const unsigned count = port.getPortCount();
  for (unsigned i = 0; i < count; ++i) names.push_back(port.getPortName(i));
  return names;
}

template <typename Port>
bool listsPort(Port& port, const std::string& name) {
  const unsigned count = port.getPortCount();
  for (unsigned i = 0; i < count; ++i)
    if (port.getPortName(i) == name) return true;
  return false;
}

// A port of RtMidi made for `api`, its error callback set; nothing, with
// `error` set, when the system does not start.
template <typename Port>
std::unique_ptr<Port> makePort(MidiApi api, RtMidiErrors& errors, std::string& error) {
  CerrCapture capture;
  takeLibraryMessage();
  try {
    auto port = std::make_unique<Port>(rtMidiApi(api), kClientName);
    if (!capture.text().empty()) {
      error = describeError(capture.text());
      return nullptr;
    }
    port->setErrorCallback(&RtMidiErrors::keep, &errors);
    return port;
  } catch (const RtMidiError& e) {
    error = describeError(e.getMessage());
    return nullptr;
  }
}

// The bytes that RtMidi's thread hands over, until they are taken.
class PendingBytes {
 public:
  // Room for the most that is held is taken at once: RtMidi's thread, which
  // adds, has no one to tell that memory ran out.
  PendingBytes() { bytes_.reserve(kPendingBytes); }
  void add(const uint8_t* data, size_t size) {
    std::lock_guard<std::mutex> lock(lock_);
    if (bytes_.size() + size > kPendingBytes) {
      hasOverflowed_ = true;
      return;
    }
    bytes_.insert(bytes_.end(), data, data + size);
    arrived_.notify_one();
  }
  void take(double seconds, std::vector<uint8_t>& out) {
    std::unique_lock<std::mutex> lock(lock_);
    arrived_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return !bytes_.empty(); });
    out.insert(out.end(), bytes_.begin(), bytes_.end());
    bytes_.clear();
  }
  bool hasOverflowed() const { return hasOverflowed_; }

 private:
  std::mutex lock_;
  std::condition_variable arrived_;
  std::vector<uint8_t> bytes_;
  std::atomic<bool> hasOverflowed_{false};
};

// An ALSA input through RtMidi, which hands a System Exclusive message on
// when it is whole.
class RtMidiInput final : public MidiInput {
 public:
  RtMidiInput(std::unique_ptr<RtMidiIn> in, std::unique_ptr<RtMidiErrors> errors, std::string source)
      : errors_(std::move(errors)), in_(std::move(in)), source_(std::move(source)) {}
  ~RtMidiInput() override {
    in_->cancelCallback();
    in_->closePort();
  }

  static void keep(double, std::vector<unsigned char>* message, void* pending) {
    static_cast<PendingBytes*>(pending)->add(message->data(), message->size());
  }
  PendingBytes& pending() { return pending_; }
  const std::string& errorText() const { return errors_->text; }

  void receive(double seconds, std::vector<uint8_t>& bytes) override { pending_.take(seconds, bytes); }
  bool isPresent() override { return listsPort(*in_, source_); }
  bool hasOverflowed() const override { return pending_.hasOverflowed(); }

 private:
  PendingBytes pending_;
  std::unique_ptr<RtMidiErrors> errors_;
  std::unique_ptr<RtMidiIn> in_;
  std::string source_;
};

// A JACK input read directly.  RtMidi's JACK input holds back an event that
// starts a System Exclusive message without ending it and joins every later
// event to it until one ends in 0xF7: a dump cut off at its end would never
// show, and the line would look silent.  Here every event's bytes are
// handed on as they come, through a lock-free ring buffer that the server's
// thread fills.
class JackInput final : public MidiInput {
 public:
  ~JackInput() override {
    if (client_) jack_client_close(client_);
    if (ring_) jack_ringbuffer_free(ring_);
  }

  static std::unique_ptr<JackInput> open(const std::string& source, std::string& error) {
    std::unique_ptr<JackInput> input(new JackInput(source));
    takeLibraryMessage();
    input->ring_ = jack_ringbuffer_create(kPendingBytes);
    input->client_ = jack_client_open(kClientName, JackNoStartServer, nullptr);
    if (!input->ring_ || !input->client_) {
      error = describeError("JACK server not running?");
      return nullptr;
    }
    input->port_ = jack_port_register(input->client_, "receive", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (!input->port_ || jack_set_process_callback(input->client_, &JackInput::process, input.get()) != 0) {
      error = describeError("cannot make a JACK port");
      return nullptr;
    }
    jack_on_shutdown(input->client_, &JackInput::onShutdown, input.get());
    if (jack_activate(input->client_) != 0 ||
        jack_connect(input->client_, source.c_str(), jack_port_name(input->port_)) != 0) {
      error = describeError("cannot connect to " + source);
      return nullptr;
    }
    return input;
  }

  void receive(double seconds, std::vector<uint8_t>& bytes) override {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
      const size_t count = jack_ringbuffer_read_space(ring_);
      if (count > 0) {
        const size_t at = bytes.size();
        bytes.resize(at + count);
        jack_ringbuffer_read(ring_, reinterpret_cast<char*>(bytes.data() + at), count);
        return;
      }
      if (std::chrono::steady_clock::now() >= deadline || hasShutDown_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  bool isPresent() override {
    return !hasShutDown_ && jack_port_by_name(client_, source_.c_str()) != nullptr;
  }
  bool hasOverflowed() const override { return hasOverflowed_; }

 private:
  explicit JackInput(std::string source) : source_(std::move(source)) {}

  static int process(jack_nframes_t frames, void* self) {
    JackInput& input = *static_cast<JackInput*>(self);
    void* buffer = jack_port_get_buffer(input.port_, frames);
    const uint32_t count = jack_midi_get_event_count(buffer);
    for (uint32_t i = 0; i < count; ++i) {
      jack_midi_event_t event;
      if (jack_midi_event_get(&event, buffer, i) != 0) continue;
      if (jack_ringbuffer_write_space(input.ring_) < event.size) {
        input.hasOverflowed_ = true;
        break;
      }
      jack_ringbuffer_write(input.ring_, reinterpret_cast<const char*>(event.buffer), event.size);
    }
    return 0;
  }
  static void onShutdown(void* self) { static_cast<JackInput*>(self)->hasShutDown_ = true; }

  std::string source_;
  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  jack_ringbuffer_t* ring_ = nullptr;
  std::atomic<bool> hasOverflowed_{false};
  std::atomic<bool> hasShutDown_{false};
};

// A JACK output written directly.  RtMidi's JACK output queues a message for
// the server's thread and cannot tell when it has gone out: a port closed
// soon after the send (as a send of one program is) loses it when a busy
// machine holds the server's cycles up.  Here the port stays open until the
// server's thread has written every message into a cycle and one more cycle
// has run, so that a send that reports success was delivered.
class JackOutput final : public MidiOutput {
 public:
  ~JackOutput() override {
    if (client_) {
      waitUntilDelivered();
      jack_client_close(client_);
    }
    if (ring_) jack_ringbuffer_free(ring_);
  }

  static std::unique_ptr<JackOutput> open(const std::string& destination, std::string& error) {
    std::unique_ptr<JackOutput> output(new JackOutput(destination));
    takeLibraryMessage();
    output->ring_ = jack_ringbuffer_create(kRingBytes);
    output->client_ = jack_client_open(kClientName, JackNoStartServer, nullptr);
    if (!output->ring_ || !output->client_) {
      error = describeError("JACK server not running?");
      return nullptr;
    }
    output->port_ = jack_port_register(output->client_, "send", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (!output->port_ || jack_set_process_callback(output->client_, &JackOutput::process, output.get()) != 0) {
      error = describeError("cannot make a JACK port");
      return nullptr;
    }
    jack_on_shutdown(output->client_, &JackOutput::onShutdown, output.get());
    if (jack_activate(output->client_) != 0 ||
        jack_connect(output->client_, jack_port_name(output->port_), destination.c_str()) != 0) {
      error = describeError("cannot connect to " + destination);
      return nullptr;
    }
    return output;
  }

  bool send(const Bytes& message, std::string& error) override {
    if (message.size() > kLargestJackMessage) {
      error = "a message of " + std::to_string(message.size()) + " bytes is more than one JACK cycle carries (" +
              std::to_string(kLargestJackMessage) + ")";
      return false;
    }
    const uint32_t size = static_cast<uint32_t>(message.size());
    // The messages before it leave the ring a cycle at a time.
    while (jack_ringbuffer_write_space(ring_) < sizeof size + size) {
      if (hasShutDown_) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (hasShutDown_) {
      error = "the JACK server went away";
      return false;
    }
    jack_ringbuffer_write(ring_, reinterpret_cast<const char*>(&size), sizeof size);
    jack_ringbuffer_write(ring_, reinterpret_cast<const char*>(message.data()), size);
    return true;
  }
  bool isPresent() override {
    return !hasShutDown_ && jack_port_by_name(client_, destination_.c_str()) != nullptr;
  }

 private:
  // Room for a few of the largest messages one cycle carries.
  static constexpr size_t kRingBytes = 1u << 17;
  // A server that runs no more cycles is not waited on past this.
  static constexpr double kLongestDeliverySeconds = 10;

  explicit JackOutput(std::string destination) : destination_(std::move(destination)) {}

  static int process(jack_nframes_t frames, void* self) {
    JackOutput& output = *static_cast<JackOutput*>(self);
    void* buffer = jack_port_get_buffer(output.port_, frames);
    jack_midi_clear_buffer(buffer);
    ++output.cycles_;
    // A connection made just now reaches the server's graph a cycle or more
    // later: a message written before then would go nowhere, so it waits.
    if (jack_port_connected(output.port_) == 0) return 0;
    uint32_t size = 0;
    while (jack_ringbuffer_peek(output.ring_, reinterpret_cast<char*>(&size), sizeof size) == sizeof size &&
           jack_ringbuffer_read_space(output.ring_) >= sizeof size + size) {
      // A cycle whose buffer is full takes the rest in the next one.
      jack_midi_data_t* event = jack_midi_event_reserve(buffer, 0, size);
      if (!event) break;
      jack_ringbuffer_read_advance(output.ring_, sizeof size);
      jack_ringbuffer_read(output.ring_, reinterpret_cast<char*>(event), size);
    }
    return 0;
  }
  static void onShutdown(void* self) { static_cast<JackOutput*>(self)->hasShutDown_ = true; }

  // Until the ring is empty and a whole cycle has run after the one that
  // took its last message.
  void waitUntilDelivered() {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(kLongestDeliverySeconds);
    const auto isOver = [&] { return hasShutDown_ || std::chrono::steady_clock::now() > deadline; };
    while (jack_ringbuffer_read_space(ring_) > 0 && !isOver())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const uint64_t emptiedBy = cycles_;
    while (cycles_ < emptiedBy + 2 && !isOver()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  std::string destination_;
  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  jack_ringbuffer_t* ring_ = nullptr;
  std::atomic<uint64_t> cycles_{0};
  std::atomic<bool> hasShutDown_{false};
};

// An ALSA output through RtMidi, which hands each message to the sequencer
// as it is sent.
class RtMidiOutput final : public MidiOutput {
 public:
  RtMidiOutput(std::unique_ptr<RtMidiOut> out, std::unique_ptr<RtMidiErrors> errors, std::string destination)
      : errors_(std::move(errors)), out_(std::move(out)), destination_(std::move(destination)) {}
  ~RtMidiOutput() override { out_->closePort(); }

  bool send(const Bytes& message, std::string& error) override {
    errors_->text.clear();
    out_->sendMessage(message.data(), message.size());
    if (errors_->text.empty()) return true;
    error = describeError(errors_->text);
    return false;
  }
  bool isPresent() override { return listsPort(*out_, destination_); }

 private:
  std::unique_ptr<RtMidiErrors> errors_;
  std::unique_ptr<RtMidiOut> out_;
  std::string destination_;
};

class RtMidiSystem final : public MidiSystem {
 public:
  explicit RtMidiSystem(const volatile std::sig_atomic_t& interruption) : interruption_(interruption) {
    jack_set_error_function(&keepJackMessage);
    jack_set_info_function(&ignoreJackInfo);
    snd_lib_error_set_handler(&keepAlsaMessage);
  }

  std::vector<MidiApi> apis() const override { return {MidiApi::kAlsa, MidiApi::kJack}; }

  std::optional<MidiPorts> listPorts(MidiApi api, std::string& error) override {
    RtMidiErrors errors;
    MidiPorts ports;
    {
      std::unique_ptr<RtMidiIn> in = makePort<RtMidiIn>(api, errors, error);
      if (!in) return std::nullopt;
      ports.inputs = portNames(*in);
    }
    {
      std::unique_ptr<RtMidiOut> out = makePort<RtMidiOut>(api, errors, error);
      if (!out) return std::nullopt;
      ports.outputs = portNames(*out);
    }
    if (!errors.text.empty()) {
      error = describeError(errors.text);
      return std::nullopt;
    }
    return ports;
  }

  std::unique_ptr<MidiInput> openInput(MidiApi api, size_t index, const std::string& name,
                                       std::string& error) override {
    if (api == MidiApi::kJack) return JackInput::open(name, error);
    auto errors = std::make_unique<RtMidiErrors>();
    std::unique_ptr<RtMidiIn> in = makePort<RtMidiIn>(api, *errors, error);
    if (!in) return nullptr;
    if (!isStill(*in, index, name, error)) return nullptr;
    RtMidiIn& port = *in;
    auto input = std::make_unique<RtMidiInput>(std::move(in), std::move(errors), name);
    // System Exclusive messages are the point; timing clock and active
    // sensing are left out, which also keeps RtMidi from breaking a long
    // message that they fall inside.
    port.ignoreTypes(false, true, true);
    port.setCallback(&RtMidiInput::keep, &input->pending());
    port.openPort(static_cast<unsigned>(index), "receive");
    if (!input->errorText().empty()) {
      error = describeError(input->errorText());
      return nullptr;
    }
    return input;
  }

  std::unique_ptr<MidiOutput> openOutput(MidiApi api, size_t index, const std::string& name,
                                         std::string& error) override {
    if (api == MidiApi::kJack) return JackOutput::open(name, error);
    auto errors = std::make_unique<RtMidiErrors>();
    std::unique_ptr<RtMidiOut> out = makePort<RtMidiOut>(api, *errors, error);
    if (!out || !isStill(*out, index, name, error)) return nullptr;
    out->openPort(static_cast<unsigned>(index), "send");
    if (!errors->text.empty()) {
      error = describeError(errors->text);
      return nullptr;
    }
    return std::make_unique<RtMidiOutput>(std::move(out), std::move(errors), name);
  }

  double now() override {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
  }

  void sleepUntil(double time) override {
    timespec until;
    until.tv_sec = static_cast<time_t>(time);
    until.tv_nsec = static_cast<long>((time - static_cast<double>(until.tv_sec)) * 1e9);
    // Ctrl-C ends the sleep (EINTR); the caller then sees interruption().
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR)
      if (interruption_) return;
  }

  int interruption() const override { return interruption_; }

 private:
  // Whether the port at `index` is still `name` (ports come and go).
  template <typename Port>
  static bool isStill(Port& port, size_t index, const std::string& name, std::string& error) {
    if (index < port.getPortCount() && port.getPortName(static_cast<unsigned>(index)) == name) return true;
    error = "the port went away";
    return false;
  }

  const volatile std::sig_atomic_t& interruption_;
};

}  // namespace

std::unique_ptr<MidiSystem> makeRtMidiSystem(const volatile std::sig_atomic_t& interruption) {
  return std::make_unique<RtMidiSystem>(interruption);
}

}  // namespace tev
