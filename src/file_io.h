// Whole-file reads for the dump and the algorithm link table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tev {

// Both the program dump and the link table are read whole, cut at this size.
constexpr size_t kMaxFileBytes = 64000;

// Reads at most `max` bytes of the regular file `path` into `out`.  Returns
// false when the file cannot be opened or is a directory; a read error after
// opening keeps what was read before it.
bool readFileBytes(const std::string& path, size_t max, std::vector<uint8_t>& out);

// Whether `a` and `b` name the same existing file on disk (through links
// too); "-" names standard input.
bool isSameFile(const std::string& a, const std::string& b);

}  // namespace tev
