// tev: converts one QMX-7400 program dump into a TEV listing.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "run.h"
#include "sink.h"

namespace {

// Writes `text` and flushes the stream; on failure returns the errno of the
// first failing call, else 0.
int writeAll(const std::string& text, std::FILE* stream) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stream) != text.size())
    return errno ? errno : EIO;
  if (std::fflush(stream) != 0) return errno ? errno : EIO;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that closes the pipe early must show up as a write error with
  // status 1, not as a silent end of the program.
  std::signal(SIGPIPE, SIG_IGN);

  tev::Sink out, err;
  int status = tev::run(argc, argv, out, err);
  writeAll(err.text(), stderr);
  if (const int error = writeAll(out.text(), stdout)) {
    std::fprintf(stderr, "tev: cannot write standard output: %s\n", std::strerror(error));
    return tev::outputFailureStatus(argc, argv);
  }
  return status;
}
