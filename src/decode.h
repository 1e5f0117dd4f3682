// Decoding a program dump (its bytes as dump_layout.h maps them) into the
// program model.  Nothing here prints.
#pragma once

#include "algorithm_layout.h"
#include "bytes.h"
#include "program.h"

namespace tev {

// Whether the message holds a program dump's identity bytes.
bool isProgramDump(const Bytes& message);

// The algorithm number: 0..63 user U1..U64, 64..99 factory F1..F36.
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

// Whether parameter `index` (of Program::parameters) is the distortion
// switch, which moves the master volume's value: a program whose switch
// changed must be decoded again.
bool isDistortionSwitch(const Program& program, size_t index);

}  // namespace tev
