/*
 * Finds the program dump in input bytes, works out the layout of its algorithm and decodes it,
 * keeping problems in the order met. An algorithm number of 64 or more maps to a built-in factory
 * layout. A lower one needs the run's link table, which RunLinkTable validates on its first read
 * and then keeps along with the result. When no layout is found, only the name fields are read.
 * Otherwise the program is decoded and its texts rendered, and having texts is what marks it
 * decoded.
 */
#include "link_table.h"
#include "factory_layouts.h"
#include "program_loader.h"

#include <algorithm>

#include "catalog.h"
#include "decode.h"
#include "bank_reader.h"
#include "file_access.h"
#include "name_fields.h"
#include "sysex_messages.h"

namespace tev {

namespace {

// Algorithm numbers from this one on are the factory algorithms F1 to F36.
constexpr int kFirstFactoryAlgorithm = 64;

// The layout of the dump's algorithm, or nothing after the problems that
// keep it from being known.
std::optional<AlgorithmLayout> findLayout(const Bytes& dump, RunLinkTable& linkTable,
                                          std::vector<Problem>& problems) {
  const int number = decodeAlgorithmNumber(dump);
  std::optional<AlgorithmLayout> layout;
  if (number >= kFirstFactoryAlgorithm) {
    // Example: algorithm number 64 gives factory layout 1, and 99 gives 36.
    layout = factoryAlgorithmLayout(number - kFirstFactoryAlgorithm + 1);
  } else if (!linkTable.isNamed()) {
    // User numbers are stored from 0, so the problem carries the U number: a stored 4 is reported
    // as 5.
    problems.emplace_back(ProblemKind::kLinkTableNotNamed, std::string(), number + 1);
  } else {
    ProblemKind problem{};
    if (const LinkTable* table = linkTable.read(problem))
      layout = userAlgorithmLayout(number + 1, *table);
    else
      problems.emplace_back(problem, linkTable.fileName());
  }
  if (!layout) {
    // The structure-unknown problem is flagged as part of a link-table problem when one precedes
    // it, so that a writer can present the two together.
    const bool afterLinkTable = !problems.empty();
    problems.emplace_back(ProblemKind::kStructureUnknown, linkTable.fileName());
    problems.back().isPartOfPrevious = afterLinkTable;
  }
  return layout;
}

// The parameter words the layout's modules hold.
long countLayoutWords(const AlgorithmLayout& layout) {
  long words = 0;
  for (int n : layout.moduleNumbers)
    if (const ModuleType* t = findModuleType(n)) words += t->wordCount;
  return words;
}

}  // namespace

const LinkTable* RunLinkTable::read(ProblemKind& problem) {
  // Validation runs only on the first call; later calls return the kept table or the same problem
  // without reading the bytes again. Bytes that could not be read count as a table that cannot be
  // opened.
  if (!isValidated_) {
    isValidated_ = true;
    problem_ = bytes_ ? validateLinkTable(*bytes_, table_) : ProblemKind::kLinkTableCannotOpen;
  }
  if (problem_) problem = *problem_;
  return problem_ ? nullptr : &table_;
}

std::vector<int> listUserAlgorithmNumbers(Bytes input, bool isBank) {
  std::vector<int> numbers;
  // Each user algorithm is noted once, as its U number, in the order first met; factory programs
  // are skipped.
  auto note = [&numbers](const Bytes& dump) {
    const int number = decodeAlgorithmNumber(dump);
    if (number < kFirstFactoryAlgorithm &&
        std::find(numbers.begin(), numbers.end(), number + 1) == numbers.end())
      numbers.push_back(number + 1);
  };
  if (isBank) {
    Bank bank;
    readBank(input, bank);
    // A bank that holds program dumps lists every program it holds; otherwise the bank's bytes are
    // searched as a single file would be.
    if (holdsProgramDump(bank)) {
      BankProgramReader programs(bank);
      for (BankProgram p; programs.next(p);) note(programBytes(bank, p));
      return numbers;
    }
    input = bank.bytes;
  }
  std::vector<uint8_t> spelled;
  const Bytes single(input.data(), std::min(input.size(), kMaxFileBytes));
  if (const std::optional<Bytes> dump = findProgramDumpOfFileOrText(single, spelled)) note(*dump);
  return numbers;
}

bool LoadedProgram::hasProblem(ProblemKind kind) const {
  return std::any_of(problems.begin(), problems.end(),
                     [kind](const Problem& p) { return p.kind == kind; });
}

Program loadProgramNames(const Bytes& dump) {
  Program program;
  decodeNameFields(dump, program.names);
  const int number = decodeAlgorithmNumber(dump);
  program.layout.isUser = number < kFirstFactoryAlgorithm;
  const int factoryNumber = number - kFirstFactoryAlgorithm + 1;
  // A factory number past the last algorithm names none.
  program.layout.number = program.layout.isUser                            ? number + 1
                          : factoryNumber <= kFactoryAlgorithmCount ? factoryNumber
                                                                           : 0;
  return program;
}

bool LoadedProgram::isTruncatedMessage() const {
  return holdsDump && isMessageTruncated(program.dump());
}

Problem cannotOpenInput(const std::string& fileName) {
  return Problem(ProblemKind::kCannotOpenInput, fileName);
}

LoadedProgram loadProgram(const Bytes& input, RunLinkTable& linkTable) {
  LoadedProgram loaded;
  std::vector<uint8_t> spelled;  // the bytes of a file saved as hex text
  const std::optional<Bytes> found = findProgramDumpOfFileOrText(input, spelled);
  if (!found) {
    loaded.problems.emplace_back(ProblemKind::kNotADump);
    return loaded;
  }
  const Bytes dump = *found;
  loaded.holdsDump = true;
  // dumpAt stays empty for hex text, because the dump then lies in `spelled` and has no offset in
  // `input`.
  if (spelled.empty()) loaded.dumpAt = static_cast<size_t>(dump.data() - input.data());

  std::optional<AlgorithmLayout> layout = findLayout(dump, linkTable, loaded.problems);
  Program& program = loaded.program;
  if (!layout) {
    program = loadProgramNames(dump);
    program.bytes.assign(dump.data(), dump.data() + dump.size());
    return loaded;
  }

  // Counted before decodeProgram takes the layout by move.
  const long layoutWords = layout->isUser ? countLayoutWords(*layout) : 0;
  program = decodeProgram(dump, std::move(*layout));
  // A mismatch returns without texts, so the program counts as not decoded.
  if (program.doesNotMatchAlgorithm) {
    loaded.problems.emplace_back(ProblemKind::kDoesNotMatchAlgorithm);
    loaded.problems.back().offset = program.diagnostics.back().at;
    return loaded;
  }
  // More parameter words than the link table's modules hold means the table describes another
  // algorithm; the program is still decoded, with the problem kept.
  if (program.layout.isUser && program.parameterWordCount > layoutWords)
    loaded.problems.emplace_back(ProblemKind::kLinkTableOfAnotherAlgorithm, linkTable.fileName(),
                                 program.parameterWordCount, layoutWords);
  if (program.isCutShort) {
    loaded.problems.emplace_back(ProblemKind::kDumpCutShort);
    loaded.problems.back().offset = program.diagnostics.back().at;
  }
  // A program cut short still gets texts, so it is listed but carries its problem.
  loaded.texts.emplace(renderProgramTexts(program));
  return loaded;
}

}  // namespace tev
