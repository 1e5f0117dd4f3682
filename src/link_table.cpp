#include "link_table.h"

#include "catalog.h"
#include "file_access.h"
#include "hex_text.h"

namespace tev {

namespace {

// The first link record follows the body's four header bytes.
constexpr long kFirstRecordAt = 4;

// Where the link table's body starts, or 0 when the bytes hold none: the
// link table message (0x53 after the System Exclusive header) comes first,
// or after a leading 8-byte message; bytes not read never match.
long findLinkTableBody(const Bytes& b) {
  if (b.at(0) == 0xF0 && b.at(6) == 0x53) return 7;
  if (b.at(7) == 0xF7 && b.at(8) == 0xF0 && b.at(14) == 0x53) return 15;
  return 0;
}

}  // namespace

std::optional<ProblemKind> validateLinkTable(std::vector<uint8_t> bytes, LinkTable& table) {
  table = LinkTable();
  long bodyAt = findLinkTableBody(Bytes(bytes.data(), bytes.size()));
  // A link table saved as hex text stands for the bytes it spells.
  std::vector<uint8_t> spelled;
  if (bodyAt == 0 &&
      decodeHexText(Bytes(bytes.data(), bytes.size()), bytes.size() >= kMaxFileBytes, spelled)) {
    bodyAt = findLinkTableBody(Bytes(spelled.data(), spelled.size()));
    if (bodyAt != 0) bytes = std::move(spelled);
  }
  if (bodyAt == 0) return ProblemKind::kLinkTableNotValid;
  table.bodyAt = bodyAt;
  // A table cut short would silently lose the modules of its missing records.
  const Bytes b(bytes.data(), bytes.size());
  long at = table.bodyAt + kFirstRecordAt;
  while (at < static_cast<long>(b.size()) && b.at(at) != kEndOfLinkTable) at += 3 + 2L * b.at(at + 1);
  if (at >= static_cast<long>(b.size())) {
    table = LinkTable();
    return ProblemKind::kLinkTableCutShort;
  }
  table.bytes = std::move(bytes);
  return std::nullopt;
}

std::optional<AlgorithmLayout> userAlgorithmLayout(int number, const LinkTable& table) {
  AlgorithmLayout layout = startAlgorithmLayout(true, number);
  const Bytes b = table.view();
  const long size = static_cast<long>(b.size());
  for (long at = table.bodyAt + kFirstRecordAt; at < size;) {
    const uint8_t moduleByte = b.at(at);
    if (moduleByte == kEndOfLinkTable) break;
    LinkRecord& record = layout.linkRecords.emplace_back();
    record.moduleByte = moduleByte;
    record.outputs = b.at(at + 2);
    record.recordAt = at;
    const int inputs = b.at(at + 1);
    record.inputs.resize(static_cast<size_t>(inputs));
    for (int k = 0; k < inputs; ++k)
      record.inputs[static_cast<size_t>(k)] = {b.at(at + 3 + 2L * k), b.at(at + 4 + 2L * k)};
    at += 3 + 2L * inputs;
    if (moduleByte == kRoutingNodeByte) continue;
    if (layout.moduleNumbers.size() == kMostModules) return std::nullopt;
    layout.moduleNumbers.push_back(moduleByte);
  }

  // Node k is module k + 5: the seven analog modules come first and the two
  // input nodes have no module.  A second chip that would begin after the
  // last module is not used.
  int secondChip = b.at(table.bodyAt + 2);
  if (secondChip != 0) secondChip += 5;
  layout.secondChipStart =
      secondChip == static_cast<int>(layout.moduleNumbers.size()) ? 0 : secondChip;
  return layout;
}

}  // namespace tev
