/*
 * Collects text in a buffer, HTML-escaping &, < and > when escaping is on, and hands it to a stdio
 * stream in pieces of about kPieceBytes; a sink without a stream keeps all text in the buffer. The
 * first failed write or flush keeps its errno, or EIO, as the write error.
 */
#include "sink.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>

namespace tev {

namespace {

// Text is handed on in pieces of about this size: large enough that writes
// stay few, small enough that memory does not grow with the output.
constexpr size_t kPieceBytes = 64 * 1024;

}  // namespace

void Sink::put(std::string_view s) {
  if (!escape_) {
    buf_.append(s);
  } else {
    for (char c : s) {
      switch (c) {
        case '&': buf_ += "&amp;"; break;
        case '<': buf_ += "&lt;"; break;
        case '>': buf_ += "&gt;"; break;
        default: buf_ += c;
      }
    }
  }
  // A single large put can leave the buffer well past kPieceBytes, since the whole text is
  // appended before the check.
  if (stream_ && buf_.size() >= kPieceBytes) writeOut();
}

void Sink::printf(const char* fmt, ...) {
  char small[256];
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  // The copy is needed because the first vsnprintf uses up ap; with n = 300 a second pass formats
  // into 301 bytes for the terminator, then trims to 300.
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

void Sink::writeOut() {
  // After an error the text is dropped, but the buffer is still cleared, so memory stays bounded.
  if (!writeError_ && !buf_.empty()) {
    errno = 0;
    if (std::fwrite(buf_.data(), 1, buf_.size(), stream_) != buf_.size())
      writeError_ = errno ? errno : EIO;
  }
  buf_.clear();
}

bool Sink::isTerminal() const { return stream_ && isatty(fileno(stream_)); }

void Sink::flush() {
  if (!stream_) return;
  writeOut();
  errno = 0;
  // Only the first error is kept.
  if (std::fflush(stream_) != 0 && !writeError_) writeError_ = errno ? errno : EIO;
}

}  // namespace tev
