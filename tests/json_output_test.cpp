// JSON text streamed into a sink: the layout and the string escaping that
// the documents have always had.
#include "json_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace tev {
namespace {

std::string escaped(const std::string& text) {
  std::string s;
  appendJsonString(s, text);
  return s;
}

TEST(AppendJsonString, EscapesAndReplacesBadSequences) {
  const std::string fffd = "\xEF\xBF\xBD";
  std::string twelve;
  for (int i = 0; i < 12; ++i) twelve += fffd;
  struct Case {
    const char* what;
    std::string text, json;
  } cases[] = {
      {"plain, with '/' and DEL as they are", "a/b\x7F", "\"a/b\x7F\""},
      {"quote and backslash", "\"\\", R"("\"\\")"},
      {"the short escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {"other control characters in lowercase hex", std::string("\x00\x01\x0B\x1F", 4),
       R"("\u0000\u0001\u000b\u001f")"},
      {"valid sequences of two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB8",
       "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB8\""},
      {"a byte that starts nothing", "a\x80\xFF" "b", "\"a" + fffd + fffd + "b\""},
      {"a lead byte cut short by the end", "a\xE2\x82", "\"a" + fffd + "\""},
      {"a lead byte whose next byte is read again", "\xC3" "A\xE2\x82" "B",
       "\"" + fffd + "A" + fffd + "B\""},
      {"overlong, surrogate and past U+10FFFF: the second byte is out of range",
       "\xC0\xAF\xE0\x80\xAF\xED\xA0\x80\xF4\x90\x80\x80",
       "\"" + twelve + "\""},
      {"the highest code point", "\xF4\x8F\xBF\xBF", "\"\xF4\x8F\xBF\xBF\""},
      {"the first character of each length, and those around the surrogates",
       "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80\xED\x9F\xBF\xEE\x80\x80",
       "\"\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80\xED\x9F\xBF\xEE\x80\x80\""},
      {"0xC1 and 0xF5 start nothing, nor do the bytes after them", "\xC1\xBF\xF5\x80",
       "\"" + fffd + fffd + fffd + fffd + "\""},
      {"three bytes of four, cut short by a character and by the end",
       "\xF0\x9F\x8Ex\xF4\x8F\xBF", "\"" + fffd + "x" + fffd + "\""},
  };
  for (const Case& c : cases) EXPECT_EQ(escaped(c.text), c.json) << c.what;
}

// What appendJsonString should make of `text`, worked out from what UTF-8
// encodes rather than from its table of byte ranges: a run of bytes is kept
// when it encodes a character, and each longest run that only starts one
// (or a byte that starts none) becomes one U+FFFD.
class ExpectedJsonString {
 public:
  static std::string of(const std::string& text) {
    std::string json = "\"";
    for (size_t i = 0; i < text.size();) {
      const size_t length = encodedLength(static_cast<uint8_t>(text[i]));
      size_t k = 0;
      while (k < length && i + k < text.size() && startsACharacter(text.substr(i, k + 1), length))
        ++k;
      if (length == 1)
        json += escapedAscii(text[i]);
      else if (length > 1 && k == length)
        json += text.substr(i, k);
      else
        json += "\xEF\xBF\xBD";
      i += k == 0 ? 1 : k;
    }
    return json + "\"";
  }

 private:
  // The length of an encoding that starts with `lead`, by its high bits; 0
  // for a continuation byte and for 0xF8 and above.
  static size_t encodedLength(uint8_t lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
  }

  // Whether some code point that Unicode allows, encoded in `length` bytes,
  // starts with `prefix`: the bits the prefix fixes, followed by any bits.
  static bool startsACharacter(const std::string& prefix, size_t length) {
    const uint32_t kLowest[] = {0, 0x80, 0x800, 0x10000};
    const uint32_t kHighest[] = {0x7F, 0x7FF, 0xFFFF, 0x10FFFF};
    const uint8_t lead = static_cast<uint8_t>(prefix[0]);
    uint32_t bits = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < prefix.size(); ++k) {
      const uint8_t next = static_cast<uint8_t>(prefix[k]);
      if ((next & 0xC0) != 0x80) return false;
      bits = bits << 6 | (next & 0x3F);
    }
    const int freeBits = 6 * static_cast<int>(length - prefix.size());
    const uint32_t first = bits << freeBits, last = first | ((1u << freeBits) - 1);
    const uint32_t low = std::max(first, kLowest[length - 1]);
    const uint32_t high = std::min(last, kHighest[length - 1]);
    if (low > high) return false;
    const bool isAllSurrogates = low >= 0xD800 && high <= 0xDFFF;
    return !isAllSurrogates;
  }

  static std::string escapedAscii(char c) {
    switch (c) {
      case '"': return "\\\"";
      case '\\': return "\\\\";
      case '\b': return "\\b";
      case '\f': return "\\f";
      case '\n': return "\\n";
      case '\r': return "\\r";
      case '\t': return "\\t";
      default: break;
    }
    if (static_cast<uint8_t>(c) >= 0x20) return std::string(1, c);
    const char kHex[] = "0123456789abcdef";
    return std::string("\\u00") + kHex[c >> 4] + kHex[c & 0xF];
  }
};

// Every string of one and two bytes, every one of three bytes drawn from the
// bytes where UTF-8's ranges start and end, and those of four that start
// with a lead byte of four or just past them.
TEST(AppendJsonString, ReplacesWhatUtf8DoesNotEncodeOnShortByteStrings) {
  const std::vector<uint8_t> edges = {0x00, 0x0B, 0x1F, 0x22, 0x41, 0x5C, 0x7F, 0x80, 0x8F, 0x90,
                                      0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEF,
                                      0xF0, 0xF1, 0xF4, 0xF5, 0xFF};
  std::vector<std::string> texts;
  for (int a = 0; a < 256; ++a) {
    texts.push_back(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 256; ++b) texts.push_back({static_cast<char>(a), static_cast<char>(b)});
  }
  for (uint8_t a : edges)
    for (uint8_t b : edges)
      for (uint8_t c : edges) {
        texts.push_back({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
        if (a >= 0xF0 && a <= 0xF5)
          for (uint8_t d : edges)
            texts.push_back({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                             static_cast<char>(d)});
      }
  size_t mismatches = 0;
  for (const std::string& text : texts)
    if (escaped(text) != ExpectedJsonString::of(text) && ++mismatches <= 5)
      ADD_FAILURE() << "bytes " << testing::PrintToString(text);
  EXPECT_EQ(mismatches, 0u);
}

// Nesting, empty containers, numbers at their limits, null and booleans, and
// strings of both kinds (RapidJSON's own escaping and appendJsonString's),
// long enough to pass through the stream's buffer many times.
TEST(JsonOutput, WritesTheDocumentsLayout) {
  Sink out;
  JsonOutput json(out);
  json.startObject();
  json.key("empty");
  json.startArray();
  json.endArray();
  json.key("nothing");
  json.startObject();
  json.endObject();
  json.key("numbers");
  json.startArray();
  json.number(std::numeric_limits<long>::min());
  json.number(std::numeric_limits<size_t>::max());
  json.number(-7);
  json.number(0u);
  json.endArray();
  json.key("facts");
  json.startObject();
  json.key("none");
  json.null();
  json.key("yes");
  json.boolean(true);
  json.key("no");
  json.boolean(false);
  json.endObject();
  json.key("texts");
  json.startArray();
  std::string expectedTexts;
  for (int i = 0; i < 300; ++i) {
    const std::string n = std::to_string(i);
    const std::string x(static_cast<size_t>(i), 'x');
    json.text(i % 3 == 0 ? "line \"" + n + "\"\n\x1A" : i % 3 == 1 ? "bad \xE2\x82 end" : x);
    expectedTexts += i == 0 ? "\n    " : ",\n    ";
    expectedTexts += i % 3 == 0   ? "\"line \\\"" + n + "\\\"\\n\\u001a\""
                     : i % 3 == 1 ? "\"bad \xEF\xBF\xBD end\""
                                  : "\"" + x + "\"";
  }
  json.endArray();
  json.endObject();

  ASSERT_GT(out.text().size(), 3 * 4096u);
  EXPECT_EQ(out.text(),
            "{\n"
            "  \"empty\": [],\n"
            "  \"nothing\": {},\n"
            "  \"numbers\": [\n"
            "    -9223372036854775808,\n"
            "    18446744073709551615,\n"
            "    -7,\n"
            "    0\n"
            "  ],\n"
            "  \"facts\": {\n"
            "    \"none\": null,\n"
            "    \"yes\": true,\n"
            "    \"no\": false\n"
            "  },\n"
            "  \"texts\": [" +
                expectedTexts +
                "\n"
                "  ]\n"
                "}");
}

TEST(JsonOutput, FlushHandsEverythingWrittenToTheSink) {
  Sink out;
  JsonOutput json(out);
  json.startArray();
  json.text("a");
  EXPECT_EQ(out.text(), "");
  json.flush();
  EXPECT_EQ(out.text(), "[\n  \"a\"");
}

}  // namespace
}  // namespace tev
