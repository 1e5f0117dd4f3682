// One parameter definition of the module catalog, parsed.
//
// The catalog writes a module's parameters as items separated by "|", one per
// parameter in dump order; each item is "title,type,reference,tie,words":
//   title      the name the device shows; empty for a placeholder word that
//              belongs to no shown parameter (the listing leaves it out)
//   type       the value-type name that selects the rendering rule
//   reference  a reference value from the device's documentation; unused
//   tie        for a tied value: how many words from this value lies the
//              value that selects its table row (negative: earlier)
//   words      MIDI words the value takes in the dump (1 or 2)
#pragma once

#include <string_view>

#include "text_trim.h"

namespace tev {

struct ValueType;

struct ParameterDefinition {
  std::string_view title;     // points into the catalog's constant text
  std::string_view typeName;  // points into the catalog's constant text
  int referenceValue = 0;
  int tieOffsetWords = 0;
  int wordCount = 0;
  // The rule that `typeName` names, resolved when the program is built;
  // null for a name no value type has, which the renderer reports.
  const ValueType* valueType = nullptr;
};

// A field read as atol reads it (leading blanks, optional sign, digits up to
// the first other character); the field is not NUL-terminated.
constexpr int parseFieldNumber(std::string_view f) {
  f = trimmedFront(f, isAsciiWhiteSpace);
  size_t i = 0;
  bool negative = false;
  if (i < f.size() && (f[i] == '+' || f[i] == '-')) negative = f[i++] == '-';
  long v = 0;
  for (; i < f.size() && f[i] >= '0' && f[i] <= '9' && v < 100000000; ++i) v = v * 10 + (f[i] - '0');
  return static_cast<int>(negative ? -v : v);
}

// Splits one item at commas, assigning fields by position; missing trailing
// fields stay empty or 0.  The texts live as long as `item`.
constexpr ParameterDefinition parseParameterDefinition(std::string_view item) {
  ParameterDefinition d;
  std::string_view rest = item;
  for (int field = 0; !rest.empty(); ++field) {
    size_t comma = rest.find(',');
    std::string_view f = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    switch (field) {
      case 0: d.title = f; break;
      case 1: d.typeName = f; break;
      case 2: d.referenceValue = parseFieldNumber(f); break;
      case 3: d.tieOffsetWords = parseFieldNumber(f); break;
      case 4: d.wordCount = parseFieldNumber(f); break;
      default: break;
    }
  }
  return d;
}

}  // namespace tev
