// One program dump file converted into its listing: reading the algorithm
// layout, decoding, rendering and writing in the order the listing shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "algorithm_layout.h"
#include "bytes.h"
#include "display_texts.h"
#include "json_writer.h"
#include "options.h"
#include "program.h"
#include "sink.h"

namespace tev {

// Where a listing's inputs come from besides the dump's bytes: the side
// files and the saved algorithm text file are found by the dump's name, the
// link table by its own.  "-" names standard input, which the caller reads
// once: nothing is looked up by that name, a dump from it is dated by the
// run, and a link table from it comes already read.
struct DumpSource {
  std::string dumpFileName;
  std::string linkFileName;  // empty when none was given
  const std::vector<uint8_t>* linkTableFromStandardInput = nullptr;
};

// The whole listing of a program dump file's bytes: the CGI page frame,
// the program (or the not-a-dump line) and the footer block.  Returns the
// exit status.
int writeListingOfFile(Sink& out, const RunOptions& options, const Bytes& file,
                       const DumpSource& source);

// The JSON document of a program dump file's bytes (json_writer.h) in place
// of the listing; the messages of a file that is not a dump or cannot be
// decoded go to `err`, and nothing to `out`.  -v, -p and -c do not apply;
// -n leaves out the comment-block facts, -a still saves the algorithm text
// file.  Returns the exit status.
int writeJsonOfFile(Sink& out, Sink& err, const RunOptions& options, const Bytes& file,
                    const DumpSource& source);

// One program dump converted for the JSON document: the program decoded
// with its display texts; or, when it cannot be converted, decoded for its
// names and algorithm alone (layout number 0 when its algorithm number names
// none), with the messages the listing prints in its place.
struct JsonConversion {
  Program program;
  std::optional<ProgramTexts> texts;     // set when the program was converted
  std::vector<ProgramMessage> messages;  // why it was not
  // What --json reports on standard error: those messages, a dump cut
  // short, an algorithm text file that -a could not write.
  std::string report;
  int status = 0;  // 1 when `report` holds a failure
};

// Converts the dump (as found in its file) as --json does; under -a the
// algorithm text file of a user algorithm is written.
JsonConversion convertProgramForJson(const RunOptions& options, const Bytes& dump,
                                     const DumpSource& source);

// The layout of the dump's algorithm: built in for a factory algorithm, read
// from the link table file for a user algorithm.  Nothing, after the
// listing's lines for the link table's problems, when it cannot be
// determined.  A link table named "-" is the one read from standard input.
std::optional<AlgorithmLayout> readAlgorithmLayout(
    Sink& out, const Bytes& dump, const std::string& linkFileName,
    const std::vector<uint8_t>* linkTableFromStandardInput = nullptr);
// The same with the link table's problem as a value (kNone when there was
// none, or when the table holds too many modules or the algorithm number
// names no algorithm).
std::optional<AlgorithmLayout> readAlgorithmLayout(
    const Bytes& dump, const std::string& linkFileName,
    const std::vector<uint8_t>* linkTableFromStandardInput, LinkTableProblem& problem);

}  // namespace tev
