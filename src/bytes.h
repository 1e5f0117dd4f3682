// The bounded view of a dump buffer, and fixed-width fields.  The MIDI
// words read through the view are in dump_layout.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tev {

// A read-only view of bytes read from a file.  Positions are byte offsets;
// any position outside the data read (negative, or at or beyond the count)
// reads as 0, so no decoding step can ever leave the buffer.
class Bytes {
 public:
  Bytes() = default;
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint8_t at(long pos) const {
    return (pos >= 0 && static_cast<size_t>(pos) < size_) ? data_[pos] : 0;
  }
  size_t size() const { return size_; }
  const uint8_t* data() const { return data_; }
  // The view from `offset` on (empty when offset is past the end).
  Bytes from(size_t offset) const {
    return offset >= size_ ? Bytes(data_ + size_, 0) : Bytes(data_ + offset, size_ - offset);
  }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// `s` cut or filled with blanks to exactly `len` characters, left-aligned;
// the empty string for a negative width.
std::string padded(std::string_view s, int len);

}  // namespace tev
