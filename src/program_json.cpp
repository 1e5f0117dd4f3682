/*
 * Turns a loaded program into its JSON entry. A decoded program goes to the writer with its
 * rendered texts, and one that is not decoded goes with the messages the listing would print
 * instead. A file without a dump gets no entry. It also writes the algorithm text file of a
 * decoded program on a user algorithm.
 */
#include "program_json.h"

#include "linkage.h"
#include "problem_messages.h"

namespace tev {

std::vector<ProgramMessage> renderProgramMessages(const LoadedProgram& loaded) {
  std::vector<ProgramMessage> messages;
  const Program& program = loaded.program;
  // A program that does not match its algorithm is described by the decoder's own diagnostics, not
  // by the load problems.
  if (program.doesNotMatchAlgorithm) {
    for (const Diagnostic& d : program.diagnostics)
      messages.push_back({renderMessageKind(d.kind), renderDiagnosticMessage(program, d)});
    return messages;
  }
  for (const Problem& p : loaded.problems) {
    std::string message = renderProblemListingMessage(p);
    // A problem whose listing message is empty is left out of the entry.
    if (!message.empty()) messages.push_back({nameOfProblemKind(p.kind), std::move(message)});
  }
  return messages;
}

void writeProgramEntry(JsonDocumentWriter& writer, const ProgramPlace& place,
                       const LoadedProgram& loaded) {
  if (!loaded.holdsDump) return;
  if (loaded.isDecoded())
    writer.writeProgram(place, loaded.program, *loaded.texts);
  else
    writer.writeUnconvertedProgram(place, loaded.program, renderProgramMessages(loaded));
}

std::optional<Problem> saveAlgorithmTextFileOf(const LoadedProgram& loaded, FileTarget& files) {
  const Program& program = loaded.program;
  if (!loaded.isDecoded() || !program.layout.isUser) return std::nullopt;
  return saveAlgorithmTextFile(program, *loaded.texts, files);
}

}  // namespace tev
