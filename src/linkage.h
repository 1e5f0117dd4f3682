// The user algorithm input linkage section and algorithm text files.
#pragma once

#include <string>
#include <string_view>

#include "chain.h"
#include "options.h"

namespace tev {

// Prints where every input of every module of a user algorithm comes from,
// or a saved algorithm text file instead; with doAlgorithmDump also writes
// the section to "U<n>.atx".
void doTEValgorithm(Run& run, const ModuleChain& modules, const std::string& fileName,
                    const std::string& algFileName, int Unumber, int doAlgorithmDump);

// `s` from its first character above 0x20.
std::string_view skipWhite(std::string_view s);

}  // namespace tev
