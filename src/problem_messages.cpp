#include "problem_messages.h"

#include <cstdarg>
#include <cstdio>

#include "display_texts.h"
#include "listing_format.h"

namespace tev {

namespace {

// printf into a string of any length: file names have none.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  va_list again;
  va_copy(again, ap);
  const int n = std::vsnprintf(nullptr, 0, format, ap);
  va_end(ap);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

std::string withFileName(const char* format, const std::string& fileName) {
  std::string line = format;
  line.replace(line.find("%s"), 2, fileName);
  return line;
}

bool isLinkTableProblem(ProblemKind kind) {
  return kind == ProblemKind::kLinkTableNotNamed || kind == ProblemKind::kLinkTableCannotOpen ||
         kind == ProblemKind::kLinkTableNotValid || kind == ProblemKind::kLinkTableCutShort;
}

}  // namespace

std::string renderProblemSubject(const ProblemSubject& subject) {
  if (subject.position == 0) return subject.fileName;
  std::string text = "program " + std::to_string(subject.position);
  if (!subject.programName.empty()) text += " (" + subject.programName + ")";
  return text + " of " + subject.fileName;
}

std::string renderProblemLine(const LoadProblem& problem) {
  switch (problem.kind) {
    case ProblemKind::kNotADump: return kNotADumpLine;
    case ProblemKind::kLinkTableCannotOpen:
      return withFileName("# ERROR: Cannot open algorithm link table file [%s]\n", problem.fileName);
    case ProblemKind::kLinkTableNotValid:
      return withFileName("# ERROR: Cannot validate midi buffer data in file [%s]\n",
                          problem.fileName);
    case ProblemKind::kLinkTableCutShort:
      return withFileName("# ERROR: Algorithm link table file [%s] is cut short\n", problem.fileName);
    case ProblemKind::kStructureUnknown: return kStructureErrorLine;
    case ProblemKind::kCannotOpenInput:
    case ProblemKind::kLinkTableNotNamed:
    case ProblemKind::kLinkTableOfAnotherAlgorithm:
    case ProblemKind::kDoesNotMatchAlgorithm:
    case ProblemKind::kDumpCutShort: break;
  }
  return std::string();
}

bool isSaidOnlyOnStandardError(const LoadProblem& problem) {
  return problem.kind == ProblemKind::kCannotOpenInput ||
         problem.kind == ProblemKind::kLinkTableNotNamed ||
         problem.kind == ProblemKind::kLinkTableOfAnotherAlgorithm;
}

std::string renderProblemMessage(const LoadProblem& problem, const std::string& tool,
                                 const ProblemSubject& subject) {
  const std::string who = renderProblemSubject(subject);
  const char* t = tool.c_str();
  const char* w = who.c_str();
  const char* link = problem.fileName.c_str();
  std::string line;
  switch (problem.kind) {
    case ProblemKind::kCannotOpenInput:
      line = formatted("%s: ERROR: cannot open input file %s.\n", t, w);
      break;
    case ProblemKind::kNotADump:
      line = formatted("%s: ERROR: %s is not a valid QMX-7400 SYSEX Program Dump file.\n",
                    t, w);
      break;
    case ProblemKind::kLinkTableNotNamed:
      line = formatted(
                    "%s: ERROR: %s is on user algorithm U%ld, and no algorithm link table file is "
                    "named.\n",
                    t, w, problem.number);
      break;
    case ProblemKind::kLinkTableCannotOpen:
      line = formatted(
                    "%s: ERROR: cannot determine the algorithm structure of %s: cannot open "
                    "algorithm link table file [%s].\n",
                    t, w, link);
      break;
    case ProblemKind::kLinkTableNotValid:
      line = formatted(
                    "%s: ERROR: cannot determine the algorithm structure of %s: [%s] is not a "
                    "valid algorithm link table file.\n",
                    t, w, link);
      break;
    case ProblemKind::kLinkTableCutShort:
      line = formatted(
                    "%s: ERROR: cannot determine the algorithm structure of %s: algorithm link "
                    "table file [%s] is cut short.\n",
                    t, w, link);
      break;
    case ProblemKind::kStructureUnknown:
      line = formatted("%s: ERROR: cannot determine the algorithm structure of %s.\n",
                    t, w);
      break;
    case ProblemKind::kLinkTableOfAnotherAlgorithm: {
      // A file of one program is named by the link table alone; a bank's
      // program needs its place first.
      const std::string place = subject.position == 0 ? std::string() : who + ": ";
      line = formatted(
                    "%s: ERROR: %sthe program declares %ld parameter words, but the modules of "
                    "algorithm link table file [%s] hold %ld; the table may belong to another "
                    "user algorithm.\n",
                    t, place.c_str(), problem.number, link, problem.secondNumber);
      break;
    }
    case ProblemKind::kDoesNotMatchAlgorithm:
      line = formatted("%s: ERROR: the program in %s does not match its algorithm.\n",
                    t, w);
      break;
    case ProblemKind::kDumpCutShort:
      line = formatted(
                    "%s: ERROR: the program dump in %s is cut short; its values past the end are "
                    "read as 0.\n",
                    t, w);
      break;
  }
  return line;
}

void writeProblemMessages(Sink& err, const LoadedProgram& loaded, const std::string& tool,
                          const ProblemSubject& subject, bool firstOnly) {
  for (size_t i = 0; i < loaded.problems.size(); ++i) {
    const LoadProblem& p = loaded.problems[i];
    if (p.kind == ProblemKind::kStructureUnknown && i > 0 &&
        isLinkTableProblem(loaded.problems[i - 1].kind))
      continue;
    err.put(renderProblemMessage(p, tool, subject));
    if (firstOnly) return;
  }
}

}  // namespace tev

namespace tev {

void writeProblemReport(Sink& err, const LoadedProgram& loaded, const std::string& tool,
                        const ProblemSubject& subject) {
  const Program& program = loaded.program;
  for (const LoadProblem& p : loaded.problems) {
    if (isSaidOnlyOnStandardError(p)) {
      err.put(renderProblemMessage(p, tool, subject));
    } else if (p.kind == ProblemKind::kDoesNotMatchAlgorithm) {
      for (const Diagnostic& d : program.diagnostics) err.put(renderDiagnostic(program, d));
    } else if (p.kind == ProblemKind::kDumpCutShort) {
      err.put(renderDiagnostic(program, program.diagnostics.back()));
    } else {
      err.put(renderProblemLine(p));
    }
  }
}

}  // namespace tev
