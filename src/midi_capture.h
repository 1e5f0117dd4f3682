// What --receive makes of the bytes that come from the device.
//
// The device sends a program dump as one System Exclusive message (0xF0,
// the identity bytes 0x41 0x42 at offsets 5 and 6, ..., 0xF7).  Around it
// the line may carry other traffic: active sensing and clock (realtime
// bytes, which may even fall between the bytes of a message and are passed
// over), controller moves and program changes, and System Exclusive
// messages that are no program dump.  A dump that another status byte
// interrupts, or that the silence of the line ends, is cut short: it is
// never taken for a program; nor is one longer than a dump file may be
// (kMaxFileBytes), which no device sends and no mode of TEV would read.
//
// Memory stays bounded: a program is handed on as soon as it is complete,
// other messages are only counted, and the programs of one capture add up
// to the bank limit (kMaxBankBytes) at most.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bank_reader.h"
#include "bytes.h"
#include "file_access.h"

namespace tev {

enum class CaptureEventKind {
  kProgram,       // a complete program dump: `bytes`
  kOtherMessage,  // a message that is no program dump: its `status` byte, `length` when known
  kCutShort,      // a program dump cut short after `length` bytes, left out
  kTooLong,       // a program dump that passed kMaxFileBytes, left out
  kBankFull,      // the next program would pass the bank limit; nothing more is taken
};

struct CaptureEvent {
  CaptureEventKind kind{};
  std::vector<uint8_t> bytes;  // kProgram: the message, 0xF0 to 0xF7
  uint8_t status = 0;          // kOtherMessage: its first byte
  size_t length = 0;           // kOtherMessage (0: not counted), kCutShort, kTooLong
};

class DumpCapture {
 public:
  explicit DumpCapture(size_t maxBankBytes = kMaxBankBytes) : maxBankBytes_(maxBankBytes) {}

  // Takes bytes that came at `time` (seconds) and appends what they
  // complete to `events`, in order.  After kBankFull every byte is passed
  // over.
  void feed(const Bytes& bytes, double time, std::vector<CaptureEvent>& events);
  // The line has fallen silent or gone: a program dump under way is cut
  // short (a kCutShort event).
  void finish(std::vector<CaptureEvent>& events);

  // Whether any byte other than a realtime one came, and when the last did:
  // the line's silence is measured from it (a device keeps sending active
  // sensing when it has nothing to say).
  bool hasTraffic() const { return hasTraffic_; }
  double lastTrafficTime() const { return lastTrafficTime_; }

  size_t receivedBytes() const { return receivedBytes_; }  // every byte, realtime ones too
  size_t programCount() const { return programCount_; }
  size_t programBytes() const { return programBytes_; }    // of the programs taken
  // The bytes of the program dump under way, 0 when none is.
  size_t dumpUnderWayBytes() const { return state_ == State::kDump ? message_.size() : 0; }
  bool isBankFull() const { return state_ == State::kFull; }

 private:
  enum class State {
    kIdle,          // between messages (or inside one that is no dump)
    kSysexStart,    // the first bytes of a System Exclusive message, kept
                    // until its identity bytes tell whether it is a dump
    kDump,          // inside a program dump
    kOtherSysex,    // inside a System Exclusive message that is no dump
    kTooLong,       // inside a program dump too long to keep
    kFull,          // the bank limit was reached
  };

  void takeByte(uint8_t byte, std::vector<CaptureEvent>& events);
  void takeDumpData(const uint8_t* data, size_t count, std::vector<CaptureEvent>& events);
  void endMessageUnderWay(std::vector<CaptureEvent>& events);
  void finishSysex(std::vector<CaptureEvent>& events);

  size_t maxBankBytes_;
  State state_ = State::kIdle;
  std::vector<uint8_t> message_;  // kSysexStart, kDump: the message so far
  size_t otherLength_ = 0;        // kOtherSysex: its length so far
  bool hasTraffic_ = false;
  double lastTrafficTime_ = 0;
  size_t receivedBytes_ = 0;
  size_t programCount_ = 0;
  size_t programBytes_ = 0;
};

}  // namespace tev
