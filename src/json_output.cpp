#include "json_output.h"

#include <cstdint>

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

// The length of the well-formed UTF-8 sequence that lead byte `lead` starts,
// and the range its second byte must fall in (those of the later bytes are
// 0x80..0xBF); 0 for a byte that starts none.  The ranges leave out overlong
// forms, surrogates and code points past U+10FFFF.
struct SequenceStart {
  size_t length;
  uint8_t low, high;
};

SequenceStart startOfSequence(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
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
    const SequenceStart start = startOfSequence(lead);
    if (start.length == 0) {
      to += kReplacementCharacter;
      ++i;
      continue;
    }
    size_t k = 1;
    uint8_t low = start.low, high = start.high;
    for (; k < start.length && i + k < size; ++k) {
      const auto next = static_cast<uint8_t>(text[i + k]);
      if (next < low || next > high) break;
      low = 0x80;
      high = 0xBF;
    }
    if (k == start.length) {
      to.append(text.substr(i, k));
    } else {
      to += kReplacementCharacter;
    }
    i += k;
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
