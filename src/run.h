// The run sequence: from the command line to the last line of the listing.
#pragma once

#include "sink.h"

namespace tev {

// Converts one program dump as the command line says.  Listing text goes to
// `out`, the command-line errors to `err`.  Returns the exit status: 0, or 1
// after a fatal error (the output printed before it stays in `out`).
int run(int argc, const char* const* argv, Sink& out, Sink& err);

}  // namespace tev
