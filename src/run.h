// The command line's entry point: from the arguments to the exit status.
#pragma once

#include <cstdio>

#include "sink.h"

namespace tev {

class MidiSystem;

// Converts as the command line says.  Listing text goes to `out`, the
// command-line errors to `err`.  Returns the exit status: 0, or 1 after an
// error (the output printed before it stays in `out`); with --diff, the
// statuses of comparison.h.  Keeps no state between calls.
int run(int argc, const char* const* argv, Sink& out, Sink& err);
// The same with the file name "-" read from `in` instead of standard input.
int run(int argc, const char* const* argv, std::FILE* in, Sink& out, Sink& err);
// The same where the MIDI modes talk to `midi` (nullptr: not in this binary).
int run(int argc, const char* const* argv, std::FILE* in, Sink& out, Sink& err, MidiSystem* midi);

// The exit status when the output cannot be written: 2 for a comparison
// (--diff), as diff has it, else 1.
int outputFailureStatus(int argc, const char* const* argv);

}  // namespace tev
