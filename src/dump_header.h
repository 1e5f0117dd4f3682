// The fixed front of a program dump: algorithm number and the name fields.
//
//   offset 0..4   0xF0 and four bytes, not interpreted
//   offset 5, 6   identity bytes 0x41 0x42
//   offset 9..10  algorithm number, a MIDI word
//   offset 11     program name, ended by 0x0D; then a run of 0x00/0x0D
//                 algorithm name, ended by 0x0D; then a run of 0x00/0x0D
//                 Quick Key names, ended by two 0x00
//   then          the controller table (ccpos)
#pragma once

#include <string>

#include "chain.h"
#include "midi.h"
#include "options.h"

namespace tev {

struct NameFields {
  std::string ProgramName;
  std::string AlgorithmName;
  std::string QuickKeyNames;
};

// Copies the three name fields (at most 20 characters each, 0x00 skipped)
// and returns the position of the controller table.
long getStrings(const Bytes& buff, long startpos, NameFields& names);
long getNextStart(const Bytes& buff, long i, int delim);
// Every character outside 0x20..0x7E becomes "`".
void fixFubarChars(std::string& s);

// Decodes and lists the dump; returns the user algorithm number (1..64) or
// 0 for a factory algorithm.  The decoded program is stored in `program`.
int doTEV(Run& run, const Bytes& buff, const std::string& fileName,
          const std::string& algorithmFile, Program& program);

}  // namespace tev
