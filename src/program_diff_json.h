// The difference of two programs as a JSON document, for tools that act on
// what an owner changed: doc/tev-diff.schema.json describes every key.
#pragma once

#include <string>

#include "program_diff.h"
#include "sink.h"

namespace tev {

// The difference as a JSON document (doc/tev-diff.schema.json), naming the
// two files it compares, indented by two blanks a level and ending the line.
void writeProgramDiffJson(Sink& out, const ProgramDiff& diff, const std::string& fileA,
                          const std::string& fileB);

}  // namespace tev
