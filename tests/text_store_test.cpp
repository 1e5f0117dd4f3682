// The store that holds a program's display texts.
#include "text_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tev {
namespace {

// Texts are put together piece by piece; a text under way when its block
// fills moves on whole, and every text finished before keeps its view.
TEST(TextStore, TextsOutliveTheBlocksThatFill) {
  TextStore store;
  std::vector<std::string_view> views;
  std::vector<std::string> expected;
  for (int i = 0; i < 3000; ++i) {
    std::string text = "T" + std::to_string(i) + (i % 7 == 0 ? std::string(i % 50, 'x') : "");
    store.append(text.substr(0, text.size() / 2));
    store += text[text.size() / 2];
    store.append(std::string_view(text).substr(text.size() / 2 + 1));
    EXPECT_EQ(store.pendingSize(), text.size());
    views.push_back(store.finish());
    EXPECT_EQ(store.pendingSize(), 0u);
    expected.push_back(text);
  }
  store.append(std::string(20000, 'y'));  // longer than a block
  EXPECT_EQ(store.finish(), std::string(20000, 'y'));

  TextStore moved = std::move(store);
  for (size_t i = 0; i < views.size(); ++i) ASSERT_EQ(views[i], expected[i]) << i;
  moved.append("z", 1);
  EXPECT_EQ(moved.finish(), "z");
}

// A text put together in place, in a store or a string alike; empty pieces
// add nothing (and never hand memcpy a view without a pointer).
TEST(TextStore, RoomForATextPutTogetherInPlace) {
  TextStore store;
  std::string text = "ab";
  for (int round = 0; round < 2; ++round) {
    char* w = round == 0 ? appendRoom(store, 5) : appendRoom(text, 5);
    w = copyText(w, "cd");
    w = copyText(w, std::string_view());
    copyText(w, "efg");
  }
  EXPECT_EQ(store.finish(), "cdefg");
  EXPECT_EQ(text, "abcdefg");

  store.append(std::string_view());
  store.append(nullptr, 0);
  EXPECT_EQ(store.finish(), "");
}

}  // namespace
}  // namespace tev
