// tev: converts one QMX-7400 program dump into a TEV listing.
#include <limits.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "problem.h"
#include "problem_messages.h"
#include "run.h"
#include "sink.h"
#ifdef TEV_WITH_LIBRARY
#include "library_modes.h"
#endif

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
#ifdef TEV_WITH_LIBRARY
    // tev-midi has no library: library programs go to it as memory files.
    std::vector<std::string> arguments(argv, argv + argc);
    if (const auto problem = tev::passLibraryProgramsOn(arguments)) {
      std::fputs(problem->c_str(), stderr);
      return 1;
    }
    std::vector<char*> passed;
    for (std::string& a : arguments) passed.push_back(a.data());
    passed.push_back(nullptr);
    argv = passed.data();
#endif
    handOverToMidiProgram(argv);
    const std::string tool = argc > 0 && argv[0] ? argv[0] : "tev";
    std::fputs(tev::renderProblemMessage(tev::Problem(tev::ProblemKind::kMidiProgramMissing), tool,
                                         {std::string()})
                   .c_str(),
               stderr);
    return 1;
  }
  // A reader that closes the pipe early must show up as a write error with
  // status 1, not as a silent end of the program.
  std::signal(SIGPIPE, SIG_IGN);

  tev::Sink out(stdout), err(stderr);
#ifdef TEV_WITH_LIBRARY
  tev::SqliteLibraryAccess library;
  return tev::run(argc, argv, stdin, out, err, nullptr, &library);
#else
  return tev::run(argc, argv, out, err);
#endif
}
