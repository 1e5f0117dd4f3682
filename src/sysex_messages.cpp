#include "sysex_messages.h"

#include <cstdint>
#include <cstring>

#include "decode.h"
#include "file_access.h"
#include "hex_text.h"

namespace tev {

namespace {

constexpr uint8_t kStartOfExclusive = 0xF0;
constexpr uint8_t kEndOfExclusive = 0xF7;
// Some devices send a 10-byte message, ending in 0xF7, before the dump.
constexpr size_t kLeadingMessageBytes = 10;

// Where the next 0xF0 at or after `from` lies, or `size`.
size_t findStart(const uint8_t* data, size_t from, size_t size) {
  if (from >= size) return size;
  const void* found = std::memchr(data + from, kStartOfExclusive, size - from);
  return found ? static_cast<size_t>(static_cast<const uint8_t*>(found) - data) : size;
}

// Where the first byte at or after `from` that ends a message lies (a 0xF7,
// or a 0xF0 that starts the next one), or `size`.  Each message is scanned
// once, up to its own end, so cutting a file costs one pass however many
// messages lack their 0xF7.
size_t findMessageEnd(const uint8_t* data, size_t from, size_t size) {
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  size_t at = from;
  while (at < size) {
    // A message's data bytes are below 0x80: eight at a time are passed
    // over while none of them could be a status byte.
    for (uint64_t eight; at + 8 <= size; at += 8) {
      std::memcpy(&eight, data + at, 8);
      if (eight & kHighBits) break;
    }
    if (at >= size) break;
    if (data[at] == kStartOfExclusive || data[at] == kEndOfExclusive) return at;
    ++at;
  }
  return size;
}

// The message that starts at `start` (a 0xF0): it ends at the first 0xF7 or
// before the next 0xF0, whichever comes first, or with the data.
SysexMessage readMessageAt(const uint8_t* data, size_t start, size_t size) {
  SysexMessage m;
  m.offset = start;
  const size_t endAt = findMessageEnd(data, start + 1, size);
  m.isTruncated = endAt == size || data[endAt] == kStartOfExclusive;
  m.length = (m.isTruncated ? endAt : endAt + 1) - start;
  return m;
}

}  // namespace

bool SysexMessageReader::next(SysexMessage& message) {
  at_ = findStart(file_.data(), at_, file_.size());
  if (at_ >= file_.size()) return false;
  message = readSysexMessageAt(file_, at_);
  at_ += message.length;
  return true;
}

bool holdsProgramDumpMessage(const Bytes& file) {
  const uint8_t* data = file.data();
  const size_t size = file.size();
  for (size_t at = findStart(data, 0, size); at < size;) {
    // The identity bytes are data bytes: a message that holds them has no
    // status byte before them, so it need not be cut to the end.
    if (at + 7 <= size && findMessageEnd(data, at + 1, at + 5) == at + 5 &&
        isProgramDump(Bytes(data + at, 7)))
      return true;
    at = findStart(data, at + readMessageAt(data, at, size).length, size);
  }
  return false;
}

SysexMessage readSysexMessageAt(const Bytes& file, size_t offset) {
  SysexMessage m = readMessageAt(file.data(), offset, file.size());
  m.isProgramDump = isProgramDump(messageBytes(file, m));
  return m;
}

bool isMessageTruncated(const Bytes& bytes) {
  return bytes.size() > 0 && readMessageAt(bytes.data(), 0, bytes.size()).isTruncated;
}

std::optional<Bytes> findProgramDumpOfFile(const Bytes& file) {
  const Bytes fromStart =
      file.from(file.at(kLeadingMessageBytes - 1) == kEndOfExclusive ? kLeadingMessageBytes : 0);
  if (isProgramDump(fromStart)) return fromStart;
  SysexMessageReader messages(file);
  for (SysexMessage m; messages.next(m);)
    if (m.isProgramDump) return messageBytes(file, m);
  return std::nullopt;
}

std::optional<Bytes> findProgramDumpOfFileOrText(const Bytes& file, std::vector<uint8_t>& spelled) {
  if (std::optional<Bytes> dump = findProgramDumpOfFile(file)) return dump;
  if (!decodeHexText(file, file.size() >= kMaxFileBytes, spelled)) return std::nullopt;
  return findProgramDumpOfFile(Bytes(spelled.data(), spelled.size()));
}

}  // namespace tev
