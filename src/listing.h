// The listing body: one entry per module, compact or verbose.
#pragma once

#include <cstddef>

#include "chain.h"
#include "options.h"

namespace tev {

// Gives every module its display name (tevOutput) and prints the listing.
void TEVmoduleOutput(Run& run, ModuleChain& chain, int isDual);

// 1 when parameter `i` of `m` is its first and its text starts with "Bypass"
// or "Off": the module is switched off.
int moduleTurnedOff(const LLmod& m, size_t i);

}  // namespace tev
