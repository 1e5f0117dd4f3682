#include "text_store.h"

#include <algorithm>

namespace tev {

namespace {

// The texts of even a large program fit one block; more follow as needed.
constexpr size_t kTextBlockSize = 8192;

}  // namespace

void TextStore::grow(size_t n) {
  const size_t open = size_ - start_;
  const size_t cap = std::max(kTextBlockSize, 2 * (open + n));
  std::unique_ptr<char[]> block(new char[cap]);
  if (open) std::memcpy(block.get(), block_ + start_, open);
  block_ = block.get();
  blocks_.push_back(std::move(block));
  cap_ = cap;
  size_ = open;
  start_ = 0;
}

}  // namespace tev
