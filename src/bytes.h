// MIDI words, the bounded view of a dump buffer, and fixed-width fields.
//
// Every data byte of a System Exclusive message has its top bit clear, so the
// QMX-7400 sends an 8-bit value as a MIDI word: two bytes, bit 0 of the first
// being bit 7 of the value and the low 7 bits of the second bits 0 to 6.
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

// The 8-bit value of a MIDI word from its two bytes.
inline unsigned midiWordValue(uint8_t first, uint8_t second) {
  return ((first & 1u) << 7) | (second & 0x7Fu);
}

// The 8-bit value of the MIDI word at `pos` (0 to 255).
inline unsigned readMidiWord(const Bytes& b, long pos) {
  // One bounds test for a word that lies wholly inside the data, as nearly
  // every word does; at() settles the rest byte by byte.
  if (pos >= 0 && static_cast<size_t>(pos) + 1 < b.size())
    return midiWordValue(b.data()[pos], b.data()[pos + 1]);
  return midiWordValue(b.at(pos), b.at(pos + 1));
}

// `s` cut or filled with blanks to exactly `len` characters, left-aligned;
// the empty string for a negative width.
std::string padded(std::string_view s, int len);

}  // namespace tev
