#include "midi_capture.h"

#include <algorithm>
#include <utility>

#include "decode.h"

namespace tev {

namespace {

constexpr uint8_t kStartOfExclusive = 0xF0;
constexpr uint8_t kEndOfExclusive = 0xF7;
constexpr uint8_t kFirstRealtime = 0xF8;
// A System Exclusive message is known for a program dump or not once its
// identity bytes (offsets 5 and 6) are in.
constexpr size_t kIdentityBytes = 7;

bool isStatusByte(uint8_t byte) { return byte >= 0x80; }

}  // namespace

void DumpCapture::feed(const Bytes& bytes, double time, std::vector<CaptureEvent>& events) {
  receivedBytes_ += bytes.size();
  const uint8_t* data = bytes.data();
  const size_t size = bytes.size();
  for (size_t i = 0; i < size && state_ != State::kFull;) {
    const uint8_t byte = data[i];
    if (byte >= kFirstRealtime) {
      ++i;
      continue;
    }
    hasTraffic_ = true;
    lastTrafficTime_ = time;
    if (state_ == State::kTooLong && !isStatusByte(byte)) {
      ++i;
      continue;
    }
    if (state_ == State::kDump && !isStatusByte(byte)) {
      // The data bytes of a dump are taken a run at a time, up to the next
      // status byte: a flood is taken as fast as it comes.
      size_t end = i + 1;
      while (end < size && !isStatusByte(data[end])) ++end;
      takeDumpData(data + i, end - i, events);
      i = end;
      continue;
    }
    takeByte(byte, events);
    ++i;
  }
}

void DumpCapture::takeDumpData(const uint8_t* data, size_t count, std::vector<CaptureEvent>& events) {
  // The closing 0xF7 must still fit, in the dump and in the bank.
  if (message_.size() + count + 1 > kMaxFileBytes) {
    events.push_back({CaptureEventKind::kTooLong, {}, 0, message_.size() + count});
    message_ = {};
    state_ = State::kTooLong;
    return;
  }
  const size_t used = programBytes_ + message_.size();
  const size_t room = used + 1 < maxBankBytes_ ? maxBankBytes_ - used - 1 : 0;
  message_.insert(message_.end(), data, data + std::min(count, room));
  if (count <= room) return;
  state_ = State::kFull;
  message_ = {};
  events.push_back({CaptureEventKind::kBankFull, {}, 0, 0});
}

void DumpCapture::finish(std::vector<CaptureEvent>& events) {
  if (state_ != State::kFull) endMessageUnderWay(events);
}

void DumpCapture::takeByte(uint8_t byte, std::vector<CaptureEvent>& events) {
  const bool isInsideSysex = state_ == State::kSysexStart || state_ == State::kDump ||
                             state_ == State::kOtherSysex || state_ == State::kTooLong;
  if (byte == kEndOfExclusive && isInsideSysex) {
    finishSysex(events);
    return;
  }
  if (isStatusByte(byte)) {
    // Any other status byte ends the message under way.
    endMessageUnderWay(events);
    if (byte == kStartOfExclusive) {
      state_ = State::kSysexStart;
      message_.assign(1, byte);
    } else {
      // A channel or system common message (or a stray 0xF7): its data
      // bytes, and those of running status after it, are passed over.
      events.push_back({CaptureEventKind::kOtherMessage, {}, byte, byte == kEndOfExclusive ? 1u : 0u});
    }
    return;
  }
  switch (state_) {
    case State::kSysexStart:
      message_.push_back(byte);
      if (message_.size() < kIdentityBytes) return;
      if (isProgramDump(Bytes(message_.data(), message_.size()))) {
        state_ = State::kDump;
        if (programBytes_ + message_.size() > maxBankBytes_) {
          state_ = State::kFull;
          message_ = {};
          events.push_back({CaptureEventKind::kBankFull, {}, 0, 0});
        }
      } else {
        state_ = State::kOtherSysex;
        otherLength_ = message_.size();
        message_.clear();
      }
      return;
    case State::kDump: takeDumpData(&byte, 1, events); return;
    case State::kOtherSysex: ++otherLength_; return;
    case State::kTooLong:
    case State::kIdle:
    case State::kFull: return;
  }
}

void DumpCapture::finishSysex(std::vector<CaptureEvent>& events) {
  if (state_ == State::kDump) {
    message_.push_back(kEndOfExclusive);
    ++programCount_;
    programBytes_ += message_.size();
    events.push_back({CaptureEventKind::kProgram, std::move(message_), 0, 0});
    message_ = {};
  } else if (state_ != State::kTooLong) {
    const size_t length = (state_ == State::kOtherSysex ? otherLength_ : message_.size()) + 1;
    events.push_back({CaptureEventKind::kOtherMessage, {}, kStartOfExclusive, length});
    message_.clear();
  }
  state_ = State::kIdle;
}

void DumpCapture::endMessageUnderWay(std::vector<CaptureEvent>& events) {
  switch (state_) {
    case State::kDump:
      events.push_back({CaptureEventKind::kCutShort, {}, 0, message_.size()});
      message_.clear();
      break;
    case State::kSysexStart:
      events.push_back({CaptureEventKind::kOtherMessage, {}, kStartOfExclusive, message_.size()});
      message_.clear();
      break;
    case State::kOtherSysex:
      events.push_back({CaptureEventKind::kOtherMessage, {}, kStartOfExclusive, otherLength_});
      break;
    case State::kTooLong: break;  // said when it passed the limit
    case State::kIdle:
    case State::kFull: return;
  }
  state_ = State::kIdle;
}

}  // namespace tev
