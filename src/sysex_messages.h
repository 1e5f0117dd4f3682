// Cutting a file into MIDI System Exclusive messages, as the device sends a
// dump of all its programs and a capture tool saves the whole answer: program
// dumps, link tables and short requests and replies, one after another.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "bytes.h"

namespace tev {

// A message runs from its 0xF0 up to and including the next 0xF7.  One cut
// off by the end of the data or by a new 0xF0 before its 0xF7 has no closing
// byte: it is truncated.
struct SysexMessage {
  size_t offset = 0;  // of its 0xF0 in the file
  size_t length = 0;  // its bytes, the closing 0xF7 included
  bool isProgramDump = false;  // the identity bytes 0x41 0x42 at offsets 5 and 6
  bool isTruncated = false;
};

// Reads a file's messages one at a time in file order, each cut in the same
// pass that finds it: only the message at hand is kept, however many the
// file holds.  Bytes outside messages (a 0xF7 with no 0xF0 among them) are
// skipped.
class SysexMessageReader {
 public:
  explicit SysexMessageReader(const Bytes& file) : file_(file) {}
  // The next message into `message`; false after the last.
  bool next(SysexMessage& message);

 private:
  Bytes file_;
  size_t at_ = 0;  // where the search for the next 0xF0 goes on
};

// Whether any message of `file` is a program dump; the file is cut only up
// to the first one.
bool holdsProgramDumpMessage(const Bytes& file);

// The message that starts at `offset` of `file`, which holds a 0xF0 there.
SysexMessage readSysexMessageAt(const Bytes& file, size_t offset);

// The bytes of one message of `file`.
inline Bytes messageBytes(const Bytes& file, const SysexMessage& message) {
  return Bytes(file.data() + message.offset, message.length);
}

// Whether the message at the start of `bytes` (a 0xF0) is truncated.
bool isMessageTruncated(const Bytes& bytes);

// The dump that a single conversion lists from a file's bytes: the file from
// its start (or after a leading 10-byte message) to the end of the data when
// the identity test accepts it there; else the first program dump message
// alone.  Nothing when the file holds neither.
std::optional<Bytes> findProgramDumpOfFile(const Bytes& file);

// As findProgramDumpOfFile, and when that finds nothing in a file saved as
// hex text, in the bytes it spells (kept in `spelled`).  A file of 64,000
// bytes was read only up to that limit, so its last token may be cut.
std::optional<Bytes> findProgramDumpOfFileOrText(const Bytes& file, std::vector<uint8_t>& spelled);

}  // namespace tev
