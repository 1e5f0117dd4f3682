// The module catalog: every module type of the QMX-7400.
//
// A program dump carries only parameter values; which modules they belong to
// comes from the algorithm, and everything about a module type comes from
// this table: names, number, size of its block in MIDI words, routing inputs
// and outputs, the Zarnel-edition flag and its parameter definitions.
//
// Parameter definitions ("Params") are items separated by "|", one per
// parameter in dump order; each item is "title,type,MIDIval,tiedInfo,wordSize".
// The placeholder ",,0,0,1" is one word that belongs to no shown parameter.
#pragma once

#include <cstdint>
#include <string_view>

#include "chain.h"

namespace tev {

struct qmx_module {
  const char* ModuleName;  // short name as listed: "Comp", "2TDly1"
  const char* longName;    // descriptive name: "Compressor"
  int16_t ModuleNumber;    // -1..-7 analog section, 6..121 DSP modules
  int16_t MIDIwords;       // words of its block; the sum of its items' wordSize
  int16_t inputs;          // routing inputs, -1 for none
  int16_t outputs;         // routing outputs, -1 for none
  int16_t ZarnelOnly;      // 1 when only the Zarnel edition has it
  const char* Params;      // parameter definitions
};

constexpr int kCatalogRows = 115;
extern const qmx_module mod_array[kCatalogRows];

// Lookups scan mod_array from row 0 and take the first match; names compare
// exactly.  Out-parameters may be null.  Return the row index, or -1 with
// nothing written.
int getModuleDataByModuleNumber(int ModuleNumber, const char** ModuleName, const char** longName,
                                int* MIDIwords, int* zarnelOnly);
int getModuleParameterDataByModuleNu(int ModuleNumber, const char** parameterData);

// A row's parameter definitions, parsed and with their value types resolved
// when the program is built: `count` records in dump order.
struct ParamDefinitions {
  const ParamInfo* info = nullptr;
  int count = 0;
};
// The parsed form of what getModuleParameterDataByModuleNu gives; the row
// index, or -1 with nothing written.
int getModuleParamInfoByModuleNu(int ModuleNumber, ParamDefinitions* definitions);

// The short name, or "FUBAR" when no row has the number.
const char* getModuleName(int ModuleNumber);
// The number of the first row with this short name, or 0.
int getModuleNumberByName(std::string_view name);
// The first such row's inputs and outputs; unchanged when no row matches.
void getModuleInsOuts(std::string_view name, int* ins, int* outs);

// The row with this number, or null.
const qmx_module* findModuleByNumber(int ModuleNumber);

}  // namespace tev
