// --find: the library's programs that match every term, as aligned lines,
// as a tev-library-find/1 document (--json), as one bank file (--export) or
// one file each (--export --split DIR); --tag and --untag mark them.
#pragma once

#include <string>

#include "library_store.h"
#include "options.h"
#include "sink.h"

namespace tev {

// Runs --find of `line` over `library`.  Returns the exit status.
int runFind(ProgramLibrary& library, const CommandLine& line, Sink& out, Sink& err);

}  // namespace tev
