// Writes the hand-made program dumps and link tables that the golden
// listings in tests/golden/ are made from.  Each shows one rich case of the
// listing; the bundled examples cover the ordinary ones.
// Usage: make_golden_inputs <directory>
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

// Distortion on with a type byte past its table: the gain's row is clamped
// after a data-error line, and the master volume is read one word later.
DumpBuilder dataError() {
  DumpBuilder d = tevtest::exampleF2Lead();
  d.programName = tevtest::text("Broken Dist");
  d.words[4] = 1;
  d.words[5] = 9;
  d.words[8] = 40;
  return d;
}

// Markup and an ampersand in every name field, for the CGI page's escaping,
// after the 10-byte message some devices send first.
DumpBuilder markupName() {
  DumpBuilder d = tevtest::exampleF2Lead();
  d.leadingMessage = true;
  d.programName = tevtest::text("<b>Lead & Co</b>");
  d.algorithmName = tevtest::text("<i>x</i>");
  d.quickKeyNames = tevtest::text("<a>\x15" "B&C");
  return d;
}

// A Zarnel-edition factory algorithm (F34) whose values are all 1, with
// controller entries for two parameters, one of them named twice, and all
// three slots on one parameter.
DumpBuilder zarnelControllers() {
  DumpBuilder d;
  d.algorithm = 97;
  d.programName = tevtest::text("Yodel Harmony");
  d.algorithmName = tevtest::text("YdlDly");
  d.quickKeyNames = tevtest::text("Q");
  d.words = tevtest::analogWords();
  d.words.resize(d.words.size() + 60, 1);
  d.controllers = {{1, 30, 50, 0, 3, 0}, {141, 30, 90, 0, 10, 0}, {200, 35, 0, 2, 0, 1}};
  d.slots[0] = 30;
  d.slots[1] = 30;
  d.slots[2] = 30;
  return d;
}

// User algorithm U12 with both chips, a module name used three times and the
// master mix fed twice from one module; one record lacks an input link.
DumpBuilder userDual() {
  DumpBuilder d;
  d.algorithm = 11;
  d.programName = tevtest::text("Twin Delays");
  d.algorithmName = tevtest::text("Dly3");
  d.quickKeyNames = tevtest::text("A\x15" "B");
  d.words = tevtest::analogWords();
  d.words.insert(d.words.end(), {1, 3, 0, 30, 50, 0});  // Dly
  d.words.insert(d.words.end(), {1, 5, 0, 20, 40, 0});  // Dly
  d.words.insert(d.words.end(), {1, 7, 0, 10, 30, 0});  // Dly
  d.words.insert(d.words.end(), {100, 80, 100});        // 2x1
  return d;
}

LinkTableBuilder userDualLinks() {
  LinkTableBuilder l;
  l.secondChipNode = 4;
  l.records = {
      {0x7F, {}, 1},
      {0x7F, {}, 1},
      {28, {{0, 1}}, 1},
      {28, {{1, 2}}, 1},
      {28, {}, 1},
      {100, {{2, 1}, {3, 1}}, 1},
      {0x7F, {{5, 1}, {5, 1}}, 0},
  };
  return l;
}

// The example on F2 with its delay feedback raised and controller 7's upper
// bound lowered: what a second save of an edited program looks like.
DumpBuilder editedLead() {
  DumpBuilder d = tevtest::exampleF2Lead();
  d.programName = tevtest::text("Shimmer Lead 2");
  d.words[66] = 40;
  d.controllers[1].max1 = 80;
  return d;
}

// The example on F2 cut off in its fifth module block, without its 0xF7.
ByteVec cutLead() {
  ByteVec bytes = tevtest::exampleF2Lead().build();
  bytes.resize(bytes.size() - 80);
  return bytes;
}

void append(ByteVec& to, const ByteVec& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

// A capture of the device's answer to "dump all": requests and replies
// between the programs, a link table, the U12 program, a duplicate, and a
// program cut off by the next message.
ByteVec bank() {
  const ByteVec request = {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};
  ByteVec bytes;
  append(bytes, request);
  append(bytes, tevtest::exampleF2Lead().build());
  append(bytes, userDualLinks().build());
  append(bytes, userDual().build());
  append(bytes, request);
  append(bytes, zarnelControllers().build());
  append(bytes, tevtest::exampleF2Lead().build());
  append(bytes, cutLead());
  append(bytes, request);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : ".";
  ByteVec notADump = {0xF0, 0x00, 0x20, 0x33, 0x01, 0x10, 0x22, 0x00, 0x00, 0x00, 0x7F, 0xF7};
  bool ok = write(dir + "/data_error.syx", dataError().build()) &&
            write(dir + "/markup_name.syx", markupName().build()) &&
            write(dir + "/zarnel_controllers.syx", zarnelControllers().build()) &&
            write(dir + "/user_dual.syx", userDual().build()) &&
            write(dir + "/user_dual.lnk", userDualLinks().build()) &&
            write(dir + "/not_a_dump.syx", notADump) &&
            write(dir + "/edited_lead.syx", editedLead().build()) &&
            write(dir + "/cut_lead.syx", cutLead()) && write(dir + "/bank.syx", bank());
  if (!ok) {
    std::fprintf(stderr, "make_golden_inputs: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
