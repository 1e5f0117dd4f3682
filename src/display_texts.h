// The display texts of a decoded program: every text the listing and the
// other writers show, rendered once from the model.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "program.h"
#include "text_store.h"

namespace tev {

struct ParameterTexts {
  // As listed: the value, " cc:SOURCE[lower,upper]" when a controller moves
  // it, and " fk[k]" for each slot on it.
  std::string_view listed;
  std::string_view value;  // the value alone; empty for a placeholder
  std::string_view lowerBound;  // its controller's bounds in its units, when it has one
  std::string_view upperBound;
};

struct ProgramTexts {
  // Per module, in listing order: a chip marker on a two-chip program (" i"
  // on the first module, "ii" on the first on the second chip, "  " else),
  // the short name, and a letter A, B, ... when several modules share it.
  std::vector<std::string> moduleNames;
  // The size of the chip marker in front of every module name: 2 on a
  // two-chip program, else 0.
  size_t chipMarkerSize = 0;
  std::vector<ParameterTexts> parameters;  // parallel to Program::parameters
  TextStore store;                         // holds the parameter texts

  // Module `k`'s name without its chip marker: "Dly2", "HPFA".
  std::string_view unmarkedModuleName(size_t k) const {
    const std::string_view name = moduleNames[k];
    return name.substr(chipMarkerSize < name.size() ? chipMarkerSize : name.size());
  }
};

ProgramTexts renderProgramTexts(const Program& program);

// "F2", or "U5 (name)" with the algorithm name field.
std::string renderAlgorithmName(const Program& program);
// "2.00.00", or "3.00.00" for a program that needs the Zarnel edition.
std::string renderSoftwareVersion(const Program& program);

// Whether parameter `p`, the `i`-th of its module, switches the module off:
// it is the first and holds the raw value its type shows as "Bypass" or "Off"
// (ValueType::offValue).  The module then shows nothing after it.
bool switchesModuleOff(const Parameter& p, size_t i);

// Whether the verbose listing shows parameter `i` of module `m`: one with a
// title, not after a first parameter that switches the module off, and with
// a text, unless it is the one parameter the module shows (which stands
// between the parentheses, empty or not).  A tied value may have an empty
// text: the second distortion gain of a type that has none.
bool isParameterListed(const Program& program, const ProgramTexts& texts, const Module& m,
                       size_t i);

}  // namespace tev
