#include "bank_reader.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "file_io.h"
#include "hex_text.h"

namespace tev {

Bytes programBytes(const Bank& bank, const BankProgram& program) {
  const Bytes message = messageBytes(bank.bytes, bank.messages[program.message]);
  return Bytes(message.data(), std::min(message.size(), kMaxFileBytes));
}

bool holdsProgramDump(const Bank& bank) {
  return std::any_of(bank.messages.begin(), bank.messages.end(),
                     [](const SysexMessage& m) { return m.isProgramDump; });
}

void readBank(const Bytes& file, Bank& bank) {
  bank.spelled.clear();
  bank.bytes = file;
  bank.messages = findSysexMessages(file);
  if (!holdsProgramDump(bank) && decodeHexText(file, false, bank.spelled)) {
    bank.bytes = Bytes(bank.spelled.data(), bank.spelled.size());
    bank.messages = findSysexMessages(bank.bytes);
  }
}

std::vector<BankProgram> findBankPrograms(const Bank& bank, bool findingDuplicates) {
  std::vector<BankProgram> programs;
  std::unordered_map<std::string_view, size_t> firstWithBytes;
  for (size_t i = 0; i < bank.messages.size(); ++i) {
    if (!bank.messages[i].isProgramDump) continue;
    BankProgram& p = programs.emplace_back();
    p.message = i;
    p.position = programs.size();
    if (!findingDuplicates) continue;
    const Bytes b = messageBytes(bank.bytes, bank.messages[i]);
    const std::string_view key(reinterpret_cast<const char*>(b.data()), b.size());
    const auto [found, isNew] = firstWithBytes.emplace(key, p.position);
    if (!isNew) p.sameAs = found->second;
  }
  return programs;
}

}  // namespace tev
