// tev: converts one QMX-7400 program dump into a TEV listing.
#include <csignal>
#include <cstdio>
#include <cstring>

#include "run.h"
#include "sink.h"

int main(int argc, char** argv) {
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
