#include "run.h"

#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "file_io.h"
#include "input_files.h"
#include "midi_modes.h"
#include "options.h"
#include "problem_messages.h"
#include "run_modes.h"
#include "version.h"

namespace tev {

namespace {

int runParsed(CommandLine& line, std::FILE* in, Sink& out, Sink& err, MidiSystem* midi) {
  DiskFileSource source(in);
  const RunInputs inputs = gatherRunInputs(line, source);
  DiskFileTarget files({line.dumpFileName, line.linkFileName});
  return runMode(line, inputs, files, out, err, midi);
}

}  // namespace

bool asksForMidiMode(int argc, const char* const* argv) {
  const CommandLine line = parseCommandLine(argc, argv);
  return line.request == Request::kRun &&
         (line.mode == Mode::kPorts || line.mode == Mode::kReceive || line.mode == Mode::kSend);
}

int run(int argc, const char* const* argv, Sink& out, Sink& err) {
  return run(argc, argv, stdin, out, err);
}

int run(int argc, const char* const* argv, std::FILE* in, Sink& out, Sink& err) {
  return run(argc, argv, in, out, err, nullptr);
}

int run(int argc, const char* const* argv, std::FILE* in, Sink& out, Sink& err, MidiSystem* midi) {
  out.setHtmlEscape(false);
  CommandLine line = parseCommandLine(argc, argv);
  int status = line.troubleStatus;
  if (line.request == Request::kHelp) {
    out.put(renderUsage(line.programName));
    status = 0;
  } else if (line.request == Request::kVersion) {
    out.printf("TEV %s\n", kVersion);
    status = 0;
  } else if (line.problem) {
    err.put(renderProblemMessage(*line.problem, line.programName, {line.dumpFileName}));
    out.put(renderUsage(line.programName));
  } else {
    try {
      status = runParsed(line, in, out, err, midi);
    } catch (const std::bad_alloc&) {
      out.setHtmlEscape(false);
      err.put(renderProblemMessage(Problem(ProblemKind::kOutOfMemory), line.programName, {""}));
    }
  }
  err.flush();
  out.flush();
  if (const int error = out.writeError()) {
    err.printf("tev: cannot write standard output: %s\n", std::strerror(error));
    err.flush();
    return line.troubleStatus;
  }
  return status;
}

}  // namespace tev
