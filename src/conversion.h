// One program dump file converted into its listing: reading the algorithm
// layout, decoding, rendering and writing in the order the listing shows.
#pragma once

#include <optional>
#include <string>

#include "bytes.h"
#include "options.h"
#include "program.h"
#include "sink.h"

namespace tev {

// The whole listing of a program dump file's bytes: the CGI page frame,
// the program (or the not-a-dump line) and the footer block.  Returns the
// exit status.
int writeListingOfFile(Sink& out, const RunOptions& options, const Bytes& file,
                       const std::string& dumpFileName, const std::string& linkFileName);

// The JSON document of a program dump file's bytes (json_writer.h) in place
// of the listing; the messages of a file that is not a dump or cannot be
// decoded go to `err`, and nothing to `out`.  -v, -p and -c do not apply;
// -n leaves out the comment-block facts, -a still saves the algorithm text
// file.  Returns the exit status.
int writeJsonOfFile(Sink& out, Sink& err, const RunOptions& options, const Bytes& file,
                    const std::string& dumpFileName, const std::string& linkFileName);

// The program dump in a file's bytes: after the 10-byte message (ending in
// 0xF7) that some devices send first, else the whole file.
Bytes skipLeadingMessage(const Bytes& file);

// The layout of the dump's algorithm: built in for a factory algorithm, read
// from the link table file for a user algorithm.  Nothing, after the
// listing's lines for the link table's problems, when it cannot be
// determined.
std::optional<AlgorithmLayout> readAlgorithmLayout(Sink& out, const Bytes& dump,
                                                   const std::string& linkFileName);

}  // namespace tev
