// The module catalog: every module type of the QMX-7400.
//
// A program dump carries only parameter values; which modules they belong to
// comes from the algorithm, and everything about a module type comes from
// this table: names, number, size of its block in MIDI words, routing inputs
// and outputs, the Zarnel-edition flag and its parameter definitions (see
// parameter_definition.h for the item format).
#pragma once

#include <cstdint>

#include "parameter_definition.h"

namespace tev {

struct ModuleType {
  const char* shortName;       // as listed: "Comp", "2TDly1"
  const char* longName;        // descriptive name: "Compressor"
  int16_t number;              // -1..-7 analog section, 6..121 DSP modules
  int16_t wordCount;           // MIDI words of its block; the sum of its items' words
  int16_t inputs;              // routing inputs, -1 for none
  int16_t outputs;             // routing outputs, -1 for none
  bool zarnelEditionOnly;      // only the device's Zarnel edition has it
  const char* parameterItems;  // "title,type,reference,tie,words|..."
};

// A module type's parameter definitions in dump order, parsed when the
// program is built.
struct ParameterDefinitions {
  const ParameterDefinition* first = nullptr;
  int count = 0;
  const ParameterDefinition* begin() const { return first; }
  const ParameterDefinition* end() const { return first + count; }
};

// The analog section's master mix, which the listing always shows last.
constexpr int kMasterMixNumber = -7;

// The type with this number, or null.  Numbers are unique in the catalog;
// short names are not (the analog and the DSP noise gate are both "NGt").
const ModuleType* findModuleType(int number);
ParameterDefinitions parameterDefinitionsOf(const ModuleType& type);

// Every row, in the device's catalog order (the analog section first).
constexpr int kModuleTypeCount = 115;
extern const ModuleType kModuleTypes[kModuleTypeCount];

}  // namespace tev
