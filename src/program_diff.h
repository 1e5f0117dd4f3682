// Two decoded programs compared: what an owner changed between two versions
// of a program, in the listing's order and in the listing's own texts.
//
// Modules are matched by their position in the algorithm and their catalog
// number, so a program on another algorithm shows the modules that differ
// as removed and added, not as a pile of changed parameters.  Parameters of
// matched modules are compared by raw value, controller assignment (source
// and raw bounds) and slots, and by their texts, so that a tied value whose
// row moved with another value shows too.  Placeholder words, which the
// listing never shows, are not compared.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "display_texts.h"
#include "linkage.h"
#include "program.h"
#include "sink.h"

namespace tev {

// An index that one of the two programs lacks.
constexpr size_t kAbsent = static_cast<size_t>(-1);

enum class NameField { kProgramName, kAlgorithm, kQuickKeyNames };

struct NameDifference {
  NameField field{};
  std::string a, b;  // as the listing shows them
};

// A parameter both programs have, and what about it differs.
struct ParameterDifference {
  size_t a = 0, b = 0;             // index in Program::parameters
  bool valueDiffers = false;       // its raw words or its value text
  bool controllerDiffers = false;  // the source, the bounds, or only one has one
  bool slotsDiffer = false;        // the slot keys on it
};

// A module only one program has (the other index is kAbsent), or one both
// have with the parameters that differ.
struct ModuleDifference {
  size_t a = kAbsent, b = kAbsent;  // index in Program::modules
  std::vector<ParameterDifference> parameters;
};

// A linkage row only one program has, or one both have whose inputs differ.
struct RoutingDifference {
  size_t a = kAbsent, b = kAbsent;  // index in Linkage::rows
};

// The difference of program A and program B.  It refers to both programs
// and their texts, which must outlive it.
struct ProgramDiff {
  const Program* programA = nullptr;
  const Program* programB = nullptr;
  const ProgramTexts* textsA = nullptr;
  const ProgramTexts* textsB = nullptr;
  std::vector<NameDifference> names;      // program name, algorithm, Quick Keys
  std::vector<ModuleDifference> modules;  // in listing order
  // Both programs are on user algorithms: their input linkage is compared.
  bool comparesRouting = false;
  Linkage linkageA, linkageB;
  std::vector<RoutingDifference> routing;  // in listing order

  bool isEmpty() const { return names.empty() && modules.empty() && routing.empty(); }
};

ProgramDiff diffPrograms(const Program& a, const ProgramTexts& textsA, const Program& b,
                         const ProgramTexts& textsB);

// Each module's position in its algorithm (index in layout.moduleNumbers),
// parallel to Program::modules; modules are matched by it.
std::vector<size_t> findAlgorithmPositions(const Program& program);

}  // namespace tev
