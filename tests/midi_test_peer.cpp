// A stand-in for the QMX-7400 on a JACK server, for the MIDI tests and the
// pacing figure of `make bench`: a client with the device's two MIDI ports,
// "out" (what the device sends, which tev receives) and "in" (what the
// device receives, which tev sends to).
//
//   tev_midi_peer NAME play [--rate BYTES/S] [--sensing] [--sensing-inside]
//                 [--linger SECONDS] ITEM...
//       Once something listens on "out", plays the items in order, each
//       message taking its time at the rate (3,125 bytes a second, as on a
//       MIDI cable; 0: as fast as the server takes them):
//         dump:FILE         every System Exclusive message of FILE
//         cut:FILE          the first message of FILE, its second half left out
//         flood:N           N messages that are no program dump: control
//                           changes, a program change and short SysEx replies
//         bulk:FILE:BYTES   FILE's messages again and again, BYTES in all
//         silence:SECONDS   nothing (active sensing goes on)
//         vanish            the client ends at once, its ports with it
//       --sensing sends active sensing (0xFE) every 100 ms from the start to
//       the end; --sensing-inside puts one such byte inside each message
//       too, as a device may between the bytes of a long dump.  After the
//       items the peer stays until the listener has gone, or --linger
//       seconds (30).  "played N" on standard output says that the first N
//       messages (active sensing counted) have gone out to the server.
//
//   tev_midi_peer NAME record FILE [--max SECONDS] [--leave-after N]
//       Records every message that arrives on "in" until the sender that
//       connected to it has gone, or --max seconds (30), or N messages
//       came (the port then goes away under the sender): their bytes to
//       FILE, and one line per message to FILE.times: its arrival in
//       seconds after the first one's, and its length.  "arrived N" on
//       standard output counts them as they come.
//
//   tev_midi_peer NAME idle SECONDS
//       Only has the ports, for SECONDS.
//
// The server is the one JACK_DEFAULT_SERVER names; the peer waits up to 10
// seconds for it to come up.  "ready" on standard output says that the
// ports are there.
#include <jack/jack.h>
#include <jack/midiport.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// SIGTERM and SIGINT end the peer cleanly: a client that dies without
// closing holds up a server in synchronous mode until its timeout.
volatile std::sig_atomic_t isEnding = 0;
void noteEnd(int) { isEnding = 1; }

void quiet(const char*) {}

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "tev_midi_peer: %s\n", message.c_str());
  std::exit(2);
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) fail("cannot read " + path);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The System Exclusive messages of a file, as (offset, length) in it.
std::vector<std::pair<size_t, size_t>> sysexMessages(const std::vector<uint8_t>& bytes) {
  std::vector<std::pair<size_t, size_t>> messages;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != 0xF0) continue;
    size_t end = i + 1;
    while (end < bytes.size() && bytes[end] != 0xF7 && bytes[end] != 0xF0) ++end;
    const size_t length = (end < bytes.size() && bytes[end] == 0xF7 ? end + 1 : end) - i;
    messages.emplace_back(i, length);
    i += length - 1;
  }
  return messages;
}

// One message of the script: its time after the start and its bytes, kept
// in the pool.
struct Event {
  double at = 0;
  size_t offset = 0;
  size_t size = 0;
  bool isVanish = false;
};

// A message as it arrived: the time of the cycle that brought it (the
// server's clock in microseconds: the dummy back end's frame count does not
// keep to the wall clock when a cycle runs late) and its bytes in the pool.
struct Arrival {
  jack_time_t time = 0;
  size_t offset = 0;
  size_t size = 0;
};

struct Peer {
  jack_client_t* client = nullptr;
  jack_port_t* out = nullptr;
  jack_port_t* in = nullptr;

  // Playing: fixed before the client is activated; the process thread reads
  // them and moves `next` on.
  std::vector<uint8_t> pool;
  std::vector<Event> events;
  size_t itemEvents = 0;  // the events up to the last item's (the rest is sensing)
  std::atomic<bool> isStarted{false};
  jack_time_t startTime = 0;
  std::atomic<size_t> next{0};
  std::atomic<bool> isVanishing{false};
  std::atomic<bool> hasListened{false};

  // Recording: the storage is made before activation, so the process
  // thread never allocates.
  std::vector<uint8_t> received;
  std::vector<Arrival> arrivals;
  size_t receivedBytes = 0;
  std::atomic<size_t> arrivalCount{0};
  std::atomic<bool> hasOverflowed{false};
  std::atomic<bool> hasSender{false};
};

int process(jack_nframes_t frames, void* arg) {
  Peer& peer = *static_cast<Peer*>(arg);
  const jack_nframes_t rate = jack_get_sample_rate(peer.client);

  if (peer.out) {
    void* buffer = jack_port_get_buffer(peer.out, frames);
    jack_midi_clear_buffer(buffer);
    const bool isListened = jack_port_connected(peer.out) > 0;
    if (isListened) peer.hasListened = true;
    // The script keeps to the server's clock in microseconds: the dummy
    // back end's frame count falls behind the wall clock when a loaded
    // machine holds its cycles up, and the script would run that much slower
    // than the listener's clock.
    const jack_time_t now = jack_get_time();
    const jack_time_t cycleEnd = now + static_cast<jack_time_t>(frames) * 1000000 / rate;
    if (!peer.isStarted && isListened) {
      peer.startTime = now;
      peer.isStarted = true;
    }
    if (peer.isStarted && !peer.isVanishing) {
      jack_nframes_t lastOffset = 0;
      size_t next = peer.next;
      while (next < peer.events.size()) {
        const Event& e = peer.events[next];
        const jack_time_t due = peer.startTime + static_cast<jack_time_t>(e.at * 1e6);
        if (due >= cycleEnd) break;
        if (e.isVanish) {
          peer.isVanishing = true;
          break;
        }
        jack_nframes_t offset =
            due > now ? static_cast<jack_nframes_t>((due - now) * rate / 1000000) : 0;
        offset = std::min(std::max(offset, lastOffset), frames - 1);
        // A full buffer takes the rest in the next cycle.
        if (jack_midi_event_write(buffer, offset, peer.pool.data() + e.offset, e.size) != 0) break;
        lastOffset = offset;
        ++next;
      }
      peer.next = next;
    }
  }

  if (peer.in) {
    if (jack_port_connected(peer.in) > 0) peer.hasSender = true;
    void* buffer = jack_port_get_buffer(peer.in, frames);
    const jack_time_t now = jack_get_time();
    const uint32_t count = jack_midi_get_event_count(buffer);
    size_t arrivals = peer.arrivalCount;
    for (uint32_t i = 0; i < count; ++i) {
      jack_midi_event_t event;
      if (jack_midi_event_get(&event, buffer, i) != 0) continue;
      if (arrivals >= peer.arrivals.size() || peer.receivedBytes + event.size > peer.received.size()) {
        peer.hasOverflowed = true;
        break;
      }
      std::memcpy(peer.received.data() + peer.receivedBytes, event.buffer, event.size);
      peer.arrivals[arrivals] = {now, peer.receivedBytes, event.size};
      peer.receivedBytes += event.size;
      ++arrivals;
    }
    peer.arrivalCount.store(arrivals, std::memory_order_release);
  }
  return 0;
}

jack_client_t* openClient(const std::string& name) {
  jack_set_error_function(quiet);
  jack_set_info_function(quiet);
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (true) {
    jack_status_t status;
    jack_client_t* client =
        jack_client_open(name.c_str(), static_cast<jack_options_t>(JackNoStartServer | JackUseExactName),
                         &status);
    if (client) return client;
    if (Clock::now() > deadline || isEnding) fail("no JACK server came up");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

size_t addToPool(Peer& peer, const uint8_t* bytes, size_t size) {
  const size_t at = peer.pool.size();
  peer.pool.insert(peer.pool.end(), bytes, bytes + size);
  return at;
}

// A message of `size` bytes from `offset` in the pool, with an active
// sensing byte inside when asked; it starts at `clock`, which moves on by
// its time at the rate.
void schedule(Peer& peer, size_t offset, size_t size, double rate, bool isSensingInside,
              double& clock) {
  if (isSensingInside && size > 8) {
    std::vector<uint8_t> withSensing(peer.pool.begin() + offset, peer.pool.begin() + offset + size);
    withSensing.insert(withSensing.begin() + size / 2, 0xFE);
    offset = addToPool(peer, withSensing.data(), withSensing.size());
    ++size;
  }
  peer.events.push_back({clock, offset, size, false});
  if (rate > 0) clock += static_cast<double>(size) / rate;
}

// The items start this long after something listens, so that it hears
// active sensing first.
constexpr double kLeadIn = 0.3;

int play(Peer& peer, const std::vector<std::string>& args) {
  double rate = 3125;
  bool isSensing = false, isSensingInside = false;
  double linger = 30;
  double clock = kLeadIn;
  std::vector<std::string> items;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--rate" && i + 1 < args.size()) rate = std::atof(args[++i].c_str());
    else if (args[i] == "--linger" && i + 1 < args.size()) linger = std::atof(args[++i].c_str());
    else if (args[i] == "--sensing") isSensing = true;
    else if (args[i] == "--sensing-inside") isSensingInside = true;
    else items.push_back(args[i]);
  }
  for (const std::string& item : items) {
    const size_t colon = item.find(':');
    const std::string kind = item.substr(0, colon);
    const std::string value = colon == std::string::npos ? "" : item.substr(colon + 1);
    if (kind == "dump" || kind == "cut") {
      const std::vector<uint8_t> file = readFile(value);
      const auto messages = sysexMessages(file);
      if (messages.empty()) fail(value + " holds no System Exclusive message");
      const size_t base = addToPool(peer, file.data(), file.size());
      for (auto [offset, length] : messages) {
        if (kind == "cut") {
          schedule(peer, base + offset, length / 2, rate, false, clock);
          break;
        }
        schedule(peer, base + offset, length, rate, isSensingInside, clock);
      }
    } else if (kind == "bulk") {
      const size_t second = value.rfind(':');
      const std::vector<uint8_t> file = readFile(value.substr(0, second));
      const size_t total = std::strtoull(value.c_str() + second + 1, nullptr, 10);
      const size_t base = addToPool(peer, file.data(), file.size());
      const auto messages = sysexMessages(file);
      if (messages.empty()) fail(value + " holds no System Exclusive message");
      for (size_t sent = 0; sent < total;) {
        for (auto [offset, length] : messages) {
          schedule(peer, base + offset, length, rate, false, clock);
          sent += length;
        }
      }
    } else if (kind == "flood") {
      static const uint8_t kOthers[] = {0xB0, 0x07, 0x64,  // a control change
                                        0xC0, 0x05,        // a program change
                                        0xF0, 0x7E, 0x00, 0x06, 0x02, 0x00, 0x20, 0x33, 0xF7};
      const size_t at = addToPool(peer, kOthers, sizeof kOthers);
      const int n = std::atoi(value.c_str());
      for (int i = 0; i < n; ++i) {
        if (i % 3 == 0) schedule(peer, at, 3, rate, false, clock);
        if (i % 3 == 1) schedule(peer, at + 3, 2, rate, false, clock);
        if (i % 3 == 2) schedule(peer, at + 5, 9, rate, false, clock);
      }
    } else if (kind == "silence") {
      clock += std::atof(value.c_str());
    } else if (kind == "vanish") {
      peer.events.push_back({clock, 0, 0, true});
    } else {
      fail("unknown item " + item);
    }
  }
  peer.itemEvents = peer.events.size();
  if (isSensing) {
    static const uint8_t kSensing = 0xFE;
    const size_t at = addToPool(peer, &kSensing, 1);
    for (double t = 0.05; t < clock + linger; t += 0.1) peer.events.push_back({t, at, 1, false});
    // In time order, each item before the sensing of the same moment; the
    // last item's place is found again after the sort.
    std::stable_sort(peer.events.begin(), peer.events.end(),
                     [](const Event& a, const Event& b) { return a.at < b.at; });
    peer.itemEvents = 0;
    for (size_t i = 0; i < peer.events.size(); ++i)
      if (peer.events[i].isVanish || peer.events[i].offset != at) peer.itemEvents = i + 1;
  }

  peer.out = jack_port_register(peer.client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  if (!peer.out) fail("cannot register the out port");
  if (jack_set_process_callback(peer.client, process, &peer) != 0 || jack_activate(peer.client) != 0)
    fail("cannot activate");
  std::printf("ready\n");
  std::fflush(stdout);

  const auto after = [](double seconds) {
    return Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
  };
  // Something must listen within 30 seconds; then the peer stays `linger`
  // seconds after the last item.
  auto deadline = after(30);
  bool isDone = false;
  size_t told = 0;
  while (!peer.isVanishing && !isEnding) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const size_t played = peer.next;
    if (played != told) {
      told = played;
      std::printf("played %zu\n", played);
      std::fflush(stdout);
    }
    if (!isDone && peer.next >= peer.itemEvents && peer.isStarted) {
      isDone = true;
      deadline = after(linger);
    }
    if (isDone && peer.hasListened && jack_port_connected(peer.out) == 0) break;
    if (Clock::now() > deadline) break;
  }
  jack_client_close(peer.client);
  return 0;
}

int record(Peer& peer, const std::string& file, double maxSeconds, size_t leaveAfter) {
  peer.received.assign(64u << 20, 0);
  peer.arrivals.assign(1u << 20, Arrival());
  peer.in = jack_port_register(peer.client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  if (!peer.in) fail("cannot register the in port");
  if (jack_set_process_callback(peer.client, process, &peer) != 0 || jack_activate(peer.client) != 0)
    fail("cannot activate");
  std::printf("ready\n");
  std::fflush(stdout);
  const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<long>(maxSeconds * 1000));
  size_t told = 0;
  while (Clock::now() < deadline && !isEnding) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const size_t count = peer.arrivalCount.load(std::memory_order_acquire);
    if (count != told) {
      told = count;
      std::printf("arrived %zu\n", count);
      std::fflush(stdout);
    }
    if (leaveAfter > 0 && count >= leaveAfter) break;
    if (peer.hasSender && jack_port_connected(peer.in) == 0) break;
  }
  // One more cycle for anything sent just before the sender left.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  jack_deactivate(peer.client);
  const size_t count = peer.arrivalCount.load(std::memory_order_acquire);
  std::ofstream bytes(file, std::ios::binary);
  std::ofstream times(file + ".times");
  for (size_t i = 0; i < count; ++i) {
    const Arrival& a = peer.arrivals[i];
    bytes.write(reinterpret_cast<const char*>(peer.received.data() + a.offset),
                static_cast<std::streamsize>(a.size));
    const double seconds = static_cast<double>(a.time - peer.arrivals[0].time) / 1e6;
    times << seconds << ' ' << a.size << '\n';
  }
  jack_client_close(peer.client);
  if (peer.hasOverflowed) fail("more arrived than the recording holds");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: tev_midi_peer NAME play|record|idle ...\n");
    return 2;
  }
  const std::string name = argv[1], command = argv[2];
  std::vector<std::string> args(argv + 3, argv + argc);
  std::signal(SIGTERM, noteEnd);
  std::signal(SIGINT, noteEnd);
  Peer peer;
  peer.client = openClient(name);
  if (command == "play") return play(peer, args);
  if (command == "record" && !args.empty()) {
    double maxSeconds = 30;
    size_t leaveAfter = 0;
    for (size_t i = 1; i + 1 < args.size(); i += 2) {
      if (args[i] == "--max") maxSeconds = std::atof(args[i + 1].c_str());
      if (args[i] == "--leave-after") leaveAfter = std::strtoull(args[i + 1].c_str(), nullptr, 10);
    }
    return record(peer, args[0], maxSeconds, leaveAfter);
  }
  if (command == "idle" && !args.empty()) {
    peer.out = jack_port_register(peer.client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    peer.in = jack_port_register(peer.client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (!peer.out || !peer.in) fail("cannot register the ports");
    if (jack_activate(peer.client) != 0) fail("cannot activate");
    std::printf("ready\n");
    std::fflush(stdout);
    const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<long>(std::atof(args[0].c_str()) * 1000));
    while (Clock::now() < deadline && !isEnding) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    jack_client_close(peer.client);
    return 0;
  }
  fail("unknown command " + command);
}
