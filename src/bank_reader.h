// Bank files: many System Exclusive messages in one file, as a capture tool
// saves the device's answer when it is asked to dump every program: program
// dumps with link tables and short requests and replies between them.
//
// A bank is read whole (at most 16 MiB), but its messages are visited one at
// a time as they are cut: what a mode keeps besides the bytes is what its
// output needs, never a record of every message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "bytes.h"
#include "problem.h"
#include "sysex_messages.h"

namespace tev {

// In the bank modes a file is read whole up to this size; a larger one is
// refused.
constexpr size_t kMaxBankBytes = 16 * 1024 * 1024;

// Binary output is held to what TEV reads back: a file of one program to
// 64,000 bytes (kMaxFileBytes), one of several programs to kMaxBankBytes.
// Every mode that writes a dump or a bank checks its size here before the
// first byte goes out: the refusal that names the size, or nothing.
std::optional<Problem> findOutputTooLarge(size_t size, size_t programs);

// A bank as read: its bytes (those a hex text file spells, when it is one).
struct Bank {
  Bank() = default;
  Bank(const Bank&) = delete;  // `bytes` may point into `spelled`
  Bank& operator=(const Bank&) = delete;

  Bytes bytes;
  bool hasProgramDump = false;   // any of its messages is a program dump
  std::vector<uint8_t> spelled;  // holds the bytes of a hex text file
};

// Takes the file as the bank; one that holds no program dump as it stands
// but is hex text is read as the bytes it spells.
void readBank(const Bytes& file, Bank& bank);

// Whether any of the bank's messages is a program dump.
inline bool holdsProgramDump(const Bank& bank) { return bank.hasProgramDump; }

// How many messages a bank holds, and how many of them are program dumps.
struct BankCounts {
  size_t messages = 0;
  size_t programs = 0;
};
BankCounts countBankMessages(const Bank& bank);

// One program dump message of a bank.
struct BankProgram {
  SysexMessage message;
  size_t position = 0;  // among the bank's programs, from 1
  size_t sameAs = 0;    // position of an earlier byte-identical dump, or 0
};

// The first dump of each distinct content met so far, to tell a dump that
// is byte for byte an earlier one.  Its memory grows with the distinct
// dumps, not with the messages: any number of copies of one dump cost one
// entry.  The bank's bytes must outlive it.
class DistinctDumps {
 public:
  explicit DistinctDumps(const Bytes& file) : file_(file) {}
  // The position of the first dump met with the bytes of `message`; when
  // there is none, `message` becomes that dump at `position`, and 0.
  size_t findOrAdd(const SysexMessage& message, size_t position);

 private:
  // A dump as the table keeps it: where its message lies in the file, its
  // position among the programs and its hash.
  struct Entry {
    uint32_t offset = 0;
    uint32_t length = 0;
    uint32_t position = 0;  // 0: an empty slot
    uint32_t hash = 0;
  };
  void grow();

  Bytes file_;
  std::vector<Entry> slots_;  // open addressing, linear probing; a power of 2
  size_t used_ = 0;
};

// Visits a bank's program dumps one at a time in file order.
class BankProgramReader {
 public:
  // `sameAs` is found only when asked for.
  explicit BankProgramReader(const Bank& bank, bool findingDuplicates = false);
  // The next program dump into `program`; false after the last.
  bool next(BankProgram& program);
  // The messages visited so far, program dumps and others: after the last
  // program, every message of the bank.
  size_t messagesRead() const { return messagesRead_; }

 private:
  SysexMessageReader messages_;
  size_t position_ = 0;
  size_t messagesRead_ = 0;
  bool isFindingDuplicates_;
  DistinctDumps firstDumps_;
};

// A program's message as a file holding it alone is read: only the first
// 64,000 bytes count.
Bytes programBytes(const Bank& bank, const BankProgram& program);

// The message's bytes, the whole of them.
inline Bytes messageBytes(const Bank& bank, const BankProgram& program) {
  return messageBytes(bank.bytes, program.message);
}

}  // namespace tev
