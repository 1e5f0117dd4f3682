// Value texts: a parameter's raw MIDI value as the device shows it, by the
// parameter's value type, and the short text of a controller assignment.
//
// Four rules cover every value type (value_types.h): a table lookup, a
// lookup whose table row another value of the module selects (a tied value),
// a linear whole number, and a time in seconds from two words.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bytes.h"
#include "program.h"
#include "text_store.h"
#include "value_types.h"

namespace tev {

// Which value a text is made for: the parameter's own, or a bound of a
// controller that moves it.  A two-word time is tenths and milliseconds in
// the parameter's own value, a 16-bit millisecond count (low byte first) in
// a bound.
enum class ValueRole { kOwnValue, kControllerBound };

// Appends the display text of the value at `at` read by the rule of
// parameter `p` (whose own value lies at p.valueAt; a tied value's row always
// comes from there).  "ERROR" for a value type the renderer does not know.
void appendValueText(TextStore& to, const Bytes& dump, const Parameter& p, long at, ValueRole role);

// What rendering that value would report: an unknown value type, or a tied
// value clamped into its table.  The diagnostic names `parameterIndex`.
std::optional<Diagnostic> checkValue(const Bytes& dump, const Parameter& p, long at,
                                     size_t parameterIndex);

// Appends "cc:<source>[lower,upper]", or "cc[lower,upper]" for a source
// without a name.
void appendControllerText(TextStore& to, int source, std::string_view lower, std::string_view upper);
// The source's name as the controller text shows it ("7", "chP", "EXP"), or
// empty for a source without one.
std::string renderControllerSourceName(int source);

}  // namespace tev
