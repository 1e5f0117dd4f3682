// The records that hold a decoded program.
//
// A program decodes into a module chain: the seven analog-section modules,
// then the algorithm's modules in dump order, the master mix "MMix" last.
// Each module holds its parameters in catalog order, and every parameter
// keeps its parsed catalog definition, where its value lies in the dump, and
// its finished display text.  Positions are byte offsets from the first byte
// of the program dump message.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tev {

struct ValueType;

// One parameter definition of the catalog: "title,type,MIDIval,tiedInfo,wordSize".
// The two texts point into the definition they were parsed from (the
// catalog's constant strings), so parsing copies nothing.
struct ParamInfo {
  std::string_view title;  // empty for a placeholder, which the listing leaves out
  std::string_view type;   // the value-type name that selects the rendering rule
  int MIDIval = 0;    // a reference value; nothing reads it
  int tiedInfo = 0;   // words from this value to the value that selects its row
  int wordSize = 0;   // MIDI words the value takes in the dump (1 or 2)
  // The rule that `type` names, when it was resolved as the catalog was
  // built; null makes the renderer look `type` up by name.
  const ValueType* valueType = nullptr;
};

// A field read as atol reads it (leading blanks, optional sign, digits up to
// the first other character); the field is not NUL-terminated.
constexpr int fieldNumber(std::string_view f) {
  size_t i = 0;
  while (i < f.size() && (f[i] == ' ' || (f[i] >= '\t' && f[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < f.size() && (f[i] == '+' || f[i] == '-')) negative = f[i++] == '-';
  long v = 0;
  for (; i < f.size() && f[i] >= '0' && f[i] <= '9' && v < 100000000; ++i) v = v * 10 + (f[i] - '0');
  return static_cast<int>(negative ? -v : v);
}

// Splits one definition at commas, assigning fields by position; numbers are
// read like atol (optional sign, empty gives 0), missing trailing fields stay
// empty or 0.  The result's texts live as long as `paramData`.  The catalog
// parses its own definitions with it when the program is built.
constexpr ParamInfo parseParamInfo(std::string_view paramData) {
  ParamInfo info;
  std::string_view rest = paramData;
  for (int field = 0; !rest.empty(); ++field) {
    size_t comma = rest.find(',');
    std::string_view f = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    switch (field) {
      case 0: info.title = f; break;
      case 1: info.type = f; break;
      case 2: info.MIDIval = fieldNumber(f); break;
      case 3: info.tiedInfo = fieldNumber(f); break;
      case 4: info.wordSize = fieldNumber(f); break;
      default: break;
    }
  }
  return info;
}

// The texts a decoded program keeps: put together piece by piece in large
// blocks that never move, so one allocation holds the texts of a whole
// program and a finished text stays valid while others follow.
class TextStore {
 public:
  TextStore() = default;
  // The blocks change hands; texts made before stay where they are.
  TextStore(TextStore&& other) noexcept { *this = std::move(other); }
  TextStore& operator=(TextStore&& other) noexcept {
    blocks_ = std::move(other.blocks_);
    block_ = std::exchange(other.block_, nullptr);
    cap_ = std::exchange(other.cap_, 0);
    size_ = std::exchange(other.size_, 0);
    start_ = std::exchange(other.start_, 0);
    return *this;
  }

  // Room for `n` more characters of the text under way, to be written there.
  char* extend(size_t n) {
    if (n > cap_ - size_) grow(n);
    char* room = block_ + size_;
    size_ += n;
    return room;
  }
  // Appends to the text under way.
  void append(const char* s, size_t n) {
    if (n) std::memcpy(extend(n), s, n);
  }
  void append(std::string_view s) { append(s.data(), s.size()); }
  TextStore& operator+=(std::string_view s) {
    append(s.data(), s.size());
    return *this;
  }
  TextStore& operator+=(char c) {
    if (size_ == cap_) grow(1);
    block_[size_++] = c;
    return *this;
  }

  // Ends the text under way and returns it; the next append starts another.
  std::string_view finish() {
    std::string_view text(block_ + start_, size_ - start_);
    start_ = size_;
    return text;
  }

 private:
  // Continues the text under way in a new block with room for `n` more.
  void grow(size_t n);

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* block_ = nullptr;  // the last block, where texts are added
  size_t cap_ = 0;         // its size
  size_t size_ = 0;        // bytes used in it
  size_t start_ = 0;       // where the text under way begins in it
};

// Copies `s` to `to` and returns the end; an empty view may hold no pointer
// at all, which memcpy must never be given.
inline char* copyText(char* to, std::string_view s) {
  if (!s.empty()) std::memcpy(to, s.data(), s.size());
  return to + s.size();
}

// Room for `n` more characters at the end of `text`, for a text put together
// in place; the same for a string and for a program's store.
inline char* appendRoom(std::string& text, size_t n) {
  const size_t at = text.size();
  text.resize(at + n);
  return text.data() + at;
}
inline char* appendRoom(TextStore& text, size_t n) { return text.extend(n); }

// One controller assignment of the program.
struct CC {
  int param = 0;    // number of the parameter it moves
  int cc_link = 0;  // control source
  long max = 0;     // position of the 4-byte upper bound
  long min = 0;     // position of the 4-byte lower bound
  std::string_view tevmax;  // bounds as text, in the moved parameter's units
  std::string_view tevmin;
};

struct LLparam {
  long sysexData = 0;          // position of the value's first byte
  std::string_view TEVoutput;  // value, controller text and slot markers
  int number = 0;              // index of its first word among all parameter words
  CC* cc = nullptr;            // its controller assignment, owned by the program
  ParamInfo info;
};

struct LLmod {
  int moduleNumber = 0;            // catalog number; negative in the analog section
  const char* moduleName = "";     // short name, points into the catalog
  const char* longName = "";       // long name, points into the catalog
  int MIDIwords = 0;               // words the module's block takes in the dump
  int inMtraxII = 0;               // 1 when counted on the second DSP chip
  long sysexData = 0;              // position of the module's block
  std::string tevOutput;           // display name, set by the listing writer
  std::vector<LLparam> param;      // parameters in catalog order
};

using ModuleChain = std::vector<LLmod>;

// A decoded program: its controller list (in dump order), module chain and
// the store of the texts they show.
struct Program {
  std::vector<CC> controllers;
  ModuleChain modules;
  TextStore texts;
};

}  // namespace tev
