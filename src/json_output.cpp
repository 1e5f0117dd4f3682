#include "json_output.h"

#include <cstdint>

#include "utf8.h"

namespace tev {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

void appendEscapedAscii(std::string& to, char c) {
  switch (c) {
    case '"': to += "\\\""; return;
    case '\\': to += "\\\\"; return;
    case '\b': to += "\\b"; return;
    case '\f': to += "\\f"; return;
    case '\n': to += "\\n"; return;
    case '\r': to += "\\r"; return;
    case '\t': to += "\\t"; return;
    default: break;
  }
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20) {
    const char escape[] = {'\\', 'u', '0', '0', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
    to.append(escape, sizeof escape);
  } else {
    to += c;
  }
}

// Printable ASCII and DEL: RapidJSON escapes them exactly as appendJsonString
// does (only '"' and '\\').
bool isPrintableAscii(std::string_view s) {
  for (char c : s) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x80) return false;
  }
  return true;
}

}  // namespace

// A bad sequence is replaced up to the byte that breaks it, which is then
// read again as the start of what follows: a lead byte alone, or followed by
// a byte outside its range, is one U+FFFD; a sequence cut short by the end of
// the text is one U+FFFD.
void appendJsonString(std::string& to, std::string_view text) {
  to += '"';
  const size_t size = text.size();
  for (size_t i = 0; i < size;) {
    const auto lead = static_cast<uint8_t>(text[i]);
    if (lead < 0x80) {
      appendEscapedAscii(to, text[i++]);
      continue;
    }
    const Utf8Sequence sequence = readUtf8Sequence(text.substr(i));
    if (sequence.isWellFormed)
      to.append(text.substr(i, sequence.length));
    else
      to += kReplacementCharacter;
    i += sequence.length;
  }
  to += '"';
}

void JsonOutput::text(std::string_view s) {
  if (isPrintableAscii(s)) {
    writer_.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
    return;
  }
  escaped_.clear();
  appendJsonString(escaped_, s);
  writer_.RawValue(escaped_.data(), escaped_.size(), rapidjson::kStringType);
}

}  // namespace tev
