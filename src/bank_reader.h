// Bank files: many System Exclusive messages in one file, as a capture tool
// saves the device's answer when it is asked to dump every program: program
// dumps with link tables and short requests and replies between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bytes.h"
#include "sysex_messages.h"

namespace tev {

// In the bank modes a file is read whole up to this size; a larger one is
// refused.
constexpr size_t kMaxBankBytes = 16 * 1024 * 1024;

// A bank as read: its bytes (those a hex text file spells, when it is one)
// and its messages.
struct Bank {
  Bank() = default;
  Bank(const Bank&) = delete;  // `bytes` may point into `spelled`
  Bank& operator=(const Bank&) = delete;

  Bytes bytes;
  std::vector<SysexMessage> messages;
  std::vector<uint8_t> spelled;  // holds the bytes of a hex text file
};

// Cuts the file into messages; a file that holds no program dump as it
// stands but is hex text is read as the bytes it spells.
void readBank(const Bytes& file, Bank& bank);

// Whether any of the bank's messages is a program dump.
bool holdsProgramDump(const Bank& bank);

// One program dump message of a bank.
struct BankProgram {
  size_t message = 0;   // index in Bank::messages
  size_t position = 0;  // among the bank's programs, from 1
  size_t sameAs = 0;    // position of an earlier byte-identical dump, or 0
};

// The bank's program dumps in file order; `sameAs` only when asked for.
std::vector<BankProgram> findBankPrograms(const Bank& bank, bool findingDuplicates = false);

// A program's message as a file holding it alone is read: only the first
// 64,000 bytes count.
Bytes programBytes(const Bank& bank, const BankProgram& program);

}  // namespace tev
