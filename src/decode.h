// Decoding a program dump into the program model.  Nothing here prints.
//
// After the name fields (name_fields.h) every value is a MIDI word:
//   N, then N controller entries of 12 bytes
//   three slot parameter numbers, one unused word
//   the dump's count of parameter words
//   the module blocks, in layout order, 2 bytes per MIDI word each
#pragma once

#include "algorithm_layout.h"
#include "bytes.h"
#include "program.h"

namespace tev {

// Offsets 5 and 6 of a program dump message hold 0x41 0x42.
bool isProgramDump(const Bytes& message);

// The algorithm number at offset 9: 0..63 user U1..U64, 64..99 factory F1..F36.
int decodeAlgorithmNumber(const Bytes& dump);

// Where the dump's module blocks end (an offset from its 0xF0, the closing
// 0xF7 not counted) by the dump's own count of parameter words: a message
// shorter than that is cut short, whatever its algorithm.
long findDeclaredDumpEnd(const Bytes& dump);

// Decodes the dump (from its 0xF0; bytes past the data read as 0) on the
// modules of `layout`.  Any bytes give a program: what the listing would
// report is in its diagnostics.  A dump with fewer parameter words than its
// modules need stops with doesNotMatchAlgorithm set; one whose module blocks
// run past its bytes has isCutShort set.
Program decodeProgram(const Bytes& dump, AlgorithmLayout layout);

}  // namespace tev
