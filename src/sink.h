// The one place that listing text goes through.
//
// Everything the converter prints is appended to a Sink.  A Sink made on a
// stream (the program's standard output and error) hands its text on in
// pieces as it grows, so a bank of thousands of listings never sits in memory
// whole; a Sink made without one collects everything, for tests and the
// browser page, which read it back in-process.  Inside a CGI page the text
// between the page's "<pre>" and "</pre>" is escaped here, once, because
// program names and side files are outside input that must not turn into
// markup.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tev {

class Sink {
 public:
  // Collects all text; text() returns it.
  Sink() = default;
  // Writes to `stream` whenever a piece of text is ready, and at flush().
  explicit Sink(std::FILE* stream) : stream_(stream) {}
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  void put(std::string_view s);
  void put(char c) { put(std::string_view(&c, 1)); }
  void printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  // While on, "&", "<" and ">" are written as HTML entities.
  void setHtmlEscape(bool on) { escape_ = on; }

  // The text not yet handed to the stream: all of it without one.
  const std::string& text() const { return buf_; }
  void clear() { buf_.clear(); }

  // Hands the held text to the stream and flushes it.  After a failed write
  // the rest of the output is dropped: the reader has gone or the disk is
  // full, and the error is what counts.
  void flush();
  // The errno of the first failed write, or 0.
  int writeError() const { return writeError_; }
  // Whether the stream is a terminal, where bytes that are not text would
  // garble the screen.
  bool isTerminal() const;
  // The stream it writes to, or null when it collects.
  std::FILE* stream() const { return stream_; }

 private:
  void writeOut();

  std::string buf_;
  std::FILE* stream_ = nullptr;
  bool escape_ = false;
  int writeError_ = 0;
};

}  // namespace tev
