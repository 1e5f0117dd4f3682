#include "comparison.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion.h"
#include "decode.h"
#include "display_texts.h"
#include "file_io.h"
#include "options.h"
#include "program_diff.h"
#include "program_diff_json.h"
#include "sysex_messages.h"

namespace tev {

namespace {

// Reads, checks and decodes one program dump file; "-" names standard input,
// whose bytes `piped` holds (null when it cannot be read).  Nothing, after
// the messages on `err`, when it cannot be compared.
std::optional<Program> readProgramFile(Sink& err, const std::string& programName,
                                       const std::string& fileName, const std::string& linkFileName,
                                       const std::vector<uint8_t>* piped) {
  const char* tool = programName.c_str();
  std::vector<uint8_t> bytes;
  const bool isRead = isStandardInputName(fileName)
                          ? piped && (bytes = *piped, true)
                          : readFileBytes(fileName, kMaxFileBytes, bytes);
  if (!isRead) {
    err.printf("%s: ERROR: cannot open input file %s.\n", tool, fileName.c_str());
    return std::nullopt;
  }
  std::vector<uint8_t> spelled;  // the bytes of a file saved as hex text
  const std::optional<Bytes> found =
      findProgramDumpOfFileOrText(Bytes(bytes.data(), bytes.size()), spelled);
  if (!found) {
    err.printf("%s: ERROR: %s is not a valid QMX-7400 SYSEX Program Dump file.\n", tool,
               fileName.c_str());
    return std::nullopt;
  }
  const Bytes dump = *found;
  // The link table's problem, as the listing's comment line says it ("# ERROR:
  // ..."), becomes a message of its own.
  LinkTableProblem problem;
  std::optional<AlgorithmLayout> layout = readAlgorithmLayout(dump, linkFileName, piped, problem);
  const std::string problemLine = renderLinkTableProblem(problem, linkFileName);
  std::string_view line = problemLine;
  if (!line.empty()) {
    if (line.substr(0, 2) == "# ") line.remove_prefix(2);
    if (line.back() == '\n') line.remove_suffix(1);
    err.printf("%s: %.*s\n", tool, static_cast<int>(line.size()), line.data());
  }
  if (!layout) {
    const int algorithm = decodeAlgorithmNumber(dump);
    if (algorithm < kUserAlgorithmCount && linkFileName.empty())
      err.printf("%s: ERROR: cannot determine the algorithm structure of %s: it is on user "
                 "algorithm U%d, and no link table is named.\n",
                 tool, fileName.c_str(), algorithm + 1);
    else
      err.printf("%s: ERROR: cannot determine the algorithm structure of %s.\n", tool,
                 fileName.c_str());
    return std::nullopt;
  }
  Program program = decodeProgram(dump, std::move(*layout));
  if (program.doesNotMatchAlgorithm) {
    err.printf("%s: ERROR: the program in %s does not match its algorithm.\n", tool, fileName.c_str());
    return std::nullopt;
  }
  return program;
}

}  // namespace

int runComparison(int argc, const char* const* argv, std::FILE* in, Sink& out, Sink& err) {
  CommandLine line;
  if (!parseCommandLine(argc, argv, out, err, line)) return kComparisonTrouble;
  const std::vector<std::string>& names = line.fileNames;
  if (names.size() < 2) {
    err.printf("%s: ERROR: --diff compares two program dump files; please name both.\n\n",
               line.programName.c_str());
    out.put(renderUsage(line.programName));
    return kComparisonTrouble;
  }
  const std::string linkA = names.size() > 2 ? names[2] : std::string();
  const std::string linkB = names.size() > 3 ? names[3] : linkA;

  // Standard input is read once, for every name "-" among the files.
  std::vector<uint8_t> standardInput;
  const std::vector<uint8_t>* piped = nullptr;
  if (std::any_of(names.begin(), names.begin() + static_cast<long>(std::min<size_t>(names.size(), 4)),
                  isStandardInputName) &&
      readStreamBytes(in, kMaxFileBytes, standardInput))
    piped = &standardInput;

  // Both files are checked, so that one run reports every problem.
  const std::optional<Program> a = readProgramFile(err, line.programName, names[0], linkA, piped);
  const std::optional<Program> b = readProgramFile(err, line.programName, names[1], linkB, piped);
  if (!a || !b) return kComparisonTrouble;

  const ProgramTexts textsA = renderProgramTexts(*a);
  const ProgramTexts textsB = renderProgramTexts(*b);
  const ProgramDiff diff = diffPrograms(*a, textsA, *b, textsB);
  if (hasLongOption(argc, argv, LongOption::kJson))
    writeProgramDiffJson(out, diff, names[0], names[1]);
  else
    writeProgramDiff(out, diff);
  return diff.isEmpty() ? kProgramsSame : kProgramsDiffer;
}

}  // namespace tev
