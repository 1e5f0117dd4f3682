// tev-midi: tev's MIDI modes (--ports, --receive, --send) on RtMidi, which tev
// hands its command line to.  The MIDI libraries come only as shared
// libraries: in a program of their own they load for these modes alone, and
// tev itself stays static and starts at once.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "problem.h"
#include "problem_messages.h"
#include "rtmidi_system.h"
#include "run.h"
#include "sink.h"

namespace {

volatile std::sig_atomic_t interruption = 0;

// The modes poll the signal and stop cleanly.  The handler is taken away as
// it runs (SA_RESETHAND), so a second Ctrl-C ends the program at once.
void noteInterruption(int signal) { interruption = signal; }

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = noteInterruption;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a sleep or wait ends when the signal comes.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  tev::Sink out(stdout), err(stderr);
  std::unique_ptr<tev::MidiSystem> midi;
  try {
    midi = tev::makeRtMidiSystem(interruption);
  } catch (const std::bad_alloc&) {
    const std::string tool = argc > 0 && argv[0] ? argv[0] : "tev";
    err.put(tev::renderProblemMessage(tev::Problem(tev::ProblemKind::kOutOfMemory), tool, {""}));
    err.flush();
    return 1;
  }
  // run() says when memory runs out during the run itself.
  return tev::run(argc, argv, stdin, out, err, midi.get());
}
