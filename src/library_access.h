// The program library as the command line's edge sees it.  The library
// (src/library/, on SQLite) sits above the core and the formats and is handed
// in by the tev executable; the browser page and the runs of the tests that
// call run() directly go without it and refuse its modes.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "file_access.h"
#include "options.h"
#include "sink.h"

namespace tev {

// "lib:N": library program N, wherever a dump file is named.  N is 1 to 18
// digits, so that it always fits the library's 64-bit numbers.
inline bool isLibraryProgramName(const std::string& name) {
  if (name.size() < 5 || name.size() > 22 || name.compare(0, 4, "lib:") != 0) return false;
  for (size_t i = 4; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

class LibraryAccess {
 public:
  virtual ~LibraryAccess() = default;
  // --import and --find: the whole mode.  Returns the exit status.
  virtual int runLibraryMode(const CommandLine& line, Sink& out, Sink& err) = 0;
  // A source that reads the "lib:N" names of `line` from the library and
  // every other name from `files`; the link table a library program is tied
  // to is added to `line` where it names none.  Null, with the message on
  // `err`, when the library cannot be used or lacks a program named.
  virtual std::unique_ptr<FileSource> openProgramSource(CommandLine& line, FileSource& files,
                                                        Sink& err) = 0;
};

}  // namespace tev
