// The modes of one loaded program as the command line runs them, each with
// its output and its messages: the listing, the JSON document (--json) and
// the routing graph (--dot).  The command line and the browser page both
// run them, so the page shows what `tev` prints.
#pragma once

#include <vector>

#include "file_access.h"
#include "input_files.h"
#include "options.h"
#include "program_listing.h"
#include "program_loader.h"
#include "sink.h"

namespace tev {

// The listing, after the problems the listing leaves to standard error.
// `listedValues`, when given, gets where each listed value stands in `out`
// (listing.h).  Returns the exit status.
int runListingMode(Sink& out, Sink& err, const CommandLine& line, const RunInputs& inputs,
                   FileTarget& files, const LoadedProgram& loaded,
                   std::vector<ListedValue>* listedValues = nullptr);

// --json: the problems on standard error, the document of a decoded program
// (none otherwise), and under -a its algorithm text file.  Returns the exit
// status.
int runJsonMode(Sink& out, Sink& err, const CommandLine& line, const RunInputs& inputs,
                FileTarget& files, const LoadedProgram& loaded);

// --dot: the routing graph of a program on a user algorithm.
int runRoutingGraphMode(Sink& out, Sink& err, const CommandLine& line, const LoadedProgram& loaded);

}  // namespace tev
