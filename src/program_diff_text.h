// The text form of a program difference (--diff): one line per difference,
// in the listing's order and texts.
#pragma once

#include "program_diff.h"
#include "sink.h"

namespace tev {

// The difference as text, one line per difference, columns aligned:
//   "  Program Name  Lead -> Lead 2"
//   "  Dly   Delay   0.300 -> 0.425"                 a changed parameter
//   "- Pch   Pitch Shifter"                          a module only A has
//   "+ Cho   Chorus"                                 a module only B has
//   "- 2x1   <- (Cho Out 1, Dly Out 1)"              A's inputs of a module
//   "+ 2x1   <- (Dly Out 1, Cho Out 1)"              B's inputs
// Nothing for two programs that are the same.
void writeProgramDiff(Sink& out, const ProgramDiff& diff);

}  // namespace tev
