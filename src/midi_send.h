// What --send sends, and when.
//
// A file's program dumps are sent as they stand, each a whole System
// Exclusive message; anything else in the file (link tables, requests) is
// left out.  The device takes a message at the pace of its MIDI cable,
// 31,250 baud of 10-bit bytes, and needs a moment after each to store it:
// a message goes out only when the one before it has had its time on the
// cable and the gap after it.
#pragma once

#include <cstddef>
#include <vector>

#include "bank_reader.h"
#include "bytes.h"

namespace tev {

// A MIDI cable carries 31,250 bits a second, 10 for each byte.
constexpr double kCableBytesPerSecond = 3125;

// The time that `bytes` bytes take on a MIDI cable.
inline double cableSeconds(size_t bytes) { return static_cast<double>(bytes) / kCableBytesPerSecond; }

// The program dumps of a file to send: the first, or with --all every one.
struct ProgramsToSend {
  std::vector<Bytes> messages;  // in file order; empty when nothing may be sent
  // Why nothing may be sent: the file holds no program dump, or one of
  // those to send lacks its closing 0xF7 (its position among the file's
  // programs, from 1).
  bool holdsNoProgram = false;
  size_t cutShortPosition = 0;
  size_t programsInFile = 0;
  size_t otherMessages = 0;  // messages of the file that are no program dump
};

// The first program, every one (`isWholeBank`), or the one at `position`
// (from 1; 0: none named).
ProgramsToSend chooseProgramsToSend(const Bank& bank, bool isWholeBank, size_t position = 0);

// When each message goes out, in seconds after the first, and when the last
// has left the cable: message i follows message i-1 after its cable time
// plus the gap.
struct SendSchedule {
  std::vector<double> startTimes;
  double endTime = 0;
};

SendSchedule planSendSchedule(const std::vector<Bytes>& messages, double gapSeconds);

}  // namespace tev
