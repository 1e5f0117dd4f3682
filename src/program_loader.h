// The one way from input bytes to a program every mode works on.
//
// A file (or standard input, or one message of a bank) is searched for its
// program dump as the listing has always found it: from the file's start, or
// after a leading 10-byte message, else the first program dump message among
// others; a file saved as hex text stands for the bytes it spells.  A program
// on a user algorithm takes its layout from the run's link table, read once
// per run; one on a factory algorithm from the built-in table.  The program
// is then decoded and its display texts rendered.
//
// What keeps a program from being converted, or makes its conversion fail,
// is kept as a LoadProblem: a kind and its facts, never rendered text.  Each
// writer says it in its own form (problem_messages.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "algorithm_layout.h"
#include "link_table.h"
#include "bytes.h"
#include "display_texts.h"
#include "program.h"

namespace tev {

enum class ProblemKind {
  kCannotOpenInput,    // the input file cannot be read (fileName)
  kNotADump,           // it holds no QMX-7400 program dump
  // The program is on a user algorithm and the run names no link table
  // (number: the U number).
  kLinkTableNotNamed,
  kLinkTableCannotOpen,  // fileName: the link table
  kLinkTableNotValid,    // no link table message where one must start
  kLinkTableCutShort,    // its records run to the end without the end mark
  // The layout cannot be determined: after a link table problem, or for an
  // algorithm number that names no algorithm, or a table of more modules
  // than a program holds.
  kStructureUnknown,
  // The program states more parameter words than the modules of the link
  // table hold: the table is most likely another user algorithm's.
  // number: the stated count; secondNumber: the table's; fileName: the table.
  kLinkTableOfAnotherAlgorithm,
  // The dump holds fewer words than its modules need; decoding stopped at
  // `offset`.  The listing ends there.
  kDoesNotMatchAlgorithm,
  // The module blocks run past the end of the dump's bytes (at `offset`);
  // the values there read as 0.
  kDumpCutShort,
};

struct LoadProblem {
  ProblemKind kind{};
  std::string fileName;
  long offset = 0;
  long number = 0;
  long secondNumber = 0;
};

// The link table a run names, read at most once, when the first program on
// a user algorithm needs it.  "-" names standard input, whose bytes the
// caller has read.
class RunLinkTable {
 public:
  RunLinkTable() = default;
  RunLinkTable(std::string fileName, const std::vector<uint8_t>* fromStandardInput)
      : fileName_(std::move(fileName)), fromStandardInput_(fromStandardInput) {}

  const std::string& fileName() const { return fileName_; }
  bool isNamed() const { return !fileName_.empty(); }
  // The table, or nothing with `problem` set.
  const LinkTable* read(LinkTableProblem& problem);

 private:
  std::string fileName_;
  const std::vector<uint8_t>* fromStandardInput_ = nullptr;
  bool isRead_ = false;
  LinkTableProblem problem_ = LinkTableProblem::kNone;
  LinkTable table_;
};

struct LoadedProgram {
  // Decoded when `texts` is set.  When the layout cannot be determined, only
  // the name fields and the algorithm (layout number 0 when the algorithm
  // number names none) are known.
  Program program;
  std::optional<ProgramTexts> texts;
  std::vector<LoadProblem> problems;  // in the order met
  bool holdsDump = false;             // false: kNotADump
  bool isTruncatedMessage = false;    // the dump's message lacks its closing 0xF7
  // Where the dump starts in the input bytes, when they hold it as they
  // stand (not as hex text).
  std::optional<size_t> dumpAt;

  bool isDecoded() const { return texts.has_value(); }
  bool hasProblem(ProblemKind kind) const;
};

// Loads the program of `input`, a file's bytes (at most 64,000 of them) or
// a message of a bank, on the run's link table.
LoadedProgram loadProgram(const Bytes& input, RunLinkTable& linkTable);

// The problem of reading an input file that cannot be opened.
LoadProblem cannotOpenInput(const std::string& fileName);

}  // namespace tev
