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
// is kept as a Problem (problem.h): a kind and its facts, never rendered text.  Each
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
#include "problem.h"
#include "program.h"

namespace tev {

// The link table a run names, validated at most once, when the first
// program on a user algorithm needs it.
class RunLinkTable {
 public:
  RunLinkTable() = default;
  // `bytes`: the file as read, or nothing when it could not be read.
  RunLinkTable(std::string fileName, std::optional<std::vector<uint8_t>> bytes)
      : fileName_(std::move(fileName)), bytes_(std::move(bytes)) {}

  const std::string& fileName() const { return fileName_; }
  bool isNamed() const { return !fileName_.empty(); }
  // The table, or nothing with `problem` set to why not.
  const LinkTable* read(ProblemKind& problem);

 private:
  std::string fileName_;
  std::optional<std::vector<uint8_t>> bytes_;
  bool isValidated_ = false;
  std::optional<ProblemKind> problem_;
  LinkTable table_;
};

struct LoadedProgram {
  // Decoded when `texts` is set.  When the layout cannot be determined, only
  // the name fields and the algorithm (layout number 0 when the algorithm
  // number names none) are known.
  Program program;
  std::optional<ProgramTexts> texts;
  std::vector<Problem> problems;  // in the order met
  bool holdsDump = false;             // false: kNotADump
  // Where the dump starts in the input bytes, when they hold it as they
  // stand (not as hex text).
  std::optional<size_t> dumpAt;

  bool isDecoded() const { return texts.has_value(); }
  // Whether the dump's message lacks its closing 0xF7 (cut when asked: only
  // the JSON document tells it).
  bool isTruncatedMessage() const;
  bool hasProblem(ProblemKind kind) const;
};

// The user algorithms (U numbers) of the programs a file holds: of its
// program as a single conversion finds it, or of every program of a bank.
std::vector<int> listUserAlgorithmNumbers(Bytes input, bool isBank);

// Loads the program of `input`, a file's bytes (at most 64,000 of them) or
// a message of a bank, on the run's link table.
LoadedProgram loadProgram(const Bytes& input, RunLinkTable& linkTable);

// What a dump says of itself before its layout is looked up: its name fields
// and its algorithm (layout number 0 for a factory number that names none),
// as a table of contents shows a program; nothing is decoded.
Program loadProgramNames(const Bytes& dump);

// The problem of reading an input file that cannot be opened.
Problem cannotOpenInput(const std::string& fileName);

}  // namespace tev
