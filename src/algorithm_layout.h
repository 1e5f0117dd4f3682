// Algorithm layouts: which modules a program holds, in dump order, and for a
// user algorithm how they are wired.
//
// Algorithm numbers 0 to 63 in a dump are the user algorithms U1 to U64,
// whose layout comes from a separate link table file that the device sends
// on its own; 64 to 99 are the factory algorithms F1 to F36, built in.  Every
// layout starts with the seven analog-section modules.
//
// Link table file: a System Exclusive message whose seventh byte is 0x53,
// first in the file or after a leading 8-byte message.  Its body (after those
// seven bytes) holds two unread bytes, the node number where the second DSP
// chip begins, one unread byte, then the link records, each
//   module number (0x7F: a routing node; 0xF7: end of table), n inputs,
//   output count, n links of (source node, source output).
// Nodes 0 and 1 are the device's left and right input, so node k is record
// k - 2; the last routing node feeds the master mix.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bytes.h"

namespace tev {

constexpr int kFactoryAlgorithmCount = 36;
constexpr int kUserAlgorithmCount = 64;
// The module byte of a routing node, and the byte that ends a link table.
constexpr uint8_t kRoutingNodeByte = 0x7F;
constexpr uint8_t kEndOfLinkTable = 0xF7;

// Where one module input takes its signal from.
struct InputLink {
  int sourceNode = 0;    // 0, 1: the device's input; k >= 2: record k - 2
  int sourceOutput = 0;  // the source's output number, from 1; for the
                         // device's input 2 means right, anything else left
};

struct LinkRecord {
  int moduleByte = 0;  // catalog number, or kRoutingNodeByte
  int outputs = 0;
  std::vector<InputLink> inputs;
  long recordAt = 0;  // byte offset in the link table file
};

struct AlgorithmLayout {
  bool isUser = false;
  int number = 0;                  // 1..36 for F1..F36, 1..64 for U1..U64
  std::vector<int> moduleNumbers;  // catalog numbers in dump order
  // Index in moduleNumbers of the first module on the second DSP chip (the
  // KTL-440 card); 0 for a program on one chip.
  int secondChipStart = 0;
  bool zarnelEditionOnly = false;  // F1, F28 and F34 to F36
  std::vector<LinkRecord> linkRecords;  // user algorithms: every record before the end mark
};

// The layout of factory algorithm F<number>, or nothing outside 1..36.
std::optional<AlgorithmLayout> factoryAlgorithmLayout(int number);

// A link table file as read, with where its body starts.
struct LinkTable {
  std::vector<uint8_t> bytes;
  long bodyAt = 0;
  Bytes view() const { return Bytes(bytes.data(), bytes.size()); }
};

enum class LinkTableProblem {
  kNone,
  kNoFileNamed,
  kCannotOpen,
  kCannotValidate,  // no link table message where one must start
  kCutShort,        // the records run to the end of the bytes without the end mark
};

// Reads and validates a link table file (at most 64,000 bytes).
LinkTableProblem readLinkTable(const std::string& fileName, LinkTable& table);
// Validates link table bytes already read: the message's start, and the end
// mark after the last record.
LinkTableProblem validateLinkTable(std::vector<uint8_t> bytes, LinkTable& table);
// The listing's line for a problem ("" for none and for no file named).
std::string renderLinkTableProblem(LinkTableProblem problem, const std::string& fileName);

// The layout of user algorithm U<number> from its link table, or nothing
// when the table holds more module records than a program can (29).
std::optional<AlgorithmLayout> userAlgorithmLayout(int number, const LinkTable& table);

}  // namespace tev
