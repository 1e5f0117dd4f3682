// Trimming with the caller's notion of a blank.
#include "text_trim.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tev {
namespace {

bool isSpace(char c) { return c == ' '; }
bool isControlOrSpace(char c) { return static_cast<unsigned char>(c) <= 0x20; }

TEST(Trimmed, OnlyWhatTheCallerCountsAsBlankAndOnlyAtTheEnds) {
  struct Case {
    std::string_view text;
    bool (*isBlank)(char);
    std::string_view front, back, both;
  } cases[] = {
      {"  Dly 2  ", isSpace, "Dly 2  ", "  Dly 2", "Dly 2"},
      {"\t Dly\n", isSpace, "\t Dly\n", "\t Dly\n", "\t Dly\n"},
      {"\t Dly\n", isControlOrSpace, "Dly\n", "\t Dly", "Dly"},
      // A zero byte is a control character too; one inside stays.
      {std::string_view("\0a\0b\0", 5), isControlOrSpace, std::string_view("a\0b\0", 4),
       std::string_view("\0a\0b", 4), std::string_view("a\0b", 3)},
      // Bytes 0x80 to 0xFF are no blanks, signed char or not.
      {"\xA0x\xFF", isControlOrSpace, "\xA0x\xFF", "\xA0x\xFF", "\xA0x\xFF"},
      {"    ", isSpace, "", "", ""},
      {"", isSpace, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(trimmedFront(c.text, c.isBlank), c.front);
    EXPECT_EQ(trimmedBack(c.text, c.isBlank), c.back);
    EXPECT_EQ(trimmed(c.text, c.isBlank), c.both);
  }
}

}  // namespace
}  // namespace tev
