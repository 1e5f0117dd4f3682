// The program library behind the command line: where its file lives,
// --import and --find, and "lib:N" read as the bytes of library program N
// (and its link table) wherever a file is named.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library_access.h"
#include "problem.h"

namespace tev {

// The library's file: `given` (--library), else $TEV_LIBRARY, else
// $XDG_DATA_HOME/tev/library.sqlite, else ~/.local/share/tev/library.sqlite;
// the folder of a default location is made (0700) when missing.  Nothing,
// with `problem` set, when none can be found.
std::optional<std::string> locateLibrary(const std::string& given, Problem& problem);

class SqliteLibraryAccess : public LibraryAccess {
 public:
  int runLibraryMode(const CommandLine& line, Sink& out, Sink& err) override;
  std::unique_ptr<FileSource> openProgramSource(CommandLine& line, FileSource& files, Sink& err) override;
};

// The MIDI modes run in tev-midi, which has no library: before tev hands
// them over, each "lib:N" among `arguments` is replaced by /dev/fd/K, a
// memory file holding the program's dump (and its link table added after
// it where none is named).  Nothing, or the message to print.
std::optional<std::string> passLibraryProgramsOn(std::vector<std::string>& arguments);

}  // namespace tev
