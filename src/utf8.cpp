#include "utf8.h"

namespace tev {

Utf8Sequence readUtf8Sequence(std::string_view s) {
  if (s.empty()) return {};
  const auto lead = static_cast<unsigned char>(s[0]);
  if (lead < 0x80) return {1, true};
  // The lead byte gives the length; the second byte's range leaves out the
  // forms that are not allowed.  Every later byte is 0x80 to 0xBF.
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {  // 0xC0 and 0xC1 would start overlong forms
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // below: overlong forms
    if (lead == 0xED) high = 0x9F;  // above: surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // below: overlong forms
    if (lead == 0xF4) high = 0x8F;  // above: past U+10FFFF
  } else {
    return {1, false};  // a continuation byte, or a lead past U+10FFFF
  }
  size_t k = 1;
  for (; k < length && k < s.size(); ++k) {
    const auto next = static_cast<unsigned char>(s[k]);
    if (next < low || next > high) break;
    low = 0x80;
    high = 0xBF;
  }
  return {k, k == length};
}

size_t findUtf8CharacterLength(std::string_view s) {
  const Utf8Sequence sequence = readUtf8Sequence(s);
  return sequence.isWellFormed ? sequence.length : 0;
}

}  // namespace tev
