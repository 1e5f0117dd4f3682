// --split: each program dump message of a bank file written, byte for byte,
// to a file of its own, named from its position and program name.
#pragma once

#include <cstddef>
#include <string>

#include "bank_reader.h"
#include "file_access.h"
#include "sink.h"

namespace tev {

// --split: the file name of a program in DIR: its position (three digits
// at least), "-" and its program name with every character but letters,
// digits, "-" and "_" made "_" (blanks at either end dropped; no name part
// when none of it is a letter or a digit), ".syx".
std::string renderSplitFileName(size_t position, size_t programCount, const std::string& programName);
// The same without ".syx": the name a download of the program takes.
std::string renderSplitBaseName(size_t position, size_t programCount, const std::string& programName);

// --split: writes each program dump message that holds its whole program,
// byte for byte, to its own file in `directory` through `files`: all of them
// or, when the directory cannot be used or a target exists, none (see
// FileTarget::writeFilesTogether).  A message cut short (shorter than its
// own count of parameter words says) is not written; each gets a line on
// `err` naming its position and program name.  Prints each file's path on
// `out` as it is in place, a failure on `err` (after `toolName`).  Returns
// the exit status: 1 when a message was cut short or the files were not all
// written.  The bank holds a program.
int writeSplitFiles(Sink& out, Sink& err, const std::string& toolName, const Bank& bank,
                    const std::string& bankFileName, const std::string& directory,
                    FileTarget& files);

}  // namespace tev
