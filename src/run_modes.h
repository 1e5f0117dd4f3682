// The modes of a run, over the inputs the edge gathered: the listing,
// --json and --dot of one program, the bank modes, --diff and editing.
// Output goes to `out` as it is made, messages to `err`, files a run writes
// (-a, --split) to `files`.  Nothing here opens a file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "file_access.h"
#include "input_files.h"
#include "midi_ports.h"
#include "options.h"
#include "program_edit.h"
#include "sink.h"

namespace tev {

// Runs the parsed command line's mode.  Returns the exit status.
// The MIDI modes talk to `midi` (nullptr where the binary has none).
int runMode(const CommandLine& line, const RunInputs& inputs, FileTarget& files, Sink& out,
            Sink& err, MidiSystem* midi = nullptr);

// --set and --set-file without --program or --all: the assignments of the
// command line and its assignment files applied to the file's one program
// (a file of several is refused).  The edited file and its program,
// or nothing and the problems that say why, in order (nothing is written
// then).  The command line and the page both edit through it.
std::optional<EditOutcome> editInputs(const CommandLine& line, const RunInputs& inputs,
                                      Problems& problems);

}  // namespace tev
