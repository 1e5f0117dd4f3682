#include "bank_reader.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

#include "file_io.h"
#include "hex_text.h"

namespace tev {

namespace {

// Offsets and positions are kept in 32 bits.
static_assert(kMaxBankBytes < (size_t{1} << 32));

std::string_view asText(const Bytes& bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

uint32_t hashOf(const Bytes& bytes) {
  const size_t h = std::hash<std::string_view>()(asText(bytes));
  return static_cast<uint32_t>(h ^ (static_cast<uint64_t>(h) >> 32));
}

void countMessages(Bank& bank) {
  bank.messageCount = bank.programCount = 0;
  SysexMessageReader messages(bank.bytes);
  for (SysexMessage m; messages.next(m);) {
    ++bank.messageCount;
    if (m.isProgramDump) ++bank.programCount;
  }
}

}  // namespace

Bytes programBytes(const Bank& bank, const BankProgram& program) {
  const Bytes message = messageBytes(bank, program);
  return Bytes(message.data(), std::min(message.size(), kMaxFileBytes));
}

void readBank(const Bytes& file, Bank& bank) {
  bank.spelled.clear();
  bank.bytes = file;
  countMessages(bank);
  if (!holdsProgramDump(bank) && decodeHexText(file, false, bank.spelled)) {
    bank.bytes = Bytes(bank.spelled.data(), bank.spelled.size());
    countMessages(bank);
  }
}

size_t DistinctDumps::findOrAdd(const SysexMessage& message, size_t position) {
  // At most three quarters of the slots in use keeps the probes short.
  if (4 * (used_ + 1) > 3 * slots_.size()) grow();
  const Bytes bytes = messageBytes(file_, message);
  const uint32_t hash = hashOf(bytes);
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    Entry& slot = slots_[i];
    if (slot.position == 0) {
      slot = {static_cast<uint32_t>(message.offset), static_cast<uint32_t>(position), hash};
      ++used_;
      return 0;
    }
    if (slot.hash != hash) continue;
    const Bytes first = messageBytes(file_, readSysexMessageAt(file_, slot.offset));
    if (first.size() == bytes.size() && std::memcmp(first.data(), bytes.data(), bytes.size()) == 0)
      return slot.position;
  }
}

void DistinctDumps::grow() {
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
    : file_(bank.bytes),
      messages_(bank.bytes),
      isFindingDuplicates_(findingDuplicates),
      firstDumps_(bank.bytes) {}

bool BankProgramReader::next(BankProgram& program) {
  for (SysexMessage m; messages_.next(m);) {
    if (!m.isProgramDump) continue;
    program.message = m;
    program.position = ++position_;
    program.sameAs = isFindingDuplicates_ ? firstDumps_.findOrAdd(m, position_) : 0;
    return true;
  }
  return false;
}

}  // namespace tev
