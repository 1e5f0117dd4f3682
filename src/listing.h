// The listing body: the diagnostics, the four header lines and one entry per
// module, compact or verbose.  Writers only: they read the program and its
// display texts.
#pragma once

#include <cstddef>
#include <vector>

#include "display_texts.h"
#include "program.h"
#include "sink.h"

namespace tev {

// The diagnostics, one line each, in the order the decoder met them.
void writeDiagnostics(Sink& out, const Program& program);
// Device, software version (with the second-chip card mark), program name
// and algorithm, then a blank line.
void writeHeaderLines(Sink& out, const Program& program);
// Where a parameter's listed text (its value with any controller and slot
// markers) stands in the listing, for a page that lets a value be chosen
// where it is shown.  Offsets count the bytes a collecting sink holds.
struct ListedValue {
  size_t parameter = 0;  // index in Program::parameters
  size_t offset = 0;
  size_t length = 0;
};

// One entry per module: "Name (value, value, ...)" wrapped at 60 columns,
// or verbose with a line per parameter and its title.  `listedValues`, when
// given, gets where each listed text was written.
void writeModules(Sink& out, const Program& program, const ProgramTexts& texts, bool verbose,
                  std::vector<ListedValue>* listedValues = nullptr);

}  // namespace tev
