// The name fields at the front of a program dump.
//
//   offset 0..4   0xF0 and four bytes, not interpreted
//   offset 5, 6   identity bytes 0x41 0x42
//   offset 9..10  algorithm number, a MIDI word
//   offset 11     program name, ended by 0x0D; then a run of 0x00/0x0D
//                 algorithm name, ended by 0x0D; then a run of 0x00/0x0D
//                 Quick Key names, ended by two 0x00
//   then          the controller table
#pragma once

#include "bytes.h"
#include "program.h"

namespace tev {

constexpr long kNameFieldsAt = 11;

// Decodes the three name fields (at most 20 characters each, 0x00 bytes
// skipped; every character outside 0x20..0x7E shown as "`", except 0x15 in
// the Quick Key names, which separates them and shows as "/") and returns
// the offset of the controller table.
long decodeNameFields(const Bytes& dump, NameFields& names);

}  // namespace tev
