// tev-midi: tev's MIDI modes (--ports, --receive, --send) on RtMidi, which tev
// hands its command line to.  The MIDI libraries come only as shared
// libraries: in a program of their own they load for these modes alone, and
// tev itself stays static and starts at once.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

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

  const std::unique_ptr<tev::MidiSystem> midi = tev::makeRtMidiSystem(interruption);
  tev::Sink out(stdout), err(stderr);
  return tev::run(argc, argv, stdin, out, err, midi.get());
}
