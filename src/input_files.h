// Reading the files a command line names: the dump and, when it comes from
// standard input, the link table.
#pragma once

#include <cstdio>
#include <optional>
#include <vector>

#include "file_io.h"
#include "options.h"

namespace tev {

struct InputBytes {
  std::vector<uint8_t> dump;
  // The link table when "-" names it, read up front (empty when standard
  // input cannot be read: the link table then cannot be opened).
  std::optional<std::vector<uint8_t>> linkTableFromStandardInput;
};

// Reads the dump file, at most `maxDumpBytes` of it, and a link table named
// "-".  Standard input (`in`) is read once: when it is both, the link table is
// the first 64,000 bytes of the dump's.  False when the dump cannot be read.
bool readInputFiles(const CommandLine& line, std::FILE* in, size_t maxDumpBytes, InputBytes& read);

}  // namespace tev
