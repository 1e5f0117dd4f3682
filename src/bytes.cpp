/*
 * Fits text to a fixed column width, cutting it or filling it with blanks on the right.
 */
#include "bytes.h"

namespace tev {

std::string padded(std::string_view s, int len) {
  if (len <= 0) return std::string();
  std::string r(s.substr(0, static_cast<size_t>(len)));
  r.resize(static_cast<size_t>(len), ' ');
  return r;
}

}  // namespace tev
