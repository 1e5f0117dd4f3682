// Loaded programs into the JSON document (json_writer.h): one file's program
// (--json) or every program of a bank (--all --json), one entry at a time.
#pragma once

#include <optional>
#include <vector>

#include "json_writer.h"
#include "program_listing.h"
#include "program_loader.h"

namespace tev {

// The entry of a loaded program: decoded, or with the messages that the
// listing prints in its place.  A file that holds no dump has no entry.
void writeProgramEntry(JsonDocumentWriter& writer, const ProgramPlace& place,
                       const LoadedProgram& loaded);

// The listing's messages for a program that cannot be converted.
std::vector<ProgramMessage> renderProgramMessages(const LoadedProgram& loaded);

// Under -a, writes the algorithm text file of a decoded program on a user
// algorithm, as the listing would; the problem when it cannot be written.
std::optional<Problem> saveAlgorithmTextFileOf(const LoadedProgram& loaded, FileTarget& files);

}  // namespace tev
