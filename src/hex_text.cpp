/*
 * Decodes hex text by walking it once, skipping separators and taking each token of two hex digits
 * that ends at a separator or the text's end; any other byte stops the walk, and the text is then
 * not hex text.
 */
#include "hex_text.h"

namespace tev {

namespace {

// The value of a hex digit, or -1.
int hexDigitValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool isSeparator(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool decodeHexText(const Bytes& text, bool isCutAtLimit, std::vector<uint8_t>& bytes) {
  bytes.clear();
  const uint8_t* t = text.data();
  const size_t size = text.size();
  size_t i = 0;
  while (i < size) {
    if (isSeparator(t[i])) {
      ++i;
      continue;
    }
    const int high = hexDigitValue(t[i]);
    if (high < 0) break;
    // With the text cut at its limit, "F0 4" gives F0 alone.
    if (i + 1 == size && isCutAtLimit) {
      i = size;
      break;
    }
    const int low = i + 1 < size ? hexDigitValue(t[i + 1]) : -1;
    // "F00" is refused.
    if (low < 0 || (i + 2 < size && !isSeparator(t[i + 2]))) break;
    bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    i += 2;
  }
  // Stopping early, or finding no token, clears `bytes`.
  if (i < size || bytes.empty()) {
    bytes.clear();
    return false;
  }
  return true;
}

}  // namespace tev
