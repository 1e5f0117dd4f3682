// Algorithm layouts: which modules a program holds, in dump order, and for a
// user algorithm how they are wired.
//
// Algorithm numbers 0 to 63 in a dump are the user algorithms U1 to U64,
// whose layout comes from a separate link table file (link_table.h); 64 to
// 99 are the factory algorithms F1 to F36, built in (factory_layouts.h).
// Every layout starts with the seven analog-section modules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "bytes.h"

namespace tev {

constexpr int kFactoryAlgorithmCount = 36;
constexpr int kUserAlgorithmCount = 64;
// A program has room for this many modules, the analog section included.
constexpr size_t kMostModules = 36;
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

// A layout of the seven analog-section modules alone, for algorithm
// `number` of its kind; the algorithm's own modules follow them.
AlgorithmLayout startAlgorithmLayout(bool isUser, int number);

}  // namespace tev
