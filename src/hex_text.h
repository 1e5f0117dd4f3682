// Files saved as hex text, as MIDI tools write a System Exclusive dump:
// "F0 00 00 11 00 41 42 ..." with tokens of exactly two hex digits (0-9,
// A-F, a-f) separated by spaces, tabs, carriage returns or line feeds.
#pragma once

#include <cstdint>
#include <vector>

#include "bytes.h"

namespace tev {

// Whether `text` is hex text and nothing else: then `bytes` holds the bytes
// it spells.  Text with no token spells nothing and is not hex text.
// `isCutAtLimit`: the text was read only up to a size limit, so a lone digit
// at its very end is a token cut in two and is left out.
bool decodeHexText(const Bytes& text, bool isCutAtLimit, std::vector<uint8_t>& bytes);

}  // namespace tev
