// Builders for QMX-7400 program dumps and algorithm link tables, used by the
// tests and by the example generator.  Values are given as the device's raw
// 8-bit numbers; the builders encode them as MIDI words.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tevtest {

using ByteVec = std::vector<uint8_t>;

inline void pushWord(ByteVec& b, int v) {
  b.push_back(static_cast<uint8_t>((v >> 7) & 1));
  b.push_back(static_cast<uint8_t>(v & 0x7F));
}

inline ByteVec text(const std::string& s) { return ByteVec(s.begin(), s.end()); }

struct Controller {
  int cc_link = 0;
  int param = 0;
  int max1 = 0, max2 = 0;  // the upper bound's two words
  int min1 = 0, min2 = 0;  // the lower bound's two words
};

struct DumpBuilder {
  bool leadingMessage = false;  // a 10-byte message ending in 0xF7 first
  uint8_t id5 = 0x41, id6 = 0x42;
  int algorithm = 65;  // F2
  ByteVec programName = text("Lead");
  ByteVec algorithmName = text("Alg");
  ByteVec quickKeyNames = text("QK1\x15QK2");
  // When set, these bytes stand for everything from offset 11 up to the
  // controller table (names with their delimiters).
  bool rawNames = false;
  ByteVec nameBytes;
  std::vector<Controller> controllers;
  int slots[3] = {255, 255, 255};
  int unusedWord = 0;
  int numberOfParameters = -1;  // -1: the count of module words
  std::vector<int> words;       // the module blocks' raw values, one per MIDI word
  bool closingF7 = true;

  ByteVec build() const {
    ByteVec b;
    if (leadingMessage) {
      ByteVec lead = {0xF0, 0x00, 0x20, 0x33, 0x01, 0x10, 0x60, 0x00, 0x00, 0xF7};
      b.insert(b.end(), lead.begin(), lead.end());
    }
    ByteVec head = {0xF0, 0x00, 0x00, 0x11, 0x00, id5, id6, 0x00, 0x00};
    b.insert(b.end(), head.begin(), head.end());
    pushWord(b, algorithm);
    if (rawNames) {
      b.insert(b.end(), nameBytes.begin(), nameBytes.end());
    } else {
      b.insert(b.end(), programName.begin(), programName.end());
      b.push_back(0x0D);
      b.insert(b.end(), algorithmName.begin(), algorithmName.end());
      b.push_back(0x0D);
      b.insert(b.end(), quickKeyNames.begin(), quickKeyNames.end());
      // Two zeros end the Quick Key names; a third keeps the controller
      // count's first byte from being taken as part of the terminator.
      b.push_back(0x00);
      b.push_back(0x00);
      b.push_back(0x00);
    }
    pushWord(b, static_cast<int>(controllers.size()));
    for (const Controller& c : controllers) {
      pushWord(b, c.cc_link);
      pushWord(b, c.param);
      pushWord(b, c.max1);
      pushWord(b, c.max2);
      pushWord(b, c.min1);
      pushWord(b, c.min2);
    }
    for (int s : slots) pushWord(b, s);
    pushWord(b, unusedWord);
    pushWord(b, numberOfParameters >= 0 ? numberOfParameters : static_cast<int>(words.size()));
    for (int w : words) pushWord(b, w);
    if (closingF7) b.push_back(0xF7);
    return b;
  }
};

// Raw values of the seven analog-section modules that every program holds:
// Comp on at 4:1, Dist off, EQ flat, MVol 0 dB, FxL off, NGt on, MMix 50:W.
inline std::vector<int> analogWords() {
  return {1, 3, 2, 1,                     // Comp
          0, 1, 0, 13, 13,                // Dist
          6, 6, 6, 6, 6, 6, 6,            // EQ
          16, 0,                          // MVol
          0,                              // FxL
          1, 30, 6, 25, 0, 36, 20, 10,    // NGt
          50};                            // MMix
}

// The bundled example on F2: pitch shifter, 4-phase chorus and delay; the master volume on the
// expression pedal and the shifter's level on controller 7.
inline DumpBuilder exampleF2Lead() {
  DumpBuilder d;
  d.algorithm = 65;
  d.programName = text("Shimmer Lead");
  d.algorithmName = text("PchChoDly");
  d.quickKeyNames = text("Pitch\x15" "Chorus\x15" "Delay");
  d.words = analogWords();
  d.words.insert(d.words.end(), {
      1, 100, 10, 36, 100, 4, 99,                                         // Pch
      100, 100, 100,                                                      // 2x1
      1, 50, 40, 60, 80, 100, 30, 20,                                     // 4PCho
      100, 0, 0, 100, 26, 0, 80, 13, 0, 80, 13, 0, 100, 13, 0, 100, 100,  // 5x2
      1, 3, 125, 30, 60, 0,                                               // Dly2
      1, 50, 100, 100,                                                    // Pan
      100, 0, 0, 100, 26, 0, 100, 0, 0, 100, 26, 0, 100, 100,            // 4x2
  });
  d.controllers = {{141, 16, 31, 0, 0, 0}, {7, 29, 100, 0, 0, 0}};
  d.slots[0] = 29;
  d.slots[1] = 16;
  d.slots[2] = 0;
  return d;
}

// One record of an algorithm link table: a module (or 0x7F for a routing
// node), its input links (source node, source output) and its output count.
struct LinkRecord {
  int module = 0x7F;
  std::vector<std::pair<int, int>> links;
  int outputs = 1;
};

struct LinkTableBuilder {
  bool leadingMessage = false;  // an 8-byte message ending in 0xF7 first
  int secondChipNode = 0;       // body byte 2
  std::vector<LinkRecord> records;
  bool terminate = true;  // end with 0xF7

  ByteVec build() const {
    ByteVec b;
    if (leadingMessage) {
      ByteVec lead = {0xF0, 0x00, 0x20, 0x33, 0x01, 0x10, 0x22, 0xF7};
      b.insert(b.end(), lead.begin(), lead.end());
    }
    ByteVec head = {0xF0, 0x00, 0x00, 0x11, 0x00, 0x00, 0x53};
    b.insert(b.end(), head.begin(), head.end());
    b.push_back(0x00);
    b.push_back(0x00);
    b.push_back(static_cast<uint8_t>(secondChipNode));
    b.push_back(0x00);
    for (const LinkRecord& r : records) {
      b.push_back(static_cast<uint8_t>(r.module));
      b.push_back(static_cast<uint8_t>(r.links.size()));
      b.push_back(static_cast<uint8_t>(r.outputs));
      for (auto [node, out] : r.links) {
        b.push_back(static_cast<uint8_t>(node));
        b.push_back(static_cast<uint8_t>(out));
      }
    }
    if (terminate) b.push_back(0xF7);
    return b;
  }
};

}  // namespace tevtest
