// Algorithm link table files: the modules and wiring of a user algorithm,
// which the device sends in a System Exclusive message of its own.
//
// The message's seventh byte is 0x53; it stands first in the file or after a
// leading 8-byte message.  Its body (after those seven bytes) holds two
// unread bytes, the node number where the second DSP chip begins, one unread
// byte, then the link records, each
//   module number (0x7F: a routing node; 0xF7: end of table), n inputs,
//   output count, n links of (source node, source output).
// Nodes 0 and 1 are the device's left and right input, so node k is record
// k - 2; the last routing node feeds the master mix.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "algorithm_layout.h"
#include "bytes.h"
#include "problem.h"

namespace tev {

// A link table file as read, with where its body starts.
struct LinkTable {
  std::vector<uint8_t> bytes;
  long bodyAt = 0;
  Bytes view() const { return Bytes(bytes.data(), bytes.size()); }
};

// Validates a link table file's bytes: the message's start, and the end
// mark after the last record.  Nothing, or kLinkTableNotValid (no link
// table message where one must start) or kLinkTableCutShort (the records
// run to the end of the bytes without the end mark).
std::optional<ProblemKind> validateLinkTable(std::vector<uint8_t> bytes, LinkTable& table);

// The layout of user algorithm U<number> from its link table, or nothing
// when the table holds more module records than a program can (29).
std::optional<AlgorithmLayout> userAlgorithmLayout(int number, const LinkTable& table);

}  // namespace tev
