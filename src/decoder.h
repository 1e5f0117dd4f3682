// The module and parameter chain: decodes everything after the name fields.
#pragma once

#include "algorithms.h"
#include "chain.h"
#include "midi.h"
#include "options.h"

namespace tev {

// Decodes the controller table, the three slots, the parameter count and
// every module block into a program whose every parameter has its final
// display text.  Ends the run when the modules exceed the parameter count.
Program PD_handler(Run& run, const Bytes& buff, long ccpos, int numberOfModules,
                   const ModuleArray& moduleArray, int mtraxIIstart);

}  // namespace tev
