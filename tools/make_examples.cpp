// Writes the example program dumps, link table and side files of examples/.
// Usage: make_examples <directory>
#include <cstdio>
#include <string>

#include "dump_builder.h"

using tevtest::ByteVec;
using tevtest::DumpBuilder;
using tevtest::LinkTableBuilder;

namespace {

bool write(const std::string& path, const ByteVec& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

bool writeText(const std::string& path, const std::string& s) {
  return write(path, ByteVec(s.begin(), s.end()));
}

void append(std::vector<int>& to, std::initializer_list<int> words) {
  to.insert(to.end(), words);
}

// F33 runs on both DSP chips: two delay lines, the second set on the KTL-440.
DumpBuilder f33Dual() {
  DumpBuilder d;
  d.algorithm = 96;
  d.programName = tevtest::text("Wide Stereo Echo");
  d.algorithmName = tevtest::text("DualDly");
  d.quickKeyNames = tevtest::text("Echo L\x15" "Echo R");
  d.words = tevtest::analogWords();
  append(d.words, {100, 100, 100, 100});                                // 3x1
  append(d.words, {5});                                                 // HPF
  append(d.words, {26});                                                // LPF
  append(d.words, {1, 2, 50, 20, 70, 0});                               // Dly2
  append(d.words, {1, 40, 100, 100});                                   // Pan
  append(d.words, {1, 0, 100});                                         // Inv
  append(d.words, {4});                                                 // HPF
  append(d.words, {25});                                                // LPF
  append(d.words, {1, 3, 0, 25, 70, 0});                                // Dly2
  append(d.words, {1, 60, 100, 100});                                   // Pan
  append(d.words, {0, 0, 100});                                         // Inv
  append(d.words, {100, 0, 0, 100, 26, 0, 100, 0, 0, 100, 26, 0,
                   90, 13, 0, 90, 13, 0, 100, 100});                    // 6x2
  append(d.words, {1, 30, 50, 100});                                    // STrm
  append(d.words, {1, 20, 5, 4, 50, 80, 10, 3, 15, 7, 20, 25, 5, 15, 80, 70, 50, 90});  // SGig
  append(d.words, {100, 0, 0, 100, 26, 0, 100, 0, 0, 100, 26, 0, 100, 100});  // 4x2
  d.controllers = {{143, 58, 1, 0, 0, 0}};
  return d;
}

// U5: a chorus into a delay, both mixed; the link table says how.
DumpBuilder u5ChorusEcho() {
  DumpBuilder d;
  d.algorithm = 4;
  d.programName = tevtest::text("Chorus Echo");
  d.algorithmName = tevtest::text("ChoDly");
  d.quickKeyNames = tevtest::text("Chorus\x15" "Echo");
  d.words = tevtest::analogWords();
  append(d.words, {1, 60, 40, 30, 20, 0});                              // Cho
  append(d.words, {1, 3, 0, 30, 50, 0});                                // Dly
  append(d.words, {100, 80, 100});                                      // 2x1
  return d;
}

LinkTableBuilder u5Links() {
  LinkTableBuilder l;
  l.records = {
      {0x7F, {}, 1},                  // node 0: left input
      {0x7F, {}, 1},                  // node 1: right input
      {30, {{0, 1}}, 1},              // node 2: Cho from the left input
      {28, {{2, 1}}, 1},              // node 3: Dly from the chorus
      {100, {{2, 1}, {3, 1}}, 1},     // node 4: 2x1 mixes both
      {0x7F, {{4, 1}, {4, 1}}, 0},    // master mix
  };
  return l;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : ".";
  bool ok = write(dir + "/f2_lead.syx", tevtest::exampleF2Lead().build()) &&
            write(dir + "/f33_dual.syx", f33Dual().build()) &&
            write(dir + "/u5_chorus_echo.syx", u5ChorusEcho().build()) &&
            write(dir + "/u5_chorus_echo.lnk", u5Links().build()) &&
            writeText(dir + "/f2_lead.aut", "Example Author\n") &&
            writeText(dir + "/f2_lead.txt",
                      "A bright lead: an octave-up shifter blended under a\n"
                      "four-phase chorus and a short stereo delay.\n") &&
            writeText(dir + "/f2_lead.rig",
                      "Guitar straight into the front input; expression pedal\n"
                      "on the rear jack sweeps the master volume.\n") &&
            writeText(dir + "/f2_lead.use",
                      "Slot 1 (fk[1]) rides the shifter level; slot 2 the volume.\n");
  if (!ok) {
    std::fprintf(stderr, "make_examples: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
