// JSON text streamed into a sink: the layout and the string escaping that
// the documents have always had, which are those of nlohmann-json's
// dump(2, ' ', false, error_handler_t::replace).
#include "json_output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tev {
namespace {

using Json = nlohmann::ordered_json;

std::string dumped(const Json& json) {
  return json.dump(2, ' ', false, Json::error_handler_t::replace);
}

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
  };
  for (const Case& c : cases) EXPECT_EQ(escaped(c.text), c.json) << c.what;
}

// Every string of one and two bytes, every one of three bytes drawn from the
// bytes where UTF-8's ranges start and end, and those of four that start
// with a lead byte of four or just past them.
TEST(AppendJsonString, MatchesTheReplacingSerializerOnShortByteStrings) {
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
    if (escaped(text) != dumped(Json(text)) && ++mismatches <= 5)
      ADD_FAILURE() << "bytes " << testing::PrintToString(text);
  EXPECT_EQ(mismatches, 0u);
}

// Nesting, empty containers, numbers at their limits, null and booleans, and
// strings of both kinds (RapidJSON's own escaping and appendJsonString's),
// long enough to pass through the stream's buffer many times.
TEST(JsonOutput, WritesWhatTheSerializerWrote) {
  Json expected = Json::object();
  Sink out;
  JsonOutput json(out);
  json.startObject();
  json.key("empty");
  json.startArray();
  json.endArray();
  expected["empty"] = Json::array();
  json.key("nothing");
  json.startObject();
  json.endObject();
  expected["nothing"] = Json::object();
  json.key("numbers");
  json.startArray();
  json.number(std::numeric_limits<long>::min());
  json.number(std::numeric_limits<size_t>::max());
  json.number(-7);
  json.number(0u);
  json.endArray();
  expected["numbers"] = {std::numeric_limits<long>::min(), std::numeric_limits<size_t>::max(), -7,
                         0u};
  json.key("facts");
  json.startObject();
  json.key("none");
  json.null();
  json.key("yes");
  json.boolean(true);
  json.key("no");
  json.boolean(false);
  json.endObject();
  expected["facts"] = {{"none", nullptr}, {"yes", true}, {"no", false}};
  json.key("texts");
  json.startArray();
  for (int i = 0; i < 300; ++i) {
    const std::string text = i % 3 == 0 ? "line \"" + std::to_string(i) + "\"\n\x1A"
                             : i % 3 == 1 ? "bad \xE2\x82 end"
                                          : std::string(static_cast<size_t>(i), 'x');
    json.text(text);
    expected["texts"].push_back(text);
  }
  json.endArray();
  json.endObject();

  ASSERT_GT(out.text().size(), 3 * 4096u);
  EXPECT_EQ(out.text(), dumped(expected));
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
