// tev: converts one QMX-7400 program dump into a TEV listing.
#include <cstdio>

#include "run.h"
#include "sink.h"

int main(int argc, char** argv) {
  tev::Sink out, err;
  int status = tev::run(argc, argv, out, err);
  std::fwrite(err.text().data(), 1, err.text().size(), stderr);
  std::fwrite(out.text().data(), 1, out.text().size(), stdout);
  std::fflush(stdout);
  return status;
}
