// The fuzz target's seed corpus, shared with the tests that run it too.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../tests/dump_builder.h"
#include "algorithm_layout.h"
#include "factory_layouts.h"
#include "catalog.h"
#include "fuzz_input.h"

namespace tevfuzz {

using tevtest::ByteVec;
using tevtest::DumpBuilder;
using tevtest::LinkRecord;
using tevtest::LinkTableBuilder;

// The words of a program on these modules: 1 for every word, which every
// value type renders without a data error.
inline DumpBuilder dumpOf(int algorithm, const std::vector<int>& modules) {
  DumpBuilder d;
  d.algorithm = algorithm;
  for (int m : modules)
    if (const tev::ModuleType* t = tev::findModuleType(m))
      d.words.insert(d.words.end(), static_cast<size_t>(t->wordCount), 1);
  return d;
}

// A user algorithm: the input nodes, one record per module fed by the one
// before it, and the master mix's feed.
inline LinkTableBuilder linksOf(const std::vector<int>& modules, int secondChipNode) {
  LinkTableBuilder l;
  l.secondChipNode = secondChipNode;
  l.records = {{0x7F, {}, 1}, {0x7F, {}, 1}};
  int node = 0;
  for (int m : modules) {
    l.records.push_back({m, {{node, 1}, {1, 2}}, 2});
    node = static_cast<int>(l.records.size()) - 1;
  }
  l.records.push_back({0x7F, {{node, 1}, {node, 2}}, 0});
  return l;
}

inline DumpBuilder userDump(int algorithm, const std::vector<int>& modules) {
  std::vector<int> all = {-1, -2, -3, -4, -5, -6, -7};  // the analog section
  all.insert(all.end(), modules.begin(), modules.end());
  return dumpOf(algorithm, all);
}

inline ByteVec readWhole(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return ByteVec(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The seed corpus: every factory algorithm, user algorithms with their link
// tables (sound and hostile, as listings and as --dot graphs), and the
// example files of the directory `examples` when given.
inline std::vector<ByteVec> buildSeedInputs(const char* examples) {
  std::vector<ByteVec> seeds;
  auto seed = [&](const ByteVec& bytes) { seeds.push_back(bytes); };
  const uint8_t withLinks = kLinkNamed | kLinkWritten;

  // Every factory algorithm, each under another mix of options.
  for (int f = 1; f <= 36; ++f) {
    const uint8_t options = static_cast<uint8_t>((f * 7) & (kOptC | kOptN | kOptP | kOptV));
    seed(joinInput(options, 0, dumpOf(63 + f, tev::factoryAlgorithmLayout(f)->moduleNumbers).build(), {}));
  }

  // User algorithms with their link tables: one chip, two chips, a mixer
  // with many inputs, and the lettered names of repeated modules.
  const std::vector<std::vector<int>> userModules = {
      {30, 28, 100}, {31, 44, 110, 56, 81, 104}, {100, 20, 100, 32, 72, 105}, {104, 104, 92}};
  int u = 0;
  for (const auto& modules : userModules) {
    const ByteVec dump = userDump(u * 17, modules).build();
    const ByteVec links = linksOf(modules, u == 1 ? 5 : 0).build();
    seed(joinInput(0, withLinks, dump, links));
    seed(joinInput(kOptA | kOptN, withLinks, dump, links));
    seed(joinInput(kOptV, withLinks | kOptionsInDefaultsFile, dump, links));
    ++u;
  }
  // The same as routing graphs, once with letters that --dot leaves alone.
  u = 0;
  for (const auto& modules : userModules) {
    const ByteVec dump = userDump(u * 17, modules).build();
    const ByteVec links = linksOf(modules, u == 1 ? 5 : 0).build();
    seed(joinInput(kOptDot, withLinks, dump, links));
    if (u == 0) seed(joinInput(kOptDot | kOptA | kOptC, withLinks, dump, links));
    ++u;
  }
  // Hostile link tables around Cho Dly 2x1, as listings and as graphs.
  {
    const ByteVec dump = userDump(4, {30, 28, 100}).build();
    auto hostile = [&](LinkTableBuilder l) {
      seed(joinInput(0, withLinks, dump, l.build()));
      seed(joinInput(kOptDot, withLinks, dump, l.build()));
    };
    const LinkRecord left = {0x7F, {}, 1}, right = {0x7F, {}, 1};
    LinkTableBuilder l;
    // Nodes beyond the last module, outputs 0 and 255, the master mix
    // feeding itself and a module before it.
    l.records = {left, right, {30, {{200, 1}, {0, 0}}, 1}, {28, {{5, 255}}, 1},
                 {100, {{4, 1}, {4, 3}}, 1}, {0x7F, {{5, 1}, {5, 1}}, 0}};
    hostile(l);
    // More links than inputs, none at all, and the master mix on the
    // second chip.
    l.secondChipNode = 1;
    l.records = {left, right, {30, {{0, 2}, {1, 2}, {0, 1}, {1, 1}, {2, 1}}, 1}, {28, {}, 1},
                 {100, {}, 1}, {0x7F, {{4, 1}}, 0}};
    hostile(l);
    // Records that stop matching the modules: a routing node between the
    // modules, and a module the catalog does not have.
    l.secondChipNode = 3;
    l.records = {left, right, {30, {{0, 1}}, 1}, {0x7F, {{2, 1}}, 1}, {28, {{2, 1}}, 1},
                 {100, {{2, 1}, {4, 1}}, 1}, {0x7F, {{5, 1}}, 0}};
    hostile(l);
    l.records = {left, right, {30, {{0, 1}}, 1}, {5, {{2, 1}}, 1}, {28, {{2, 1}}, 1},
                 {100, {{2, 1}, {4, 1}}, 1}, {0x7F, {{5, 1}}, 0}};
    hostile(l);
    // No records, and a table cut inside a record.
    l.records.clear();
    hostile(l);
    l.records = {left, right, {30, {{0, 1}, {1, 2}}, 1}};
    l.terminate = false;
    ByteVec cut = l.build();
    cut.pop_back();
    seed(joinInput(kOptDot, withLinks, dump, cut));
  }
  // A factory program, which has no routing to draw.
  seed(joinInput(kOptDot, 0, dumpOf(65, tev::factoryAlgorithmLayout(2)->moduleNumbers).build(), {}));
  // A saved algorithm text file in place of the link table.
  seed(joinInput(0, kSavedText, userDump(2, {30, 28, 100}).build(),
                 tevtest::text("Cho  <- (Left Input)\nMMix <- (Cho Out 1, Cho Out 1)\n")));
  // Side files around a factory program.
  {
    seed(joinInput(0, kSideFiles, dumpOf(65, tev::factoryAlgorithmLayout(2)->moduleNumbers).build(),
                   tevtest::text("A line of notes\nand one more that runs on past the width "
                                 "of a comment line in the header block\n")));
  }

  // Controllers and slots on a small program.
  {
    DumpBuilder d = userDump(92, {});  // F29: the analog section alone
    d.controllers = {{141, 16, 31, 0, 0, 0}, {7, 0, 1, 0, 0, 0}, {128, 3, 5, 0, 1, 0}};
    d.slots[0] = 0;
    d.slots[1] = 16;
    d.slots[2] = 16;
    seed(joinInput(kOptN, 0, d.build(), {}));
    d.leadingMessage = true;
    seed(joinInput(kOptC, 0, d.build(), {}));
  }

  // Both files after a leading message.
  {
    DumpBuilder d = userDump(9, {30, 28, 100});
    d.leadingMessage = true;
    LinkTableBuilder l = linksOf({30, 28, 100}, 0);
    l.leadingMessage = true;
    seed(joinInput(kOptV, withLinks, d.build(), l.build()));
  }
  // A file cut at the largest size read: the controller table and the
  // module blocks lie at the end of the buffer and past it.
  {
    DumpBuilder d = userDump(92, {});
    d.controllers.assign(4, {141, 16, 31, 0, 0, 0});
    d.programName.insert(d.programName.begin(), 63990, 0x00);
    seed(joinInput(kOptN, 0, d.build(), {}));
  }

  // Files that are not program dumps, and dumps that stop early.
  seed(joinInput(0, 0, {}, {}));
  seed(joinInput(0, 0, {0xF0, 0, 0, 0, 0, 0x41, 0x42}, {}));
  seed(joinInput(kOptN, withLinks, {0xF0, 0, 0, 0, 0, 0x41, 0x42}, {0xF0, 0, 0, 0, 0, 0, 0x53}));

  // Banks: programs among other messages (a request, a link table, empty
  // and one-byte messages, stray bytes), a duplicate and a truncated last
  // program, in each bank mode (by the bank's length: 0, 1 or 2 stray bytes
  // first), also from standard input.
  {
    const std::vector<int> userModules = {30, 28, 100};
    const ByteVec links = linksOf(userModules, 0).build();
    const ByteVec f2 = dumpOf(65, tev::factoryAlgorithmLayout(2)->moduleNumbers).build();
    ByteVec bank = {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};
    for (const ByteVec& part : {f2, links, ByteVec{0xF0, 0xF7, 0xF7, 0x00, 0xF0, 0x05, 0xF7},
                                userDump(4, userModules).build(), f2}) {
      bank.insert(bank.end(), part.begin(), part.end());
    }
    const ByteVec last = dumpOf(92, tev::factoryAlgorithmLayout(29)->moduleNumbers).build();
    bank.insert(bank.end(), last.begin(), last.end() - 9);
    for (int mode = 0; mode < 3; ++mode) {
      while (bank.size() % 3 != static_cast<size_t>(mode)) bank.insert(bank.begin(), 0x00);
      seed(joinInput(static_cast<uint8_t>(kBank | kOptN), withLinks, bank, links));
      seed(joinInput(kBank, static_cast<uint8_t>(withLinks | kDumpFromStandardInput), bank, links));
    }
    seed(joinInput(static_cast<uint8_t>(kBank | kOptC | kOptA), withLinks, bank, links));
    seed(joinInput(0, kDumpFromStandardInput, f2, {}));
  }

  // Comparisons: an edited copy (name, value, controller bound, slot), another
  // factory algorithm, user programs on one link table and on two different
  // ones, a factory against a user program, and a side that is no dump.
  {
    const uint8_t compare = kCompare;
    DumpBuilder edited = tevtest::exampleF2Lead();
    edited.programName = tevtest::text("Shimmer Lead 2");
    edited.words[64] = 0;
    edited.controllers[1].max1 = 80;
    edited.slots[2] = 255;
    const ByteVec lead = tevtest::exampleF2Lead().build();
    seed(joinInput(0, compare, lead, joinComparedRest(edited.build(), {})));
    seed(joinInput(kOptJson, compare, lead, joinComparedRest(edited.build(), {})));
    const ByteVec f4 = dumpOf(67, tev::factoryAlgorithmLayout(4)->moduleNumbers).build();
    seed(joinInput(kOptJson, compare, lead, joinComparedRest(f4, {})));
    const std::vector<int> modules = {30, 28, 100};
    const ByteVec user = userDump(4, modules).build();
    const ByteVec links = linksOf(modules, 0).build();
    LinkTableBuilder swapped = linksOf(modules, 0);
    std::swap(swapped.records[4].links[0], swapped.records[4].links[1]);
    seed(joinInput(0, compare | withLinks, user, joinComparedRest(user, links)));
    seed(joinInput(0, compare | withLinks, user, joinComparedRest(user, links, swapped.build())));
    seed(joinInput(kOptJson, compare | withLinks, user,
                   joinComparedRest(userDump(4, {30, 28, 100, 81}).build(), links,
                                    linksOf({30, 28, 100, 81}, 0).build())));
    seed(joinInput(0, compare | withLinks, lead, joinComparedRest(user, links)));
    seed(joinInput(0, compare, lead, joinComparedRest({0xF0, 0, 0, 0, 0, 0x41}, {})));
  }

  // The example files, as the examples directory has them.
  if (examples) {
    const std::string ex(examples);
    seed(joinInput(0, 0, readWhole(ex + "/f2_lead.syx"), {}));
    seed(joinInput(kOptV, kSideFiles, readWhole(ex + "/f2_lead.syx"),
                   readWhole(ex + "/f2_lead.txt")));
    seed(joinInput(kOptC | kOptP, 0, readWhole(ex + "/f33_dual.syx"), {}));
    seed(joinInput(0, withLinks, readWhole(ex + "/u5_chorus_echo.syx"),
                   readWhole(ex + "/u5_chorus_echo.lnk")));
    seed(joinInput(kOptA, withLinks, readWhole(ex + "/u5_chorus_echo.syx"),
                   readWhole(ex + "/u5_chorus_echo.lnk")));
    seed(joinInput(kOptDot, withLinks, readWhole(ex + "/u5_chorus_echo.syx"),
                   readWhole(ex + "/u5_chorus_echo.lnk")));
  }
  return seeds;
}


}  // namespace tevfuzz
