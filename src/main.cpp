// tev: converts one QMX-7400 program dump into a TEV listing.
#include <csignal>
#include <cstdio>

#include "run.h"
#include "sink.h"

int main(int argc, char** argv) {
  // A reader that closes the pipe early must show up as a write error with
  // status 1, not as a silent end of the program.
  std::signal(SIGPIPE, SIG_IGN);

  tev::Sink out(stdout), err(stderr);
  return tev::run(argc, argv, out, err);
}
