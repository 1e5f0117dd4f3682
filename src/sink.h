// The one place that listing text goes through.
//
// Everything the converter prints is appended to a Sink; the program's main
// writes the collected text to the real stream at the end of the run, tests
// read it back in-process.  Inside a CGI page the text between the page's
// "<pre>" and "</pre>" is escaped here, once, because program names and side
// files are outside input that must not turn into markup.
#pragma once

#include <string>
#include <string_view>

namespace tev {

class Sink {
 public:
  void put(std::string_view s);
  void put(char c) { put(std::string_view(&c, 1)); }
  void printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  // While on, "&", "<" and ">" are written as HTML entities.
  void setHtmlEscape(bool on) { escape_ = on; }

  // Room for `n` bytes of text in all, ahead of a long output.
  void reserve(size_t n) { buf_.reserve(n); }

  const std::string& text() const { return buf_; }
  void clear() { buf_.clear(); }

 private:
  std::string buf_;
  bool escape_ = false;
};

}  // namespace tev
