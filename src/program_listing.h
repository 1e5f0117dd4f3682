// The TEV listing of a loaded program: the page frame under -c, the header
// block, the four header lines, the module entries, the linkage section of a
// user algorithm and the footer block; or, for a program that cannot be
// listed, the lines that say why.
#pragma once

#include <string>
#include <vector>

#include "comment_blocks.h"
#include "file_access.h"
#include "input_files.h"
#include "listing.h"
#include "options.h"
#include "program_loader.h"
#include "sink.h"

namespace tev {

// What a listing shows besides the program, and where -a writes.
struct ListingSources {
  const CommentFacts& facts;
  const SavedAlgorithmTexts& savedAlgorithmTexts;
  FileTarget& files;
};

// How a program's part of the listing ended.
enum class ListingEnd {
  kFinished,
  kFailed,   // went on to its end after a failure (a dump cut short, say)
  kStopped,  // stopped at a fatal error: no footer block, no page end
};

// The program's part: its problem lines and diagnostics, then, when it can
// be listed, the header block, header lines, modules and linkage section.
// `listedValues`, when given, gets where each listed value was written
// (listing.h).
ListingEnd writeProgramListing(Sink& out, const RunOptions& options, const ListingSources& sources,
                               const LoadedProgram& loaded,
                               std::vector<ListedValue>* listedValues = nullptr);

// The page's head and its end under -c (between them the text is escaped).
void startPage(Sink& out, const RunOptions& options);
void endPage(Sink& out, const RunOptions& options);

// The whole listing of a file: page frame, program and footer block.
// Returns the exit status.
int writeListing(Sink& out, const RunOptions& options, const ListingSources& sources,
                 const LoadedProgram& loaded,
                 std::vector<ListedValue>* listedValues = nullptr);

}  // namespace tev
