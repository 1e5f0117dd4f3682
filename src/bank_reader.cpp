/*
 * Reads a bank's bytes as a run of messages and hands out its program dumps one at a time in file
 * order. When asked, each dump also gets the position of an earlier byte-identical dump.
 * `DistinctDumps` keeps one hash-table entry per distinct dump, holding offsets back into the
 * bank's bytes rather than a copy of them. `readBank` must fill the `Bank` before any reader or
 * count is made from it. The size limits for written output, and the cut of a program to the size
 * of a one-program file, sit here too.
 */
#include "bank_reader.h"

#include <algorithm>
#include <cstring>

#include "file_access.h"
#include "hex_text.h"

namespace tev {

namespace {

// Offsets and positions are kept in 32 bits.
static_assert(uint64_t{kMaxBankBytes} < (uint64_t{1} << 32));

// A hash of the whole dump, taken eight bytes at a time: copies of one dump
// meet in one slot, and dumps that differ anywhere seldom do.
uint32_t hashOf(const Bytes& bytes) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  // Seeding with the size keeps dumps that share a prefix but differ in length from starting with
  // the same state.
  uint64_t h = bytes.size() * kMultiplier;
  size_t at = 0;
  for (uint64_t eight; at + 8 <= bytes.size(); at += 8) {
    std::memcpy(&eight, bytes.data() + at, 8);
    h = (h ^ eight) * kMultiplier;
    h ^= h >> 29;
  }
  // The last size % 8 bytes go in one at a time: a 20-byte dump takes two eight-byte steps above
  // and four single bytes here.
  for (; at < bytes.size(); ++at) h = (h ^ bytes.data()[at]) * kMultiplier;
  // Folds the high half down so the 32 bits kept depend on all 64 bits of the state.
  h ^= h >> 32;
  return static_cast<uint32_t>(h);
}

}  // namespace

std::optional<Problem> findOutputTooLarge(size_t size, size_t programs) {
  const bool isBank = programs > 1;
  if (size <= (isBank ? kMaxBankBytes : kMaxFileBytes)) return std::nullopt;
  // The last argument marks a bank (1) or a one-program file (0); a programs count of 0 or 1 is
  // judged against the single-file limit.
  return Problem(ProblemKind::kOutputTooLarge, std::string(), static_cast<long>(size), isBank ? 1 : 0);
}

Bytes programBytes(const Bank& bank, const BankProgram& program) {
  const Bytes message = messageBytes(bank, program);
  // Example: a 70,000-byte message yields only its first `kMaxFileBytes` bytes, as a file holding
  // that message alone would be read.
  return Bytes(message.data(), std::min(message.size(), kMaxFileBytes));
}

void readBank(const Bytes& file, Bank& bank) {
  bank.spelled.clear();
  bank.bytes = file;
  bank.hasProgramDump = holdsProgramDumpMessage(file);
  // Hex text is tried only when the raw bytes hold no dump, so a binary bank is never reread as
  // text.
  if (!bank.hasProgramDump && decodeHexText(file, false, bank.spelled)) {
    bank.bytes = Bytes(bank.spelled.data(), bank.spelled.size());
    bank.hasProgramDump = holdsProgramDumpMessage(bank.bytes);
  }
}

BankCounts countBankMessages(const Bank& bank) {
  BankCounts counts;
  SysexMessageReader messages(bank.bytes);
  for (SysexMessage m; messages.next(m);) {
    ++counts.messages;
    if (m.isProgramDump) ++counts.programs;
  }
  return counts;
}

size_t DistinctDumps::findOrAdd(const SysexMessage& message, size_t position) {
  // At most three quarters of the slots in use keeps the probes short.
  if (4 * (used_ + 1) > 3 * slots_.size()) grow();
  const Bytes bytes = messageBytes(file_, message);
  const uint32_t hash = hashOf(bytes);
  const size_t mask = slots_.size() - 1;
  // An empty slot always ends the probe, because `grow` keeps at least a quarter of the slots
  // free.
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    Entry& slot = slots_[i];
    if (slot.position == 0) {
      // The three 32-bit casts are lossless because of the `static_assert` on `kMaxBankBytes`.
      slot = {static_cast<uint32_t>(message.offset), static_cast<uint32_t>(message.length),
              static_cast<uint32_t>(position), hash};
      ++used_;
      return 0;
    }
    // Hash and length are compared first, so `memcmp` runs only on likely matches.
    if (slot.hash != hash || slot.length != bytes.size()) continue;
    if (std::memcmp(file_.data() + slot.offset, bytes.data(), bytes.size()) == 0) return slot.position;
  }
}

void DistinctDumps::grow() {
  // The first call makes 64 slots and later ones double the count, which keeps the size a power of
  // two for the mask.
  std::vector<Entry> old(std::max<size_t>(64, 2 * slots_.size()));
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Entry& e : old) {
    if (e.position == 0) continue;
    size_t i = e.hash & mask;
    while (slots_[i].position != 0) i = (i + 1) & mask;
    slots_[i] = e;
  }
}

BankProgramReader::BankProgramReader(const Bank& bank, bool findingDuplicates)
    : messages_(bank.bytes),
      isFindingDuplicates_(findingDuplicates),
      firstDumps_(bank.bytes) {}

bool BankProgramReader::next(BankProgram& program) {
  for (SysexMessage m; messages_.next(m);) {
    ++messagesRead_;
    if (!m.isProgramDump) continue;
    program.message = m;
    program.position = ++position_;
    // Every dump, duplicate or not, takes the next position; only `sameAs` tells the copies apart.
    program.sameAs = isFindingDuplicates_ ? firstDumps_.findOrAdd(m, position_) : 0;
    return true;
  }
  return false;
}

}  // namespace tev
