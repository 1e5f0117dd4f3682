// Parameter value rendering: a raw MIDI value to the device's display text,
// by the parameter's value-type name.
//
// Four rules cover every value type: a table lookup (idText), a lookup whose
// table row another parameter of the module selects (idTextTied), a linear
// whole number (idWord), and a time in seconds from two words (doubleWord).
#pragma once

#include <cstdint>
#include <string>

#include "chain.h"
#include "midi.h"
#include "sink.h"
#include "value_tables.h"

namespace tev {

// Renders the value at `sysexData` for parameter `p`.  For its own value pass
// isCC 0 and p.sysexData; for a controller bound pass isCC 1 and the bound's
// position.  Messages (unsupported type, data error) go to `out`.
std::string getTEVoutput(Sink& out, const Bytes& dump, int isCC, const LLparam& p, long sysexData);
// The same text appended to a program's text store.
void appendTEVoutput(TextStore& to, Sink& out, const Bytes& dump, int isCC, const LLparam& p,
                     long sysexData);

// The text of the word at `sysexData`, clamped to `maxV`, then `plusText`.
std::string idText(const Bytes& dump, long sysexData, int maxV, const TextTable& pArray,
                   const char* plusText);

// The text at the row that the tying word (p.info.tiedInfo words from
// p.sysexData) selects through `IDArray`, and the column of the word at
// `sysexData`.  Values beyond `maxID` or `maxV` are clamped after a data error
// line on `out`.
std::string idTextTied(Sink& out, const Bytes& dump, const LLparam& p, long sysexData, int maxID,
                       const int16_t* IDArray, int maxV, const TextGrid& pArray);

// min(raw, midiMax) * stepBy + iWmin as a whole number, then `plusText`; a
// stepBy of 0 counts as 1.  iWmax and midiMin only document the range.
std::string idWord(const Bytes& dump, long sysexData, int stepBy, int iWmin, int iWmax,
                   int midiMin, int midiMax, const char* plusText);

// Seconds with three decimals from the two words at `sysexData`: tenths and
// milliseconds for a parameter's own value, a 16-bit millisecond count (low
// byte first) for a controller bound.  dWmin and dWmax only document the range.
std::string doubleWord(int isCC, const Bytes& dump, long sysexData, int dWmin, int dWmax,
                       const char* plusText);

}  // namespace tev
