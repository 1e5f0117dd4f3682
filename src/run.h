// The command line's entry point: from the arguments to the exit status.
#pragma once

#include "sink.h"

namespace tev {

// Converts as the command line says.  Listing text goes to `out`, the
// command-line errors to `err`.  Returns the exit status: 0, or 1 after an
// error (the output printed before it stays in `out`).  Keeps no state
// between calls.
int run(int argc, const char* const* argv, Sink& out, Sink& err);

}  // namespace tev
