// Whole-file reads for the dump and the algorithm link table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tev {

// Both the program dump and the link table are read whole, cut at this size.
constexpr size_t kMaxFileBytes = 64000;

// Reads at most `max` bytes of the regular file `path` into `out`.  Returns
// false when the file cannot be opened or is a directory; a read error after
// opening keeps what was read before it.
bool readFileBytes(const std::string& path, size_t max, std::vector<uint8_t>& out);

// The file name "-" names standard input, for the dump and for the link
// table.  Nothing else is ever looked up by that name.
inline bool isStandardInputName(const std::string& name) { return name == "-"; }

// Reads `stream` up to its end or `max` bytes into `out`.  False when
// there is no stream or it fails before its end.
bool readStreamBytes(std::FILE* stream, size_t max, std::vector<uint8_t>& out);

}  // namespace tev
