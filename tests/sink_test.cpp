// The one output path: collected text and the escaping inside a page.
#include "sink.h"

#include <gtest/gtest.h>

#include <string>

namespace tev {
namespace {

TEST(SinkEscaping, OnlyWhileSwitchedOn) {
  Sink s;
  s.put("<a&b>");
  s.setHtmlEscape(true);
  s.printf("%s|%d", "<script>&", 5);
  s.setHtmlEscape(false);
  s.put(">");
  EXPECT_EQ(s.text(), "<a&b>&lt;script&gt;&amp;|5>");
}

TEST(SinkPrintf, LongOutputIsNotCut) {
  Sink s;
  std::string longText(1000, 'x');
  s.printf("[%s]", longText.c_str());
  EXPECT_EQ(s.text(), "[" + longText + "]");
}

}  // namespace
}  // namespace tev
