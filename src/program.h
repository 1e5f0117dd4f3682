// The decoded program: everything a QMX-7400 program dump says, as data.
//
// Data flows one way: the dump's bytes (and, for a user algorithm, the
// layout read from its link table) are decoded into a Program (decode.h);
// the display texts are rendered from it (display_texts.h); the writers
// (listing, linkage section, comment blocks and the other output formats)
// read the Program and those texts.  Nothing here holds text for output.
//
// Terms of the device:
//   MIDI word      every value in a System Exclusive message is sent as two
//                  bytes of 7 data bits: an 8-bit value as bit 7 in the first
//                  byte and bits 0-6 in the second (dump_layout.h).  A
//                  parameter takes one word, or two for a time or a 16-bit
//                  value.
//   parameter number
//                  the index of a parameter's first word among all the
//                  parameter words of the program, counted from 0 in dump
//                  order; controller entries and slots name parameters by it.
//   controller     an entry of the dump's controller table: a control source
//                  (MIDI controller, channel pressure or one of the device's
//                  own pedals and footswitches) that moves one parameter
//                  between a lower and an upper bound.
//   slot, fk key   the device's three front-panel knobs ("fk[1]" to "fk[3]"
//                  in the listing), each assigned to one parameter number.
//   tied value     a value whose table row depends on another value of the
//                  module (for example the distortion gain on its type).
//   second chip    the KTL-440 expansion card adds a second DSP chip; some
//                  algorithms run their later modules on it.
//   Zarnel edition the device's later software (version 3.00.00) with extra
//                  algorithms and module types; a program that uses them
//                  needs it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "algorithm_layout.h"
#include "bytes.h"
#include "catalog.h"
#include "dump_layout.h"

namespace tev {

// The three name fields at the front of the dump, as the listing shows them:
// at most 20 characters each, non-printing characters replaced by "`", the
// Quick Key separators (0x15) by "/".
struct NameFields {
  std::string programName;
  std::string algorithmName;
  std::string quickKeyNames;
};

// One entry of the controller table (dump_layout.h): source, parameter
// number, upper and lower bound.  The bounds are raw values of the parameter
// they move.
struct ControllerAssignment {
  int source = 0;           // 0..127 MIDI controller, 128 channel pressure,
                            // 140..151 the device's own sources
  int parameterNumber = 0;  // the parameter it moves
  long upperBoundAt = 0;    // byte offsets in the dump
  long lowerBoundAt = 0;
  std::array<unsigned, 2> upperBoundWords{};
  std::array<unsigned, 2> lowerBoundWords{};
};

constexpr int kNoController = -1;

struct Parameter {
  const ParameterDefinition* definition = nullptr;  // from the catalog
  long valueAt = 0;   // byte offset of its first word in the dump
  int number = 0;     // parameter number
  std::array<unsigned, 2> words{};  // raw words (the second only for two-word values)
  // Index in Program::controllers of the first entry that moves it, or kNoController.
  int controller = kNoController;
  bool isPlaceholder() const { return definition->title.empty(); }
};

struct Module {
  const ModuleType* type = nullptr;
  long blockAt = 0;            // byte offset of its block in the dump
  bool onSecondChip = false;
  size_t firstParameter = 0;   // its parameters in Program::parameters
  size_t parameterCount = 0;
};

// Something the decoder met that the listing reports, in the order met.
enum class DiagnosticKind {
  kUnsupportedValueType,     // a catalog item names no known value type
  kTiedValueOutOfRange,      // a tied value or the value selecting its row was clamped
  kBlockSizeMismatch,        // a module's items do not add up to its block size
  kProgramDoesNotMatchAlgorithm,  // fatal: the dump holds fewer words than the modules need
  kDumpCutShort,             // the module blocks run past the end of the dump's bytes
};

struct Diagnostic {
  DiagnosticKind kind{};
  long at = 0;                   // byte offset the message names, or the value's
  size_t parameter = 0;          // index in Program::parameters, where one applies
  // kTiedValueOutOfRange: the selecting value and its clamped value, the
  // value and its clamped value, the tie offset in words.
  // kBlockSizeMismatch: the block's end as counted by its size (in `at`) and
  // by its items (values[0]).
  std::array<long, 5> values{};
};

// A module's parameters, a piece of Program::parameters.
struct ParameterSpan {
  const Parameter* first = nullptr;
  size_t count = 0;
  const Parameter* begin() const { return first; }
  const Parameter* end() const { return first + count; }
  size_t size() const { return count; }
  const Parameter& operator[](size_t i) const { return first[i]; }
};

// How a user algorithm's modules take their signals, decoded once from the
// layout's link records.
struct LinkageInput {
  enum class Source { kLeftInput, kRightInput, kModuleOutput };
  Source source = Source::kLeftInput;
  size_t sourceModule = 0;  // kModuleOutput: index in Program::modules
  int sourceOutput = 0;     // kModuleOutput: output number as the record gives it
};

// A listed module (the algorithm's modules in dump order, then the master
// mix) and its inputs: as many as its type has, those its record lacks
// taken from the left input.
struct LinkageRow {
  size_t module = 0;  // index in Program::modules
  std::vector<LinkageInput> inputs;
  size_t record = 0;  // index in the layout's linkRecords
};

struct Linkage {
  std::vector<LinkageRow> rows;
  // The walk stopped at a record of another module than the next listed one.
  bool stoppedAtMismatch = false;
  int mismatchedModuleByte = 0;
  size_t expectedModule = 0;  // index in Program::modules
};

struct Program {
  std::vector<uint8_t> bytes;  // the dump, from its 0xF0 to the end of the data
  NameFields names;
  AlgorithmLayout layout;
  std::vector<ControllerAssignment> controllers;  // in dump order
  std::array<int, kSlotCount> slots{};  // parameter number on each slot (255: none)
  int parameterWordCount = 0;           // as the dump states it
  std::vector<Module> modules;          // listing order: the master mix last
  std::vector<Parameter> parameters;    // all modules' parameters, in dump order
  bool zarnelEditionNeeded = false;
  bool usesSecondChip = false;          // the KTL-440 card is needed
  std::vector<Diagnostic> diagnostics;  // in the order met
  bool doesNotMatchAlgorithm = false;   // decoding stopped early (fatal)
  // The module blocks end past the bytes of the dump: the values there were
  // read as 0.  (A missing closing 0xF7 alone does not count.)
  bool isCutShort = false;
  Linkage linkage;  // of a user algorithm; empty for a factory one

  Bytes dump() const { return Bytes(bytes.data(), bytes.size()); }
  ParameterSpan parametersOf(const Module& m) const {
    return {parameters.data() + m.firstParameter, m.parameterCount};
  }
  // The controller entry that moves the parameter, or null.
  const ControllerAssignment* controllerOf(const Parameter& p) const {
    return p.controller == kNoController ? nullptr : &controllers[static_cast<size_t>(p.controller)];
  }
  // Whether slot key `key` (1..3) is assigned to the parameter.
  bool isOnSlot(const Parameter& p, int key) const {
    return slots[static_cast<size_t>(key - 1)] == p.number;
  }
};

}  // namespace tev
