// Decoding the module and parameter chain: controller texts, slot markers,
// the master volume shift, the parameter count check and the MMix move.
#include "decoder.h"

#include <gtest/gtest.h>

#include "dump_header.h"
#include "test_support.h"

namespace tev {
namespace {

const ModuleArray kAnalog = {-1, -2, -3, -4, -5, -6, -7};

struct Decoded {
  std::string out;
  Program program;
  int zarnel = 0;
  bool fatal = false;
};

Decoded decode(const tevtest::DumpBuilder& d, const ModuleArray& a = kAnalog, int count = 7) {
  tevtest::ByteVec bytes = d.build();
  Bytes buff(bytes.data(), bytes.size());
  NameFields names;
  long ccpos = getStrings(buff, 11, names);
  Sink out, err;
  tev::Run run(out, err);
  Decoded r;
  try {
    r.program = PD_handler(run, buff, ccpos, count, a, 0);
  } catch (const FatalError& e) {
    r.fatal = e.status == 1;
  }
  r.out = out.text();
  r.zarnel = run.ZarnelOnly;
  return r;
}

tevtest::DumpBuilder analog() {
  tevtest::DumpBuilder d;
  d.words = tevtest::analogWords();
  return d;
}

std::string_view text(const Decoded& r, size_t module, size_t param) {
  return r.program.modules.at(module).param.at(param).TEVoutput;
}

TEST(Decoder, ParameterNumbersFollowTheWords) {
  Decoded r = decode(analog());
  ASSERT_EQ(r.program.modules.size(), 7u);
  EXPECT_EQ(r.out, "");
  const LLmod& nGt = r.program.modules[5];
  EXPECT_EQ(nGt.param[0].number, 19);  // after 4 + 5 + 7 + 2 + 1 words
  EXPECT_EQ(r.program.modules[4].param[0].number, 18);
  EXPECT_EQ(r.program.modules[3].param[0].info.wordSize, 2);  // MVol's two words
  for (const LLmod& m : r.program.modules)
    for (const LLparam& p : m.param) EXPECT_EQ(p.TEVoutput.find("cc"), std::string::npos);
}

TEST(Decoder, SlotMarkersAndControllerTexts) {
  tevtest::DumpBuilder d = analog();
  d.slots[0] = 0;
  d.slots[1] = 6;  // the placeholder of "Dist": marked, though never listed
  d.slots[2] = 0;
  d.controllers = {{7, 0, 1, 0, 0, 0}, {141, 0, 0, 0, 1, 0}, {141, 16, 31, 0, 0, 0}};
  Decoded r = decode(d);
  // Only the first of two entries for a parameter counts.
  EXPECT_EQ(text(r, 0, 0), "On cc:7[Bypass,On] fk[1] fk[3]");
  EXPECT_EQ(text(r, 1, 2), " fk[2]");
  EXPECT_EQ(text(r, 3, 0), "0 cc:EXP[-16dB,+15dB]");
}

TEST(Decoder, MasterVolumeMovesWithTheDistortionSwitch) {
  tevtest::DumpBuilder d = analog();
  d.words[16] = 16;  // first MVol word: 0 dB
  d.words[17] = 31;  // second MVol word: +15dB
  EXPECT_EQ(text(decode(d), 3, 0), "0");
  d.words[4] = 1;  // "Dist" on
  Decoded r = decode(d);
  EXPECT_EQ(text(r, 3, 0), "+15dB");
  EXPECT_EQ(r.program.modules[3].param[0].sysexData, r.program.modules[3].sysexData + 2);
}

TEST(Decoder, ParameterCountCheck) {
  tevtest::DumpBuilder d = analog();
  d.numberOfParameters = 27;  // words before MMix: equal is fine
  Decoded ok = decode(d);
  EXPECT_FALSE(ok.fatal);
  EXPECT_EQ(ok.program.modules.size(), 7u);
  d.numberOfParameters = 26;
  Decoded bad = decode(d);
  EXPECT_TRUE(bad.fatal);
  EXPECT_EQ(bad.out, "#\n# ERROR: This QMX Program does not match its algorithm.\n#\n");
}

TEST(Decoder, UnknownModuleTakesNoBytesAndMMixGoesLast) {
  tevtest::DumpBuilder d = analog();
  d.words.insert(d.words.end(), {1, 60, 40, 30, 20, 0});  // Cho
  d.closingF7 = false;
  ModuleArray a = kAnalog;
  a[7] = 7;    // no such module
  a[8] = 30;   // Cho, read where module 7 would have started
  a[9] = 88;   // Cab: Zarnel edition only, read from zeros past the data
  Decoded r = decode(d, a, 10);
  ASSERT_EQ(r.program.modules.size(), 9u);
  EXPECT_STREQ(r.program.modules[6].moduleName, "Cho");
  EXPECT_EQ(text(r, 6, 0), "On");
  EXPECT_EQ(text(r, 6, 1), "60");
  EXPECT_STREQ(r.program.modules[7].moduleName, "Cab");
  EXPECT_EQ(text(r, 7, 0), "Bypass");
  EXPECT_STREQ(r.program.modules.back().moduleName, "MMix");
  EXPECT_EQ(r.program.modules.back().param[0].number, 27) << "numbers keep the dump order";
  EXPECT_EQ(r.zarnel, 1);
}

}  // namespace
}  // namespace tev
