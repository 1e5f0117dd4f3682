// The name fields at the front of a program dump, from offset kNameFieldsAt
// to the controller table (dump_layout.h maps them).
#pragma once

#include "bytes.h"
#include "dump_layout.h"
#include "program.h"

namespace tev {

// Decodes the three name fields (at most 20 characters each, 0x00 bytes
// skipped; every character outside 0x20..0x7E shown as "`", except 0x15 in
// the Quick Key names, which separates them and shows as "/") and returns
// the offset of the controller table.
long decodeNameFields(const Bytes& dump, NameFields& names);

}  // namespace tev
