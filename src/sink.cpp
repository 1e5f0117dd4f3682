#include "sink.h"

#include <cstdarg>
#include <cstdio>

namespace tev {

void Sink::put(std::string_view s) {
  if (!escape_) {
    buf_.append(s);
    return;
  }
  for (char c : s) {
    switch (c) {
      case '&': buf_ += "&amp;"; break;
      case '<': buf_ += "&lt;"; break;
      case '>': buf_ += "&gt;"; break;
      default: buf_ += c;
    }
  }
}

void Sink::printf(const char* fmt, ...) {
  char small[256];
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  va_copy(ap2, ap);
  int n = std::vsnprintf(small, sizeof small, fmt, ap);
  va_end(ap);
  if (n < 0) {
    va_end(ap2);
    return;
  }
  if (static_cast<size_t>(n) < sizeof small) {
    va_end(ap2);
    put(std::string_view(small, static_cast<size_t>(n)));
    return;
  }
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(big.data(), big.size(), fmt, ap2);
  va_end(ap2);
  big.resize(static_cast<size_t>(n));
  put(big);
}

}  // namespace tev
