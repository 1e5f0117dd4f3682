// The command line's entry point: from the arguments to the exit status.
#pragma once

#include <cstdio>

#include "sink.h"

namespace tev {

// Converts as the command line says.  Listing text goes to `out`, the
// command-line errors to `err`.  Returns the exit status: 0, or 1 after an
// error (the output printed before it stays in `out`).  Keeps no state
// between calls.
int run(int argc, const char* const* argv, Sink& out, Sink& err);
// The same with the file name "-" read from `in` instead of standard input.
int run(int argc, const char* const* argv, std::FILE* in, Sink& out, Sink& err);

}  // namespace tev
