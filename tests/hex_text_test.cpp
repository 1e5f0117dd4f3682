// Dumps and link tables saved as hex text.
#include "hex_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

using tevtest::runTev;
using tevtest::TempDir;

// Each case feeds the text to decodeHexText and checks both the verdict and the bytes; every
// rejected text expects an empty vector, so a rejection must leave nothing behind.
TEST(HexText, SpellsBytesOrRejects) {
  const struct {
    const char* text;
    // When true, a partial last token is dropped instead of failing the text: "F0 0" gives {0xF0}
    // here but is rejected when false.
    bool isCutAtLimit;
    bool isHexText;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"F0 00 41 42 f7\n", false, true, {0xF0, 0x00, 0x41, 0x42, 0xF7}},
      {"\r\n\tf0\t0a  Bc\r\n", false, true, {0xF0, 0x0A, 0xBC}},
      {"F0", false, true, {0xF0}},
      {"", false, false, {}},
      {" \n\t\r", false, false, {}},
      {"F0 0", false, false, {}},
      {"F0 0", true, true, {0xF0}},  // the last token cut by the read limit
      {"F0 00", true, true, {0xF0, 0x00}},
      {"F00", false, false, {}},
      {"F0,00", false, false, {}},
      {"F0 G0", false, false, {}},
      {"0x41", false, false, {}},
      {"F0 00\f", false, false, {}},
      {"F0 00\n\x1a", false, false, {}},
  };
  for (const auto& c : cases) {
    const std::string text = c.text;
    // Seeded with 0x99 so the check proves decodeHexText replaces the vector's contents rather
    // than appending to them.
    std::vector<uint8_t> bytes = {0x99};
    const bool isHex = tev::decodeHexText(
        tev::Bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size()), c.isCutAtLimit, bytes);
    EXPECT_EQ(isHex, c.isHexText) << '"' << text << '"';
    EXPECT_EQ(bytes, c.bytes) << '"' << text << '"';
  }
}

// Spells each byte as two uppercase digits, ending every perLine-th byte with CRLF and the others
// with a space; bytes {0xF0, 0x41} with perLine 2 give "F0 41\r\n".
std::string hexText(const tevtest::ByteVec& bytes, size_t perLine) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // High nibble first: 0xF0 >> 4 is 15, which picks 'F'.
    s += kDigits[bytes[i] >> 4];
    s += kDigits[bytes[i] & 15];
    s += (i + 1) % perLine == 0 ? "\r\n" : " ";
  }
  return s;
}

// The dump and the link table as hex text list as the binary files do.
TEST(HexText, ConvertsLikeTheBytesItSpells) {
  TempDir dir;
  const std::string examples = std::string(TEV_SOURCE_DIR) + "/examples/";
  const std::string dump = tevtest::readText(examples + "u5_chorus_echo.syx");
  const std::string links = tevtest::readText(examples + "u5_chorus_echo.lnk");
  tevtest::writeText("u5.syx", dump);
  tevtest::writeText("u5.lnk", links);
  tevtest::writeText("u5hex.syx", hexText(tevtest::ByteVec(dump.begin(), dump.end()), 16));
  tevtest::writeText("u5hex.lnk", hexText(tevtest::ByteVec(links.begin(), links.end()), 8));
  // The listing of the binary pair is the reference that every hex combination below must
  // reproduce.
  const auto binary = runTev({"-n", "u5.syx", "u5.lnk"});
  ASSERT_EQ(binary.status, 0);
  for (std::vector<std::string> args : {std::vector<std::string>{"-n", "u5hex.syx", "u5hex.lnk"},
                                        {"-n", "u5.syx", "u5hex.lnk"},
                                        {"-n", "u5hex.syx", "u5.lnk"},
                                        {"-n", "--all", "u5hex.syx", "u5hex.lnk"}}) {
    const auto r = runTev(args);
    EXPECT_EQ(r.status, 0) << args[1] << args[2];
    // With --all the output gains a heading that names the dump file, so only that case prefixes
    // it.
    const std::string heading =
        args[1] == "--all" ? "# Program 1 (Chorus Echo) of u5hex.syx\n" : "";
    EXPECT_EQ(r.out, heading + binary.out) << args[1] << args[2];
  }
  // Text that is hex only in part is not a dump.
  tevtest::writeText("mixed.syx", hexText(tevtest::ByteVec(dump.begin(), dump.end()), 16) + "end\n");
  // Status 1 shows that the trailing "end" makes the whole file fail as hex text, instead of only
  // its hex part being decoded.
  EXPECT_EQ(runTev({"-n", "mixed.syx", "u5.lnk"}).status, 1);
}

}  // namespace
