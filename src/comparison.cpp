#include "comparison.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "file_io.h"
#include "problem_messages.h"
#include "program_diff.h"
#include "program_diff_json.h"
#include "program_diff_text.h"
#include "program_loader.h"

namespace tev {

namespace {

// Reads and loads one program dump file; "-" names standard input, whose
// bytes `piped` holds (null when it cannot be read).  Its problems go to
// `err`; nothing when it cannot be compared.
std::optional<LoadedProgram> loadProgramFile(Sink& err, const std::string& tool,
                                             const std::string& fileName, RunLinkTable& linkTable,
                                             const std::vector<uint8_t>* piped) {
  std::vector<uint8_t> bytes;
  const bool isRead = isStandardInputName(fileName)
                          ? piped && (bytes = *piped, true)
                          : readFileBytes(fileName, kMaxFileBytes, bytes);
  if (!isRead) {
    err.put(renderProblemMessage(cannotOpenInput(fileName), tool, {fileName}));
    return std::nullopt;
  }
  LoadedProgram loaded = loadProgram(Bytes(bytes.data(), bytes.size()), linkTable);
  writeProblemMessages(err, loaded, tool, {fileName});
  if (!loaded.isDecoded()) return std::nullopt;
  return loaded;
}

}  // namespace

int runComparison(const CommandLine& line, std::FILE* in, Sink& out, Sink& err) {
  const std::vector<std::string>& names = line.fileNames;
  if (names.size() < 2) {
    err.printf("%s: ERROR: --diff compares two program dump files; please name both.\n\n",
               line.programName.c_str());
    out.put(renderUsage(line.programName));
    return kComparisonTrouble;
  }

  // Standard input is read once, for every name "-" among the files.
  std::vector<uint8_t> standardInput;
  const std::vector<uint8_t>* piped = nullptr;
  const size_t named = std::min<size_t>(names.size(), 4);
  if (std::any_of(names.begin(), names.begin() + static_cast<long>(named), isStandardInputName) &&
      readStreamBytes(in, kMaxFileBytes, standardInput))
    piped = &standardInput;

  RunLinkTable linkA(names.size() > 2 ? names[2] : std::string(), piped);
  RunLinkTable linkB(names.size() > 3 ? names[3] : std::string(), piped);
  RunLinkTable& linkOfB = names.size() > 3 ? linkB : linkA;

  // Both files are checked, so that one run reports every problem.
  const std::optional<LoadedProgram> a = loadProgramFile(err, line.programName, names[0], linkA, piped);
  const std::optional<LoadedProgram> b =
      loadProgramFile(err, line.programName, names[1], linkOfB, piped);
  if (!a || !b) return kComparisonTrouble;

  const ProgramDiff diff = diffPrograms(a->program, *a->texts, b->program, *b->texts);
  if (line.options.json)
    writeProgramDiffJson(out, diff, names[0], names[1]);
  else
    writeProgramDiff(out, diff);
  if (!a->problems.empty() || !b->problems.empty()) return kComparisonTrouble;
  return diff.isEmpty() ? kProgramsSame : kProgramsDiffer;
}

}  // namespace tev
