// Well-formed UTF-8: the boundaries of each range, overlong forms,
// surrogates, code points past U+10FFFF, and sequences broken or cut short.
#include "utf8.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tev {
namespace {

// Each case reads only the first sequence in its bytes. readUtf8Sequence reports the sequence's
// length and whether it is well formed. findUtf8CharacterLength must give that same length for a
// well-formed sequence and 0 for anything else, including the empty input.
TEST(Utf8, SequencesAtTheBoundariesOfEveryRange) {
  struct Case {
    const char* what;
    std::string_view bytes;
    // For a broken sequence this counts the lead plus the continuation bytes that fit it before
    // the break. For example, "\xE2\x86\x41" gives 2: the 0x41 is left to start the next
    // character.
    size_t length;  // of the character, or of the bytes one replacement stands for
    bool isWellFormed;
  } cases[] = {
      {"empty", "", 0, false},
      {"ASCII", "A", 1, true},
      {"the zero byte", std::string_view("\0", 1), 1, true},
      {"only the first character counts", "\xC3\xA9Z", 2, true},
      {"U+0080, the first of two bytes", "\xC2\x80", 2, true},
      {"U+07FF", "\xDF\xBF", 2, true},
      {"overlong two bytes: 0xC0", "\xC0\x80", 1, false},
      {"overlong two bytes: 0xC1", "\xC1\xBF", 1, false},
      {"U+0800, the first of three bytes", "\xE0\xA0\x80", 3, true},
      {"overlong three bytes", "\xE0\x9F\xBF", 1, false},
      {"U+D7FF, before the surrogates", "\xED\x9F\xBF", 3, true},
      {"surrogate U+D800", "\xED\xA0\x80", 1, false},
      {"surrogate U+DFFF", "\xED\xBF\xBF", 1, false},
      {"U+E000, after the surrogates", "\xEE\x80\x80", 3, true},
      {"U+FFFD", "\xEF\xBF\xBD", 3, true},
      {"U+10000, the first of four bytes", "\xF0\x90\x80\x80", 4, true},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", 1, false},
      {"U+10FFFF, the last code point", "\xF4\x8F\xBF\xBF", 4, true},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 1, false},
      {"a lead past U+10FFFF: 0xF5", "\xF5\x80\x80\x80", 1, false},
      {"0xFF", "\xFF", 1, false},
      {"a continuation byte alone", "\x80", 1, false},
      {"two-byte lead cut short", "\xC3", 1, false},
      {"three bytes cut after two", "\xE2\x86", 2, false},
      {"four bytes cut after three", "\xF0\x9F\x98", 3, false},
      {"broken after the lead", "\xE2\x41\x42", 1, false},
      {"broken after two bytes", "\xE2\x86\x41", 2, false},
      {"broken by a new lead", "\xF0\x9F\xC3\xA9", 2, false},
  };
  for (const Case& c : cases) {
    const Utf8Sequence sequence = readUtf8Sequence(c.bytes);
    EXPECT_EQ(sequence.length, c.length) << c.what;
    EXPECT_EQ(sequence.isWellFormed, c.isWellFormed) << c.what;
    // Both readers must agree: a broken or empty sequence gives 0 here, whatever length the
    // replacement covers.
    EXPECT_EQ(findUtf8CharacterLength(c.bytes), c.isWellFormed ? c.length : 0) << c.what;
  }
}

}  // namespace
}  // namespace tev
