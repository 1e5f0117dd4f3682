#include "algorithm_layout.h"

#include <cstdio>

#include "catalog.h"
#include "file_io.h"
#include "hex_text.h"

namespace tev {

namespace {

// Every program starts with the analog section, in this order: Comp, Dist,
// EQ, MVol, FxL, NGt, MMix.
constexpr int kAnalogSection[] = {-1, -2, -3, -4, -5, -6, -7};
constexpr size_t kAnalogModules = sizeof kAnalogSection / sizeof kAnalogSection[0];
// A program has room for this many modules, the analog section included.
constexpr size_t kMostModules = 36;
// The first link record follows the body's four header bytes.
constexpr long kFirstRecordAt = 4;

// Row k is F(k+1), algorithm number k + 64: the module numbers after the
// analog section, in dump order.  Zero entries are unused.
constexpr int16_t kFactoryModules[kFactoryAlgorithmCount][kMostModules] = {
    // F1: Cab DCho Dly1 4x2 MVrb 4x2
    {88, 31, 24, 104, 10, 104},
    // F2: Pch 2x1 4PCho 5x2 Dly2 Pan 4x2
    {40, 100, 32, 110, 20, 81, 104},
    // F3: DCho DDtn 5x2 Dly5 Pan 4x2
    {31, 44, 110, 56, 81, 104},
    // F4: Pch 2x1 4PCho 5x2 4TDly2 6x2
    {40, 100, 32, 110, 22, 111},
    // F5: PEQ1 4VDtn 5x2 2TDly5 4x2
    {67, 47, 110, 57, 104},
    // F6: PEQ3 DCho 3x2 2TDly5 STrm 5x2
    {68, 31, 109, 57, 82, 110},
    // F7: Gig
    {12},
    // F8: SGig
    {15},
    // F9: SCho 4x2 SDly2 4x2 2x1 MVrb 4x2
    {33, 104, 23, 104, 100, 10, 104},
    // F10: SFla 4x2 SDly2 4x2 2x1 MVrb 4x2
    {73, 104, 23, 104, 100, 10, 104},
    // F11: SPch 4x2 SDly2 4x2 2x1 MVrb 4x2
    {42, 104, 23, 104, 100, 10, 104},
    // F12: SPha 4x2 SDly2 4x2 2x1 MVrb 4x2
    {76, 104, 23, 104, 100, 10, 104},
    // F13: 2x1 Dly2 2x1 4PCho 4PFla 8x2
    {100, 20, 100, 32, 72, 105},
    // F14: Inv PEQ3 DDtn 3x2 2x1 2TDly2 4x1 MVrb 6x2
    {112, 68, 44, 109, 100, 21, 102, 10, 111},
    // F15: 2x1 PEQ3 2TDly2 MVrb MVrb 6x2
    {100, 68, 21, 10, 10, 111},
    // F16: 2x1 PEQ3 TWah Yodl DCho 3x2 SDly2 4x2
    {100, 68, 62, 35, 31, 109, 23, 104},
    // F17: 2x1 Cho 2x1 Arp Arp 3x2 SDly 4x2
    {100, 30, 100, 48, 48, 109, 55, 104},
    // F18: 2x1 Smpl5 GEQ15 Inv
    {100, 52, 64, 112},
    // F19: 2x1 Cho 2x1 DPch 4x2 4TDly2 6x2
    {100, 30, 100, 41, 104, 22, 111},
    // F20: Pha 2x1 DCho 3x1 2TDly5 5x2 Pan Pan 6x2
    {74, 100, 31, 101, 57, 110, 81, 81, 111},
    // F21: 2x1 2TDly2 3x2 4PCho 4PCho 10x2
    {100, 21, 109, 32, 32, 114},
    // F22: Cho 2x1 2TDly1 SDtn 4TDly1 4TDly2 12x2
    {30, 100, 25, 45, 26, 22, 106},
    // F23: MDly 2x2 SBig 4x2
    {78, 108, 14, 104},
    // F24: Yodl 2TDly2 3x1 Big 5x2
    {35, 21, 101, 11, 110},
    // F25: TWah 2TDly2 3x1 Big 5x2
    {62, 21, 101, 11, 110},
    // F26: AWah Dtn 2x1 4PCho 5x2 SDly2 5x2
    {37, 43, 100, 32, 110, 23, 110},
    // F27: 4PCho 5x2 2x1 Dly1 2x1 Dly1 SDuc 4x2
    {32, 110, 100, 24, 100, 24, 95, 104},
    // F28: Dly2 2x1 Big SDuc 3x2
    {20, 100, 11, 95, 109},
    // F29: the analog section alone
    {},
    // F30: Tone
    {9},
    // F31: 2x1 DCho DFla DPha DDtn DPch 12x2 Dly5 Pan 4x2
    {100, 31, 71, 75, 44, 41, 106, 56, 81, 104},
    // F32: 2x1 PYdl PEQ3 SMDly SDuc 4x2 STrm SGtRv 4x2
    {100, 36, 68, 79, 95, 104, 82, 18, 104},
    // F33: 3x1 HPF LPF Dly2 Pan Inv HPF LPF Dly2 Pan Inv 6x2 STrm SGig 4x2
    {101, 66, 65, 20, 81, 112, 66, 65, 20, 81, 112, 111, 82, 15, 104},
    // F34: Ydl2 4TDly2 5x2
    {85, 22, 110},
    // F35: Pch2 2x1 2TDly2 3x2
    {87, 100, 21, 109},
    // F36: Harm 2x1 4TDly5 5x2
    {86, 100, 58, 110},
};

// Where the link table's body starts, or 0 when the bytes hold none: the
// link table message (0x53 after the System Exclusive header) comes first,
// or after a leading 8-byte message; bytes not read never match.
long findLinkTableBody(const Bytes& b) {
  if (b.at(0) == 0xF0 && b.at(6) == 0x53) return 7;
  if (b.at(7) == 0xF7 && b.at(8) == 0xF0 && b.at(14) == 0x53) return 15;
  return 0;
}

AlgorithmLayout startLayout(bool isUser, int number) {
  AlgorithmLayout layout;
  layout.isUser = isUser;
  layout.number = number;
  layout.moduleNumbers.reserve(kMostModules);
  layout.moduleNumbers.assign(kAnalogSection, kAnalogSection + kAnalogModules);
  return layout;
}

}  // namespace

std::optional<AlgorithmLayout> factoryAlgorithmLayout(int number) {
  if (number < 1 || number > kFactoryAlgorithmCount) return std::nullopt;
  AlgorithmLayout layout = startLayout(false, number);
  for (int16_t m : kFactoryModules[number - 1])
    if (m != 0) layout.moduleNumbers.push_back(m);
  // F31 to F33 run their later modules on the KTL-440's second chip.
  switch (number) {
    case 31: layout.secondChipStart = 11; break;  // from DDtn
    case 32: layout.secondChipStart = 13; break;  // from STrm
    case 33: layout.secondChipStart = 20; break;  // from SGig
    default: break;
  }
  layout.zarnelEditionOnly = number == 1 || number == 28 || number >= 34;
  return layout;
}

LinkTableProblem readLinkTable(const std::string& fileName, LinkTable& table) {
  table = LinkTable();
  if (fileName.empty()) return LinkTableProblem::kNoFileNamed;
  std::vector<uint8_t> bytes;
  if (!readFileBytes(fileName, kMaxFileBytes, bytes)) return LinkTableProblem::kCannotOpen;
  return validateLinkTable(std::move(bytes), table);
}

LinkTableProblem validateLinkTable(std::vector<uint8_t> bytes, LinkTable& table) {
  table = LinkTable();
  long bodyAt = findLinkTableBody(Bytes(bytes.data(), bytes.size()));
  // A link table saved as hex text stands for the bytes it spells.
  std::vector<uint8_t> spelled;
  if (bodyAt == 0 &&
      decodeHexText(Bytes(bytes.data(), bytes.size()), bytes.size() >= kMaxFileBytes, spelled)) {
    bodyAt = findLinkTableBody(Bytes(spelled.data(), spelled.size()));
    if (bodyAt != 0) bytes = std::move(spelled);
  }
  if (bodyAt == 0) return LinkTableProblem::kCannotValidate;
  table.bodyAt = bodyAt;
  // A table cut short would silently lose the modules of its missing records.
  const Bytes b(bytes.data(), bytes.size());
  long at = table.bodyAt + kFirstRecordAt;
  while (at < static_cast<long>(b.size()) && b.at(at) != kEndOfLinkTable) at += 3 + 2L * b.at(at + 1);
  if (at >= static_cast<long>(b.size())) {
    table = LinkTable();
    return LinkTableProblem::kCutShort;
  }
  table.bytes = std::move(bytes);
  return LinkTableProblem::kNone;
}

std::string renderLinkTableProblem(LinkTableProblem problem, const std::string& fileName) {
  const char* format = nullptr;
  switch (problem) {
    case LinkTableProblem::kCannotOpen:
      format = "# ERROR: Cannot open algorithm link table file [%s]\n";
      break;
    case LinkTableProblem::kCannotValidate:
      format = "# ERROR: Cannot validate midi buffer data in file [%s]\n";
      break;
    case LinkTableProblem::kCutShort:
      format = "# ERROR: Algorithm link table file [%s] is cut short\n";
      break;
    case LinkTableProblem::kNone:
    case LinkTableProblem::kNoFileNamed:
      return std::string();
  }
  std::string line = format;
  line.replace(line.find("%s"), 2, fileName);
  return line;
}

std::optional<AlgorithmLayout> userAlgorithmLayout(int number, const LinkTable& table) {
  AlgorithmLayout layout = startLayout(true, number);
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
