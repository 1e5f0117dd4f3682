// The QMX-7400 program dump, byte by byte: the one map of its format, a
// name for every offset in it, and MIDI words, the encoding of its values.
//
// MIDI words.  A program dump is one System Exclusive message, and every
// data byte of such a message has its top bit clear; so the device sends an
// 8-bit value as a MIDI word of two bytes, bit 0 of the first being bit 7 of
// the value and the low 7 bits of the second its bits 0 to 6 (200 = 0xC8 is
// sent as 0x01 0x48).  A value of two words (a time, a 16-bit bound) is two
// such words one after the other.
//
// The header, at fixed offsets from the message's 0xF0:
//   offset  bytes  field
//   0       1      0xF0, the start of the message
//   1       4      not interpreted
//   5       2      identity 0x41 0x42: the message is a program dump
//   7       2      not interpreted
//   9       2      algorithm number (word): 0..63 the user algorithms U1 to
//                  U64, 64..99 the factory algorithms F1 to F36
//   11             the name fields, of varying length (name_fields.h):
//                    program name, ended by 0x0D; then a run of 0x00/0x0D
//                    algorithm name, ended by 0x0D; then a run of 0x00/0x0D
//                    Quick Key names, 0x15 between two, ended by two 0x00
//                  at most 20 characters each; a 0x00 inside is skipped
//
// Every later part starts where the one before it ends, so its offsets are
// counted from its own start.
//
// The controller table, from the end of the name fields:
//   +0      2      count N (word), so at most 255 entries
//   +2      12*N   the entries, each three fields of two words:
//                    +0  source (word): 0..127 a MIDI controller, 128
//                        channel pressure, 140..151 the device's own sources
//                    +2  parameter number (word) of the parameter it moves
//                    +4  upper bound (two words)
//                    +8  lower bound (two words)
//
// After the controller table, from its end:
//   +0      6      the slots fk1, fk2, fk3: a parameter number each (word),
//                  255 for none
//   +6      2      unused
//   +8      2      the count of parameter words the dump holds (word)
//   +10            the module blocks, to the end of the message
//
// The module blocks: one for each module of the algorithm's layout, in
// layout order (the seven analog-section modules first), each as many words
// as its module type's block (catalog.h), parameter after parameter in
// catalog order, one word or two each.  A parameter number counts these
// words from 0.
//
// The distortion switch.  The master volume's block ("MVol", two words)
// holds its one value in either word: the first while the distortion is
// bypassed, the second while it is on.  The switch is the first word of the
// distortion's block ("Dist"), which the analog section puts 12 words (the
// Dist and EQ blocks) before the master volume's.  Setting the switch thus
// moves the master volume's value elsewhere: a program whose switch changed
// is decoded again.
//
// The message ends with 0xF7.  Bytes at or beyond the data read count as 0
// (bytes.h), so a dump cut short still decodes, its missing values as 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bytes.h"

namespace tev {

// ---- MIDI words ----

constexpr long kMidiWordBytes = 2;
// A word holds 0 to 255: parameter numbers, sources and counts alike.
constexpr int kMidiWordValues = 256;

// The 8-bit value of a MIDI word from its two bytes.
inline unsigned midiWordValue(uint8_t first, uint8_t second) {
  return ((first & 1u) << 7) | (second & 0x7Fu);
}

// The 8-bit value of the MIDI word at `pos` (0 to 255).
inline unsigned readMidiWord(const Bytes& b, long pos) {
  // One bounds test for a word that lies wholly inside the data, as nearly
  // every word does; at() settles the rest byte by byte.
  if (pos >= 0 && static_cast<size_t>(pos) + 1 < b.size())
    return midiWordValue(b.data()[pos], b.data()[pos + 1]);
  return midiWordValue(b.at(pos), b.at(pos + 1));
}

// Writes the low 8 bits of `value` as the MIDI word at `to[0]`, `to[1]`.
inline void writeMidiWord(uint8_t* to, unsigned value) {
  to[0] = static_cast<uint8_t>((value >> 7) & 1u);
  to[1] = static_cast<uint8_t>(value & 0x7Fu);
}

// ---- The header, from the message's 0xF0 ----

constexpr long kIdentityAt = 5;
inline constexpr uint8_t kProgramDumpIdentity[2] = {0x41, 0x42};
constexpr long kAlgorithmNumberAt = 9;
constexpr long kNameFieldsAt = 11;

// The name fields.
constexpr uint8_t kNameEnd = 0x0D;
// Skipped inside a name; a run of them and of kNameEnd follows a name, two
// of them end the Quick Key names.
constexpr uint8_t kNameFill = 0x00;
constexpr uint8_t kQuickKeySeparator = 0x15;
constexpr size_t kMostNameCharacters = 20;

// ---- The controller table, from its start ----

constexpr long kControllerCountAt = 0;
constexpr long kControllerEntriesAt = 2;
constexpr long kControllerEntryBytes = 12;
// The count is one word.
constexpr int kMostControllers = kMidiWordValues - 1;

// The fields of an entry, from the entry's start.
constexpr long kControllerSourceAt = 0;
constexpr long kControllerParameterAt = 2;
constexpr long kControllerUpperBoundAt = 4;
constexpr long kControllerLowerBoundAt = 8;

// Where entry `index` of the table at `tableAt` starts; with the count of
// entries for `index`, where the table ends.
constexpr long controllerEntryAt(long tableAt, long index) {
  return tableAt + kControllerEntriesAt + kControllerEntryBytes * index;
}

// ---- After the controller table, from its end ----

constexpr long kSlotsAt = 0;
constexpr int kSlotCount = 3;
constexpr int kNoSlotParameter = 255;
constexpr long kUnusedWordAt = 6;
constexpr long kParameterWordCountAt = 8;
constexpr long kModuleBlocksAt = 10;

// Where the word of slot `key` (1 for fk1 to 3 for fk3) lies, the controller
// table ending at `tableEnd`.
constexpr long slotAt(long tableEnd, int key) {
  return tableEnd + kSlotsAt + kMidiWordBytes * (key - 1);
}

// ---- The distortion switch ----

constexpr int kDistortionModuleNumber = -2;
// The switch is the distortion's first parameter, its block's first word.
constexpr size_t kDistortionSwitchParameter = 0;
// The master volume is the one parameter of this value type.
constexpr std::string_view kMasterVolumeValueType = "mvolDB";
// From the switch to the master volume's block: the Dist and EQ blocks.
constexpr long kDistortionSwitchBeforeMasterVolume = 12 * kMidiWordBytes;

// Where the master volume's value lies, its block starting at `blockAt`:
// its second word while the switch before it is on.
inline long masterVolumeValueAt(const Bytes& dump, long blockAt) {
  return readMidiWord(dump, blockAt - kDistortionSwitchBeforeMasterVolume) != 0
             ? blockAt + kMidiWordBytes
             : blockAt;
}

}  // namespace tev
