// The listing body: the diagnostics, the four header lines and one entry per
// module, compact or verbose.  Writers only: they read the program and its
// display texts.
#pragma once

#include "display_texts.h"
#include "program.h"
#include "sink.h"

namespace tev {

// The diagnostics, one line each, in the order the decoder met them.
void writeDiagnostics(Sink& out, const Program& program);
// Device, software version (with the second-chip card mark), program name
// and algorithm, then a blank line.
void writeHeaderLines(Sink& out, const Program& program);
// One entry per module: "Name (value, value, ...)" wrapped at 60 columns,
// or verbose with a line per parameter and its title.
void writeModules(Sink& out, const Program& program, const ProgramTexts& texts, bool verbose);

}  // namespace tev
