#include "input_files.h"

#include <algorithm>

#include "file_io.h"

namespace tev {

bool readInputFiles(const CommandLine& line, std::FILE* in, size_t maxDumpBytes, InputBytes& read) {
  read = InputBytes();
  const bool dumpIsStandardInput = isStandardInputName(line.dumpFileName);
  const bool dumpRead = dumpIsStandardInput ? readStreamBytes(in, maxDumpBytes, read.dump)
                                            : readFileBytes(line.dumpFileName, maxDumpBytes, read.dump);
  if (!dumpRead) return false;
  if (isStandardInputName(line.linkFileName)) {
    std::vector<uint8_t> table;
    if (dumpIsStandardInput)
      table.assign(read.dump.begin(), read.dump.begin() + std::min(read.dump.size(), kMaxFileBytes));
    else if (!readStreamBytes(in, kMaxFileBytes, table))
      return true;
    read.linkTableFromStandardInput = std::move(table);
  }
  return true;
}

}  // namespace tev
