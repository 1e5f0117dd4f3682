// tev against a real MIDI server without sound hardware: a JACK server on its
// dummy back end (Debian: jackd2), which each test starts under a name of its
// own and stops after it, and the stand-in device, tev_midi_peer, with its
// own ports on it.  tev is run as the user runs it: it hands these modes to
// tev-midi.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using tevtest::ByteVec;
using tevtest::readText;
using tevtest::TempDir;

const std::string kExamples = std::string(TEV_SOURCE_DIR) + "/examples/";

std::string findOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(std::string(path ? path : "") + ":/usr/bin:/usr/sbin");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
  return "";
}

ByteVec readBytes(const std::string& path) {
  const std::string text = readText(path);
  return ByteVec(text.begin(), text.end());
}

ByteVec join(std::initializer_list<ByteVec> parts) {
  ByteVec all;
  for (const ByteVec& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// tev's own lines on its standard error.  libjack's store of metadata,
// which all JACK servers of a user share, can add a line of its own while
// another test's server ends and removes it.
std::string tevErr() {
  std::stringstream all(readText("tev.err"));
  std::string own;
  for (std::string line; std::getline(all, line);)
    if (line.rfind(TEV_BINARY, 0) == 0) own += line + "\n";
  return own;
}

size_t lineCount(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

struct Ended {
  int status = -1;        // the exit status, or 128 + a signal; -1 when it had to be killed
  long peakKiB = 0;       // its largest resident set
  double seconds = 0;     // from its start
};

// A program the test started: it dies with the test (never left behind), and
// is killed when it outlives its time.
class Child {
 public:
  Child() = default;
  // `endSignal` ends it if the test ends first.
  Child(const std::vector<std::string>& args, const std::string& server, const std::string& out,
        const std::string& err, int stdoutFd = -1, int endSignal = SIGKILL)
      : started_(Clock::now()) {
    pid_ = fork();
    if (pid_ != 0) return;
    prctl(PR_SET_PDEATHSIG, endSignal);
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    const int in = open("/dev/null", O_RDONLY);
    const int o = stdoutFd >= 0 ? stdoutFd : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { stop(SIGKILL, 0); }

  pid_t pid() const { return pid_; }
  bool isRunning() const { return pid_ > 0; }

  // Waits for the end, at most `seconds`; then kills it.
  Ended wait(double seconds) {
    Ended ended;
    const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    while (pid_ > 0) {
      int status = 0;
      rusage usage;
      const pid_t done = wait4(pid_, &status, WNOHANG, &usage);
      if (done == pid_) {
        pid_ = -1;
        ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        ended.peakKiB = usage.ru_maxrss;
        break;
      }
      if (Clock::now() > deadline) {
        stop(SIGKILL, 1);
        return ended;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ended.seconds = std::chrono::duration<double>(Clock::now() - started_).count();
    return ended;
  }

  // Sends `signal`, then waits up to `seconds` and kills it if need be.
  void stop(int signal, double seconds) {
    if (pid_ <= 0) return;
    kill(pid_, signal);
    const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    while (waitpid(pid_, nullptr, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  Clock::time_point started_;
};

// Each test: a fresh directory, a JACK server of its own and a stand-in
// device named "qmx" with the ports "qmx:out" and "qmx:in".  ctest runs them
// one at a time (CMakeLists.txt): a JACK server that ends removes the store
// of metadata that every server of the user shares, and a client of another
// may then fail to open.
class MidiOnJack : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string jackd = findOnPath("jackd");
    if (jackd.empty()) GTEST_SKIP() << "jackd is not installed (Debian: jackd2; make test installs it)";
    static int serial = 0;
    server_ = "tevtest-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    // Synchronous mode: the server waits for every client in each cycle, so
    // that on a busy machine a message comes late rather than not at all.
    jackd_ = std::make_unique<Child>(
        std::vector<std::string>{jackd, "-S", "-t", "5000", "-n", server_, "-r", "-d", "dummy", "-r", "48000",
                                 "-p", "256"},
        server_, "jackd.out", "jackd.err", -1, SIGTERM);
  }
  // The server is stopped after its clients, and given the time to end
  // cleanly: one killed outright stays in JACK's table of servers, which
  // has room for eight.
  void TearDown() override {
    if (peer_) peer_->stop(SIGTERM, 5);
    if (jackd_) jackd_->stop(SIGTERM, 20);
  }

  // Starts the peer with `args` after its name and waits until its ports
  // are there.
  void startPeer(const std::vector<std::string>& args) {
    std::vector<std::string> all = {TEV_MIDI_PEER, "qmx"};
    all.insert(all.end(), args.begin(), args.end());
    if (peer_) peer_->stop(SIGTERM, 3);
    std::remove("peer.out");
    peer_ = std::make_unique<Child>(all, server_, "peer.out", "peer.err", -1, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (readText("peer.out").find("ready") == std::string::npos) {
      ASSERT_LT(Clock::now(), deadline) << "the peer did not come up: " << readText("peer.err")
                                        << readText("jackd.err");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  Ended waitForPeer(double seconds = 30) { return peer_->wait(seconds); }
  // Waits until the recording peer has had `count` messages.
  void waitForArrivals(size_t count) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    const auto arrived = [] {
      const std::string out = readText("peer.out");
      const size_t at = out.rfind("arrived ");
      return at == std::string::npos ? 0ul : std::stoul(out.substr(at + 8));
    };
    while (arrived() < count) {
      ASSERT_LT(Clock::now(), deadline) << "no message came: " << readText("tev.err");
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // Starts tev with `args`; standard output to tev.out, error to tev.err.
  // It talks to JACK, as a machine with an ALSA sequencer with ports would
  // otherwise be taken first.
  std::unique_ptr<Child> startTev(const std::vector<std::string>& args, int stdoutFd = -1) {
    std::vector<std::string> all = {TEV_BINARY, "--midi-api", "jack"};
    all.insert(all.end(), args.begin(), args.end());
    return std::make_unique<Child>(all, server_, "tev.out", "tev.err", stdoutFd);
  }
  Ended runTev(const std::vector<std::string>& args, double seconds = 30) {
    return startTev(args)->wait(seconds);
  }

  TempDir dir_;
  std::string server_;
  std::unique_ptr<Child> jackd_;
  std::unique_ptr<Child> peer_;
};

const ByteVec& lead() {
  static const ByteVec bytes = readBytes(kExamples + "f2_lead.syx");
  return bytes;
}
const ByteVec& dual() {
  static const ByteVec bytes = readBytes(kExamples + "f33_dual.syx");
  return bytes;
}
const ByteVec& chorus() {
  static const ByteVec bytes = readBytes(kExamples + "u5_chorus_echo.syx");
  return bytes;
}

TEST_F(MidiOnJack, PortsAreListedAndAnUnknownOneIsNamed) {
  startPeer({"idle", "30"});
  const std::string listed =
      "MIDI inputs (JACK), for --receive:\n   1  qmx:out\nMIDI outputs (JACK), for --send:\n   1  qmx:in\n";
  EXPECT_EQ(runTev({"--ports"}).status, 0) << readText("tev.err");
  EXPECT_EQ(readText("tev.out"), listed);
  // Without --midi-api, on a machine without an ALSA sequencer, JACK is the
  // first system that starts.
  if (access("/dev/snd/seq", F_OK) != 0) {
    const Ended ended = Child({TEV_BINARY, "--ports"}, server_, "tev.out", "tev.err").wait(30);
    EXPECT_EQ(ended.status, 0) << readText("tev.err");
    EXPECT_EQ(readText("tev.out"), listed);
  }
  tevtest::writeFile("p.syx", lead());
  EXPECT_EQ(runTev({"--send", "tape", "p.syx"}).status, 1);
  EXPECT_EQ(tevErr(), std::string(TEV_BINARY) +
                                     ": ERROR: no MIDI output matches tape (JACK); the outputs are 1 qmx:in.\n");
  EXPECT_EQ(runTev({"--receive", "9"}).status, 1);
  EXPECT_EQ(tevErr(), std::string(TEV_BINARY) +
                                     ": ERROR: no MIDI input number 9 (JACK); the inputs are 1 qmx:out.\n");
  EXPECT_EQ(readText("tev.out"), "");
}

TEST_F(MidiOnJack, ReceiveWritesExactlyTheDumpSent) {
  startPeer({"play", "--sensing", "--sensing-inside", "--linger", "5", "flood:3", "dump:" + kExamples + "f2_lead.syx",
             "dump:" + kExamples + "f33_dual.syx"});
  const Ended ended = runTev({"--receive", "QMX", "--timeout", "20"});
  EXPECT_EQ(ended.status, 0) << readText("tev.err");
  EXPECT_EQ(readBytes("tev.out"), lead());
  EXPECT_EQ(lineCount(tevErr()), 3u) << "a note for each other message: " << readText("tev.err");
  EXPECT_EQ(waitForPeer().status, 0) << "the peer saw tev go";
}

TEST_F(MidiOnJack, ReceiveAllWritesTheBankAndEndsAfterTheSilence) {
  tevtest::writeFile("bank.syx", join({lead(), dual(), chorus(), lead()}));
  startPeer({"play", "--sensing", "--sensing-inside", "--linger", "20", "dump:bank.syx"});
  const Ended ended = runTev({"--receive", "qmx:out", "--all", "--timeout", "3"});
  EXPECT_EQ(ended.status, 0) << readText("tev.err");
  EXPECT_EQ(readBytes("tev.out"), join({lead(), dual(), chorus(), lead()}));
  EXPECT_EQ(tevErr(), "");
  // The last program starts 0.53 s after tev listens (a 0.3 s lead-in, then
  // three programs' cable time); then come 3 s of silence, with active
  // sensing all the while.
  EXPECT_GT(ended.seconds, 3.5);
  EXPECT_LT(ended.seconds, 12);
}

TEST_F(MidiOnJack, NothingArrivingGivesOneLine) {
  startPeer({"play", "--sensing", "silence:20"});
  const Ended ended = runTev({"--receive", "1", "--timeout", "2"});
  EXPECT_EQ(ended.status, 1);
  EXPECT_EQ(readText("tev.out"), "");
  EXPECT_EQ(tevErr(), std::string(TEV_BINARY) + ": ERROR: no program dump came from qmx:out in 2 seconds.\n");
}

TEST_F(MidiOnJack, ADumpCutShortIsReportedAndLeftOut) {
  // Cut by the silence, and by the port going away: the whole dump before
  // it is kept.
  startPeer({"play", "--sensing", "--linger", "20", "dump:" + kExamples + "f2_lead.syx",
             "cut:" + kExamples + "f33_dual.syx"});
  Ended ended = runTev({"--receive", "qmx", "--all", "--timeout", "2"});
  EXPECT_EQ(ended.status, 1);
  EXPECT_EQ(readBytes("tev.out"), lead());
  EXPECT_EQ(tevErr(), std::string(TEV_BINARY) +
                                     ": ERROR: a program dump was cut short after 156 bytes; it is left out.\n");
  waitForPeer();

  startPeer({"play", "dump:" + kExamples + "f2_lead.syx", "cut:" + kExamples + "f33_dual.syx", "silence:0.5",
             "vanish"});
  ended = runTev({"--receive", "qmx", "--all", "--timeout", "20"});
  EXPECT_EQ(ended.status, 1);
  EXPECT_LT(ended.seconds, 10) << "the port's going is seen at once";
  EXPECT_EQ(readBytes("tev.out"), lead());
  EXPECT_EQ(tevErr(),
            std::string(TEV_BINARY) + ": ERROR: a program dump was cut short after 156 bytes; it is left out.\n" +
                TEV_BINARY + ": ERROR: MIDI input qmx:out went away after 1 whole program.\n");
}

TEST_F(MidiOnJack, AFloodOfOtherMessagesIsPassedOver) {
  startPeer({"play", "--rate", "0", "flood:30000", "dump:" + kExamples + "f2_lead.syx"});
  const Ended ended = runTev({"--receive", "qmx"});
  EXPECT_EQ(ended.status, 0) << readText("tev.err");
  EXPECT_EQ(readBytes("tev.out"), lead());
  const std::string err = tevErr();
  EXPECT_EQ(lineCount(err), 6u) << err;
  EXPECT_NE(err.find(": note: 30000 messages that are no program dump were ignored in all.\n"), std::string::npos)
      << err;
}

TEST_F(MidiOnJack, SixteenMebibytesStopAtTheBankLimit) {
  // 3 MB a second, a thousand times a MIDI cable's pace, which a build
  // under the sanitizers on a busy machine still takes in.
  startPeer({"play", "--rate", "3000000", "--linger", "20", "bulk:" + kExamples + "f2_lead.syx:18000000"});
  // A JACK client maps the server's shared memory: what tev-midi holds of
  // its own is what it adds to that of one that only lists the ports.
  const Ended listing = runTev({"--ports"});
  ASSERT_EQ(listing.status, 0);
  const Ended ended = runTev({"--receive", "qmx", "--all", "--timeout", "10"}, 90);
  const size_t whole = (16u << 20) / lead().size();
  EXPECT_EQ(ended.status, 1);
  struct stat written;
  ASSERT_EQ(stat("tev.out", &written), 0);
  EXPECT_EQ(static_cast<size_t>(written.st_size), whole * lead().size());
  EXPECT_EQ(tevErr(), std::string(TEV_BINARY) +
                                     ": ERROR: the programs received reach the bank limit of 16 MiB; the capture "
                                     "stops after " + std::to_string(whole) + " programs.\n");
  // Each program is written as it comes: what tev holds stays far below
  // the 16 MiB it writes.  (AddressSanitizer keeps freed memory aside.)
  const long heldKiB = ended.peakKiB - listing.peakKiB;
  std::printf("[ figures  ] receiving 16 MiB: tev-midi's peak resident set %ld KiB, %ld KiB above --ports\n",
              ended.peakKiB, heldKiB);
#ifndef __SANITIZE_ADDRESS__
  EXPECT_LT(heldKiB, 8 * 1024);
#endif
}

TEST_F(MidiOnJack, BinaryNeverGoesToATerminal) {
  startPeer({"play", "--sensing", "--linger", "5", "dump:" + kExamples + "f2_lead.syx"});
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int terminal = open(ptsname(master), O_WRONLY | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  const Ended ended = startTev({"--receive", "qmx"}, terminal)->wait(30);
  close(terminal);
  EXPECT_EQ(ended.status, 1);
  EXPECT_NE(tevErr().find(": ERROR: --receive writes binary program dumps; redirect standard output"),
            std::string::npos);
  fcntl(master, F_SETFL, O_NONBLOCK);
  char c;
  EXPECT_LE(read(master, &c, 1), 0) << "nothing on the terminal";
  close(master);
}

TEST_F(MidiOnJack, SendDeliversExactlyTheFileOrTheEditedProgram) {
  tevtest::writeFile("p.syx", lead());
  startPeer({"record", "got.syx"});
  Ended ended = runTev({"--send", "qmx", "p.syx"});
  EXPECT_EQ(ended.status, 0) << readText("tev.err");
  EXPECT_EQ(tevErr(), "");
  EXPECT_EQ(waitForPeer().status, 0);
  EXPECT_EQ(readBytes("got.syx"), lead());

  ASSERT_EQ(Child({TEV_BINARY, "--set", "name=Night Lead", "--set", "Dly2 Delay=0.500", "p.syx"}, server_, "tev.out",
                  "tev.err")
                .wait(30)
                .status,
            0);
  const ByteVec edited = readBytes("tev.out");
  ASSERT_NE(edited, lead());
  startPeer({"record", "got.syx"});
  ended = runTev({"--set", "name=Night Lead", "--set", "Dly2 Delay=0.500", "--send", "qmx:in", "p.syx"});
  EXPECT_EQ(ended.status, 0) << readText("tev.err");
  EXPECT_EQ(waitForPeer().status, 0);
  EXPECT_EQ(readBytes("got.syx"), edited);
}

TEST_F(MidiOnJack, ACutShortDumpIsNotSent) {
  tevtest::writeFile("cut.syx", ByteVec(lead().begin(), lead().end() - 20));
  startPeer({"record", "got.syx", "--max", "3"});
  const Ended ended = runTev({"--send", "qmx", "cut.syx"});
  EXPECT_EQ(ended.status, 1);
  EXPECT_EQ(tevErr(),
            std::string(TEV_BINARY) +
                ": ERROR: program dump 1 of cut.syx is cut short (it has no closing 0xF7); nothing was sent.\n");
  waitForPeer();
  EXPECT_EQ(readText("got.syx"), "");
}

// The arrival of each message at the device, in seconds after the first,
// and its length.
std::vector<std::pair<double, size_t>> readArrivals(const std::string& path) {
  std::vector<std::pair<double, size_t>> arrivals;
  std::ifstream f(path);
  double at;
  size_t length;
  while (f >> at >> length) arrivals.emplace_back(at, length);
  return arrivals;
}

TEST_F(MidiOnJack, SendAllPacesTheBankForTheCable) {
  const std::vector<ByteVec> programs = {lead(), dual(), lead(), dual(), dual(), lead(), lead(), dual()};
  ByteVec bank;
  for (const ByteVec& p : programs) bank.insert(bank.end(), p.begin(), p.end());
  tevtest::writeFile("bank.syx", bank);
  startPeer({"record", "got.syx"});
  const Ended ended = runTev({"--send", "qmx", "--all", "bank.syx"});
  EXPECT_EQ(ended.status, 0) << readText("tev.err");
  EXPECT_EQ(waitForPeer().status, 0);
  EXPECT_EQ(readBytes("got.syx"), bank);
  const auto arrivals = readArrivals("got.syx.times");
  ASSERT_EQ(arrivals.size(), programs.size());
  // An arrival is seen in the server cycle after it was sent (256 frames,
  // 5.3 ms), later when a busy machine holds a cycle up (by up to 50 ms
  // under the sanitizers): a message may seem early against the one before
  // by that much.  The least cable time here is 85 ms, so a send that waited
  // the gap alone, or the cable time alone, still shows.
  const double jitter = 0.060;
  double expected = 0;
  for (size_t i = 1; i < arrivals.size(); ++i) {
    const double cable = static_cast<double>(programs[i - 1].size()) / 3125;
    const double apart = arrivals[i].first - arrivals[i - 1].first;
    EXPECT_GE(apart, 0.100) << "message " << i + 1;
    EXPECT_GE(apart, cable + 0.100 - jitter) << "message " << i + 1;
    expected += cable + 0.100;
  }
  const double measured = arrivals.back().first;
  std::printf("[ figures  ] --send --all of %zu programs (%zu bytes): first to last message %.3f s, "
              "cable time plus gaps %.3f s (%+.1f %%)\n",
              programs.size(), bank.size(), measured, expected, (measured / expected - 1) * 100);
  // Each message waits for the one before it to have actually gone out, so
  // a loaded machine's late wake-ups add up: the whole may run late by up
  // to 100 ms a message (the precise figure is make bench's), never early.
  EXPECT_GE(measured, expected - jitter);
  EXPECT_LE(measured, expected + 0.100 * static_cast<double>(arrivals.size() - 1));
}

TEST_F(MidiOnJack, APortThatGoesAwayStopsTheSend) {
  ByteVec bank;
  for (int i = 0; i < 8; ++i) bank.insert(bank.end(), lead().begin(), lead().end());
  tevtest::writeFile("bank.syx", bank);
  startPeer({"record", "got.syx", "--leave-after", "2"});
  const Ended ended = runTev({"--send", "qmx", "--all", "bank.syx"});
  EXPECT_EQ(ended.status, 1);
  const std::string err = tevErr();
  EXPECT_NE(err.find(": ERROR: MIDI output qmx:in went away after "), std::string::npos) << err;
  EXPECT_EQ(err.find("after 8 of 8"), std::string::npos) << err;
}

TEST_F(MidiOnJack, CtrlCEndsCleanly) {
  // Receiving: the whole program stays, the one under way does not.
  startPeer({"play", "--linger", "20", "dump:" + kExamples + "f2_lead.syx", "cut:" + kExamples + "f33_dual.syx"});
  std::unique_ptr<Child> tev = startTev({"--receive", "qmx", "--all"});
  // Signals, not time: tev has written the whole program, and the peer has
  // handed the cut one to the server.
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while ((readText("tev.out").size() < lead().size() ||
          readText("peer.out").find("played 2\n") == std::string::npos) &&
         Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  kill(tev->pid(), SIGINT);
  Ended ended = tev->wait(10);
  EXPECT_EQ(ended.status, 130);
  EXPECT_EQ(readBytes("tev.out"), lead());
  EXPECT_EQ(tevErr().rfind(std::string(TEV_BINARY) + ": interrupted after 1 whole program", 0), 0u)
      << readText("tev.err");
  peer_->stop(SIGTERM, 3);

  // Sending: what went out is whole programs.
  ByteVec bank;
  for (int i = 0; i < 8; ++i) bank.insert(bank.end(), lead().begin(), lead().end());
  tevtest::writeFile("bank.syx", bank);
  startPeer({"record", "got.syx"});
  tev = startTev({"--send", "qmx", "--all", "bank.syx"});
  waitForArrivals(2);
  kill(tev->pid(), SIGINT);
  ended = tev->wait(10);
  EXPECT_EQ(ended.status, 130);
  EXPECT_NE(tevErr().find(": interrupted after "), std::string::npos) << readText("tev.err");
  EXPECT_EQ(waitForPeer().status, 0);
  const ByteVec got = readBytes("got.syx");
  EXPECT_GT(got.size(), 0u);
  EXPECT_LT(got.size(), bank.size());
  EXPECT_EQ(got.size() % lead().size(), 0u);
  EXPECT_EQ(got, ByteVec(bank.begin(), bank.begin() + static_cast<long>(got.size())));
}

}  // namespace
