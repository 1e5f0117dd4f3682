// tev: converts one QMX-7400 program dump into a TEV listing.
#include <limits.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "midi_modes.h"
#include "run.h"
#include "sink.h"

namespace {

// The MIDI modes are tev-midi's (midi_main.cpp): it is started in tev's
// place with the same arguments, from tev's own directory, else from the
// PATH.  Returns only when neither can be started.
void handOverToMidiProgram(char** argv) {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length > 0) {
    const std::string path(self, static_cast<size_t>(length));
    const std::string beside = path.substr(0, path.rfind('/') + 1) + "tev-midi";
    execv(beside.c_str(), argv);
  }
  execvp("tev-midi", argv);
}

}  // namespace

int main(int argc, char** argv) {
  if (tev::asksForMidiMode(argc, argv)) {
    handOverToMidiProgram(argv);
    std::fprintf(stderr,
                 "%s: ERROR: --ports, --receive and --send need tev-midi, which is neither beside "
                 "tev nor on the PATH (it is built where RtMidi is installed; Debian: librtmidi-dev).\n",
                 argc > 0 && argv[0] ? argv[0] : "tev");
    return 1;
  }
  // A reader that closes the pipe early must show up as a write error with
  // status 1, not as a silent end of the program.
  std::signal(SIGPIPE, SIG_IGN);

  tev::Sink out(stdout), err(stderr);
  int status = tev::run(argc, argv, out, err);
  err.flush();
  out.flush();
  if (const int error = out.writeError()) {
    std::fprintf(stderr, "tev: cannot write standard output: %s\n", std::strerror(error));
    return tev::outputFailureStatus(argc, argv);
  }
  return status;
}
