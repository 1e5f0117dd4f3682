#include "run.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "file_io.h"
#include "input_files.h"
#include "library_access.h"
#include "midi_modes.h"
#include "options.h"
#include "problem_messages.h"
#include "run_modes.h"
#include "version.h"

namespace tev {

namespace {

// The files a run reads by the names the command line gives.
std::vector<std::string> namedInputs(const CommandLine& line) {
  std::vector<std::string> names = line.fileNames;
  for (const EditSource& edit : line.edits)
    if (edit.isFile) names.push_back(edit.text);
  if (!line.baseFileName.empty()) names.push_back(line.baseFileName);
  return names;
}

// Whether the run names a library program ("lib:N") for a file.
bool namesLibraryProgram(const CommandLine& line) {
  for (const std::string& name : namedInputs(line))
    if (isLibraryProgramName(name)) return true;
  return false;
}

int runParsed(CommandLine& line, std::FILE* in, Sink& out, Sink& err, MidiSystem* midi,
              LibraryAccess* library) {
  const bool isLibraryMode = line.mode == Mode::kImport || line.mode == Mode::kFind;
  if ((isLibraryMode || namesLibraryProgram(line)) && !library) {
    err.put(renderProblemMessage(Problem(ProblemKind::kLibraryMissing), line.programName, {""}));
    return line.troubleStatus;
  }
  if (isLibraryMode) return library->runLibraryMode(line, out, err);
  // Standard output onto an input file would overwrite it while it is read
  // (or leave its old tail behind): the run stops before reading anything.
  // The MIDI modes write no file's content to standard output.
  const bool isMidiMode =
      line.mode == Mode::kPorts || line.mode == Mode::kReceive || line.mode == Mode::kSend;
  if (!isMidiMode)
    if (const std::optional<InputAsOutput> same = findInputThatIsOutput(out.stream(), in, namedInputs(line))) {
      err.put(renderProblemMessage(Problem(ProblemKind::kOutputIsInput, same->name, same->isEmpty ? 1 : 0),
                                   line.programName, {line.dumpFileName}));
      return line.troubleStatus;
    }
  DiskFileSource disk(in);
  std::unique_ptr<FileSource> fromLibrary;
  if (namesLibraryProgram(line)) {
    fromLibrary = library->openProgramSource(line, disk, err);
    if (!fromLibrary) return line.troubleStatus;
  }
  FileSource& source = fromLibrary ? *fromLibrary : disk;
  const RunInputs inputs = gatherRunInputs(line, source);
  DiskFileTarget files({line.dumpFileName, line.linkFileName});
  return runMode(line, inputs, files, out, err, midi);
}

// --diff keeps diff's statuses: trouble is 2.
bool hasDiffOption(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (!argv[i] || std::strcmp(argv[i], "--") == 0) return false;
    if (std::strcmp(argv[i], "--diff") == 0) return true;
  }
  return false;
}

int runCommandLine(int argc, const char* const* argv, std::FILE* in, Sink& out, Sink& err, MidiSystem* midi,
                   LibraryAccess* library);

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
  return run(argc, argv, in, out, err, midi, nullptr);
}

int run(int argc, const char* const* argv, std::FILE* in, Sink& out, Sink& err, MidiSystem* midi,
        LibraryAccess* library) {
  // Said when memory runs out, which leaves no room to word it then.
  const std::string tool = argc > 0 && argv[0] ? argv[0] : "tev";
  const std::string outOfMemory = renderProblemMessage(Problem(ProblemKind::kOutOfMemory), tool, {""});
  out.setHtmlEscape(false);
  try {
    return runCommandLine(argc, argv, in, out, err, midi, library);
  } catch (const std::bad_alloc&) {
    // What the run held is freed by now; what it had made is dropped.
    out.clear();
    err.clear();
    out.setHtmlEscape(false);
    out.flush();
    err.put(outOfMemory);
    err.flush();
    return hasDiffOption(argc, argv) ? 2 : 1;
  }
}

namespace {

int runCommandLine(int argc, const char* const* argv, std::FILE* in, Sink& out, Sink& err, MidiSystem* midi,
                   LibraryAccess* library) {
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
    // Binary goes to standard output there, and a device's progress scrolls
    // past: the reason stays the last line, with a pointer to the usage.
    if (line.namesBinaryOrMidiMode)
      err.put(renderUsagePointer(line.programName));
    else
      out.put(renderUsage(line.programName));
  } else {
    status = runParsed(line, in, out, err, midi, library);
  }
  err.flush();
  out.flush();
  if (const int error = out.writeError()) {
    // A reader that closes the pipe early (tev --list bank.syx | head) has
    // what it wanted of a text; of a dump, what it did not read is lost.
    if (error == EPIPE && !line.namesBinaryOrMidiMode) return status;
    err.printf("tev: cannot write standard output: %s\n", std::strerror(error));
    err.flush();
    return line.troubleStatus;
  }
  return status;
}

}  // namespace

}  // namespace tev
