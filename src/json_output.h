// JSON text written straight into a Sink as it is produced, for the JSON
// documents (json_writer.h, program_diff_json.h): RapidJSON's pretty writer
// lays it out, two blanks a level, "key": value, "[]" and "{}" when empty.
//
// Strings are written as the documents have always had them: valid UTF-8 as
// it is, each bad sequence replaced by U+FFFD, '"', '\\' and the control
// characters escaped (\b \f \n \r \t, the others as \u00xx in lowercase hex),
// '/' and 0x7F as they are.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include <rapidjson/prettywriter.h>

#include "sink.h"

namespace tev {

// Appends `text` as a JSON string, quotes included, escaped as above.
void appendJsonString(std::string& to, std::string_view text);

// RapidJSON's output stream over a Sink: a few kilobytes at a time, so that
// a long document never sits whole anywhere but in the Sink.
class JsonSinkStream {
 public:
  using Ch = char;

  explicit JsonSinkStream(Sink& out) : out_(out) {}
  JsonSinkStream(const JsonSinkStream&) = delete;
  JsonSinkStream& operator=(const JsonSinkStream&) = delete;

  void Put(char c) {
    if (n_ == sizeof buf_) Flush();
    buf_[n_++] = c;
  }
  // `count` copies of `c` at once: the indentation, more than half of a
  // document's bytes.
  void putRun(char c, size_t count) {
    while (count > 0) {
      if (n_ == sizeof buf_) Flush();
      const size_t run = std::min(count, sizeof buf_ - n_);
      std::memset(buf_ + n_, c, run);
      n_ += run;
      count -= run;
    }
  }
  void Flush() {
    out_.put(std::string_view(buf_, n_));
    n_ = 0;
  }

 private:
  Sink& out_;
  size_t n_ = 0;
  char buf_[4096];
};

}  // namespace tev

namespace rapidjson {

// RapidJSON writes the indentation with PutN, a character at a time unless
// the stream says otherwise.
template <>
inline void PutN(tev::JsonSinkStream& stream, char c, size_t n) {
  stream.putRun(c, n);
}

}  // namespace rapidjson

namespace tev {

// One JSON text, written value by value.  Whatever has been written is in
// the Sink after flush() and at the end of the outermost value.
class JsonOutput {
 public:
  explicit JsonOutput(Sink& out) : stream_(out), writer_(stream_) { writer_.SetIndent(' ', 2); }
  JsonOutput(const JsonOutput&) = delete;
  JsonOutput& operator=(const JsonOutput&) = delete;

  void startObject() { writer_.StartObject(); }
  void endObject() { writer_.EndObject(); }
  void startArray() { writer_.StartArray(); }
  void endArray() { writer_.EndArray(); }

  // A key: one of the documents' own names, printable ASCII.
  void key(std::string_view name) {
    writer_.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
  }
  // A string value, escaped as above.
  void text(std::string_view s);
  void null() { writer_.Null(); }
  void boolean(bool b) { writer_.Bool(b); }
  template <typename Integer>
  void number(Integer n) {
    static_assert(std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>);
    if constexpr (std::is_signed_v<Integer>)
      writer_.Int64(static_cast<int64_t>(n));
    else
      writer_.Uint64(static_cast<uint64_t>(n));
  }

  // Hands what the writer holds to the Sink.
  void flush() { stream_.Flush(); }

 private:
  JsonSinkStream stream_;
  rapidjson::PrettyWriter<JsonSinkStream> writer_;
  std::string escaped_;  // a string other than printable ASCII, escaped here
};

}  // namespace tev
