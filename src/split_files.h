// --split: each program dump message of a bank file written, byte for byte,
// to a file of its own, named from its position and program name.
#pragma once

#include <cstddef>
#include <string>

#include "bank_reader.h"
#include "sink.h"

namespace tev {

// --split: the file name of a program in DIR: its position (three digits
// at least), "-" and its program name with every character but letters,
// digits, "-" and "_" made "_" (blanks at either end dropped; no name part
// when none of it is a letter or a digit), ".syx".
std::string renderSplitFileName(size_t position, size_t programCount, const std::string& programName);

// --split: writes each program dump message, byte for byte, to its own file
// in `directory`, each first under a temporary name and then renamed into
// place; nothing is written when a target exists or the directory is
// missing.  Prints each file's path on `out`, a failure on `err` (after
// `toolName`).  Returns the exit status.  The bank holds a program.
int writeSplitFiles(Sink& out, Sink& err, const std::string& toolName, const Bank& bank,
                    const std::string& directory);

}  // namespace tev
