// --import: files and folders into the program library.
//
// A folder is walked in name order, to a depth of 32; a symbolic link is
// followed only where it stays inside the folder named.  Each file is read
// whole (up to 16 MiB, as a bank is) and taken as what it holds: program
// dumps (a single dump, a bank, hex text), a link table, a TEV JSON document
// or a TEV listing (made into their dumps as --from-json and --from-listing
// make them).  A program on a user algorithm is tied to the link table it
// loads with: the last one before it in its bank, else one of its folder's
// .lnk files or those named on the command line.
//
// Each file is imported in one transaction: a run stopped at any moment
// leaves every file before it imported.  A file already imported with the
// same path and content is passed over.
#pragma once

#include <string>
#include <vector>

#include "library_store.h"
#include "sink.h"

namespace tev {

struct ImportSummary {
  size_t files = 0;        // files read
  size_t unchanged = 0;    // of them, already imported as they are
  size_t programs = 0;     // programs found
  size_t newPrograms = 0;  // of them, new to the library
  size_t copies = 0;       // of them, new places of programs it held
  size_t skipped = 0;      // files and programs left out, each said on `err`
};

// Imports `paths` into `library`.  Problems go to `err` as they are met,
// progress too when `err` is a terminal; the summary line to `out`.
// Returns the exit status: 1 when anything was skipped.
int importPaths(ProgramLibrary& library, const std::vector<std::string>& paths,
                const std::string& tool, Sink& out, Sink& err, ImportSummary* summary = nullptr);

// One file's bytes imported as if read from `path`.  The library's other
// ways in (a --receive capture) go through it too.
void importBytes(ProgramLibrary& library, const std::string& path, const std::string& bytes,
                 std::optional<std::time_t> modified, const std::vector<std::string>& linkTables,
                 const std::string& tool, Sink& err, ImportSummary& summary);

}  // namespace tev
