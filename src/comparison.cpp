/*
 * Compares two program dump files: each is loaded with its link table and its problems written to
 * `err`, then the two decoded programs are diffed and the difference written as text or JSON, with
 * an exit status that follows diff's convention.
 */
#include "comparison.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "problem_messages.h"
#include "program_diff.h"
#include "program_diff_json.h"
#include "program_diff_text.h"
#include "program_loader.h"

namespace tev {

namespace {

// Loads one program dump file as read.  Its problems go to `err`; nothing
// when it cannot be compared.
std::optional<LoadedProgram> loadProgramFile(Sink& err, const std::string& tool,
                                             const InputFile& file, RunLinkTable& linkTable) {
  // An unread file is reported here, since the loader only ever sees bytes.
  if (!file.isRead) {
    err.put(renderProblemMessage(cannotOpenInput(file.name), tool, {file.name}));
    return std::nullopt;
  }
  LoadedProgram loaded = loadProgram(Bytes(file.bytes.data(), file.bytes.size()), linkTable);
  writeProblemMessages(err, loaded, tool, {file.name});
  if (!loaded.isDecoded()) return std::nullopt;
  return loaded;
}


}  // namespace

int runComparison(const CommandLine& line, const RunInputs& inputs, Sink& out, Sink& err) {
  RunLinkTable linkA = runLinkTableOf(inputs.file(2));
  RunLinkTable linkB = runLinkTableOf(inputs.file(3));
  // With only three files, the one link table serves B as well as A.
  RunLinkTable& linkOfB = inputs.files.size() > 3 ? linkB : linkA;

  // Both files are checked, so that one run reports every problem.
  const std::optional<LoadedProgram> a =
      loadProgramFile(err, line.programName, inputs.files[0], linkA);
  const std::optional<LoadedProgram> b =
      loadProgramFile(err, line.programName, inputs.files[1], linkOfB);
  if (!a || !b) return kComparisonTrouble;

  const ProgramDiff diff = diffPrograms(a->program, *a->texts, b->program, *b->texts);
  if (line.options.json)
    writeProgramDiffJson(out, diff, inputs.files[0].name, inputs.files[1].name);
  else
    writeProgramDiff(out, diff);
  // Problems such as a dump cut short outrank the result even after the difference is written, so
  // the status is 2 even for matching programs.
  if (!a->problems.empty() || !b->problems.empty()) return kComparisonTrouble;
  return diff.isEmpty() ? kProgramsSame : kProgramsDiffer;
}

}  // namespace tev
