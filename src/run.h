// The command line's entry point: from the arguments to the exit status.
// The edge of a run: it parses the command line, reads every input from disk
// and standard input, hands them to the core (run_modes.h) and writes what
// the run makes: standard output, standard error and the files -a and
// --split write.
#pragma once

#include <cstdio>

#include "sink.h"

namespace tev {

class MidiSystem;
class LibraryAccess;

// Converts as the command line says.  Listing text goes to `out`, the
// command-line errors to `err`; the name "-" reads `in`.  Returns the exit
// status: 0, or 1 after an error (the output printed before it stays in
// `out`); with --diff, the statuses of comparison.h.  A failed write of
// `out` is said on `err` and fails the run (2 for --diff, as diff has it).
// Keeps no state between calls.
int run(int argc, const char* const* argv, std::FILE* in, Sink& out, Sink& err);
int run(int argc, const char* const* argv, Sink& out, Sink& err);
// The same where the MIDI modes talk to `midi` (nullptr: not in this binary).
int run(int argc, const char* const* argv, std::FILE* in, Sink& out, Sink& err, MidiSystem* midi);
// The same with the program library (--import, --find, lib:N), which `tev`
// hands in (nullptr: refused).
int run(int argc, const char* const* argv, std::FILE* in, Sink& out, Sink& err, MidiSystem* midi,
        LibraryAccess* library);

// Whether the arguments ask for a MIDI mode (--ports, --receive or --send,
// and neither --help nor --version, which answer first): tev hands those to
// tev-midi.
bool asksForMidiMode(int argc, const char* const* argv);

}  // namespace tev
