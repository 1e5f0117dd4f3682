// A store for the texts of one program.
#pragma once

#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace tev {

// The texts a decoded program keeps: put together piece by piece in large
// blocks that never move, so one allocation holds the texts of a whole
// program and a finished text stays valid while others follow.
class TextStore {
 public:
  TextStore() = default;
  // The blocks change hands; texts made before stay where they are.
  TextStore(TextStore&& other) noexcept { *this = std::move(other); }
  TextStore& operator=(TextStore&& other) noexcept {
    blocks_ = std::move(other.blocks_);
    block_ = std::exchange(other.block_, nullptr);
    cap_ = std::exchange(other.cap_, 0);
    size_ = std::exchange(other.size_, 0);
    start_ = std::exchange(other.start_, 0);
    return *this;
  }

  // Room for `n` more characters of the text under way, to be written there.
  char* extend(size_t n) {
    if (n > cap_ - size_) grow(n);
    char* room = block_ + size_;
    size_ += n;
    return room;
  }
  // Appends to the text under way.
  void append(const char* s, size_t n) {
    if (n) std::memcpy(extend(n), s, n);
  }
  void append(std::string_view s) { append(s.data(), s.size()); }
  TextStore& operator+=(std::string_view s) {
    append(s.data(), s.size());
    return *this;
  }
  TextStore& operator+=(char c) {
    if (size_ == cap_) grow(1);
    block_[size_++] = c;
    return *this;
  }

  // Characters of the text under way so far.
  size_t pendingSize() const { return size_ - start_; }

  // Ends the text under way and returns it; the next append starts another.
  std::string_view finish() {
    std::string_view text(block_ + start_, size_ - start_);
    start_ = size_;
    return text;
  }

 private:
  // Continues the text under way in a new block with room for `n` more.
  void grow(size_t n);

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* block_ = nullptr;  // the last block, where texts are added
  size_t cap_ = 0;         // its size
  size_t size_ = 0;        // bytes used in it
  size_t start_ = 0;       // where the text under way begins in it
};

// Copies `s` to `to` and returns the end; an empty view may hold no pointer
// at all, which memcpy must never be given.
inline char* copyText(char* to, std::string_view s) {
  if (!s.empty()) std::memcpy(to, s.data(), s.size());
  return to + s.size();
}

}  // namespace tev
