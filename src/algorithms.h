// Algorithm structure: which modules a program holds, in dump order.
//
// Algorithm numbers 0 to 63 are the user algorithms U1 to U64, whose wiring
// comes from a separate link table file; 64 to 99 are the factory algorithms
// F1 to F36, built in.  The module array starts with the seven analog-section
// modules; mtraxIIstart is the array index where the second DSP chip's
// modules begin (0 for a program on one chip).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sink.h"

namespace tev {

using ModuleArray = std::array<int, 36>;

// The count of the module array, or -1 when the structure cannot be
// determined.  `fn` is the link file name (empty when none was given).
int getModuleArray(Sink& out, int id, ModuleArray& a, const std::string& fn, int* mtraxIIstart);
// `id` is the factory row 0..35; mtraxIIstart may be null.
int getFactoryModuleArray(int id, ModuleArray& a, int* mtraxIIstart);
// From the link table file `fn`.  -1, with the array all zeros and
// mtraxIIstart untouched, when the file cannot be read or validated, or when
// it holds more module records than the array has room for (29).
int getUserAlgorithmModuleArray(Sink& out, const std::string& fn, ModuleArray& a,
                                int* mtraxIIstart);

// Reads a link table file whole (at most 64,000 bytes).  Returns the count
// read and sets *start to the body position (7, or 15 after a leading 8-byte
// message); or -1 after printing why (nothing for an empty name), with
// rbuff empty and *start unchanged.
int readAlgorithmLinkTable(Sink& out, const std::string& algFileName, std::vector<uint8_t>& rbuff,
                           int* start);

}  // namespace tev
