#include "comment_blocks.h"

#include "file_io.h"
#include "input_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "listing_format.h"
#include "test_support.h"

namespace tev {
namespace {

using tevtest::TempDir;
using tevtest::writeText;

const std::string kSep = std::string("#") + std::string(60, '=') + "\n";

// Sets TZ for one test and puts the old value back afterwards.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

void setMtime(const std::string& path, time_t when) {
  struct utimbuf t;
  t.actime = when;
  t.modtime = when;
  ASSERT_EQ(utime(path.c_str(), &t), 0);
}

constexpr time_t k2003Jan05Noon = 1041768000;  // 2003-01-05 12:00:00 UTC

NameFields namesOf(const char* program, const char* algorithm, const char* quickKeys) {
  return {program, algorithm, quickKeys};
}

// The facts of a dump file's side files on disk, as a run reads them.
CommentFacts readCommentFacts(const std::string& fileName) {
  DiskFileSource source(nullptr);
  return tev::readCommentFacts(source, fileName);
}

// The first line of a file on disk, as a side file's is taken.
std::optional<std::string> readFirstLine(const std::string& fileName) {
  DiskFileSource source(nullptr);
  tev::ByteBuffer bytes;
  if (!source.readFile(fileName, kMaxFirstLineBytes, FileKind::kRegularOnly, bytes))
    return std::nullopt;
  return firstLineOf(std::string(bytes.begin(), bytes.end()));
}

std::string headerBlock(const std::string& fileName, const NameFields& names,
                        bool withDisplayBox = true) {
  Sink out;
  writeHeaderBlock(out, readCommentFacts(fileName), names, withDisplayBox);
  return out.text();
}

TEST(BaseName, RemovesOnlyTheLastComponentsExtension) {
  struct Case {
    const char* in;
    const char* expected;
  } cases[] = {
      {"LEAD.SYX", "LEAD"},
      {"songs/prog.syx", "songs/prog"},
      {"a.b.syx", "a.b"},
      {"prog", "prog"},
      {"prog.", "prog"},
      {"../dumps/lead", "../dumps/lead"},
      {"..\\dumps\\lead", "..\\dumps\\lead"},
      {"my.dir/prog", "my.dir/prog"},
      {"my.dir\\prog.syx", "my.dir\\prog"},
      {".hidden", ".hidden"},
      {"dir/.hidden", "dir/.hidden"},
      {"dir\\.hidden.syx", "dir\\.hidden"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(baseName(c.in), c.expected) << c.in;
}

TEST(ReadFirstLine, FirstLineTrimmedOfControlBytesAndBlanksOnly) {
  TempDir dir;
  struct Case {
    std::string content;
    std::optional<std::string> expected;
  } cases[] = {
      {"  Jane Doe \t\r\nsecond line\n", "Jane Doe"},
      {"no newline", "no newline"},
      {"\n", ""},
      {" \t \nsecond\n", ""},
      {"", std::nullopt},
      // Accented letters of an 8-bit character set are part of the name.
      {"\xC9lo\xEFse Ren\xE9\n", "\xC9lo\xEFse Ren\xE9"},
      {" \x01\x1F\xA0x\x7F\x80 \x02\n", "\xA0x\x7F\x80"},
      {std::string(250, 'a') + "\n", std::string(199, 'a')},
      {"  " + std::string(197, 'b') + "cd\n", std::string(197, 'b')},
      // A zero byte ends the line; one first leaves an empty line.
      {std::string(" ab\0cd\n", 7), "ab"},
      {std::string("\0x\n", 3), ""},
  };
  for (const Case& c : cases) {
    writeText("side.aut", c.content);
    EXPECT_EQ(readFirstLine("side.aut"), c.expected) << c.content;
  }
}

TEST(ReadFirstLine, NothingForEmptyNameMissingFileOrDirectory) {
  TempDir dir;
  std::filesystem::create_directory("adir");
  EXPECT_EQ(readFirstLine(""), std::nullopt);
  EXPECT_EQ(readFirstLine("missing.dat"), std::nullopt);
  EXPECT_EQ(readFirstLine("adir"), std::nullopt);
}

// The author comes from the dump's own file, else from "author.dat"; unlike
// the text files, an own file without a line gives way to the shared one.
TEST(CommentFacts, AuthorFromTheOwnFileElseTheSharedOne) {
  TempDir dir;
  EXPECT_EQ(readCommentFacts("LEAD.syx").author, std::nullopt);
  writeText("author.dat", "Fallback Author\n");
  EXPECT_EQ(readCommentFacts("LEAD.syx").author, "Fallback Author");
  writeText("LEAD.aut", "Own Author\n");
  EXPECT_EQ(readCommentFacts("LEAD.syx").author, "Own Author");
  // A blank first line is still a line: the author is empty.
  writeText("LEAD.aut", "   \n");
  EXPECT_EQ(readCommentFacts("LEAD.syx").author, "");
  // A file with no line at all yields nothing, so the fall-back is read.
  writeText("LEAD.aut", "");
  EXPECT_EQ(readCommentFacts("LEAD.syx").author, "Fallback Author");
}

// The description block that writeHeaderBlock puts before the closing
// separators for `text`: its title, then the text in comment lines.
std::string descriptionBlock(const std::string& text) {
  const NameFields names = namesOf("P", "A", "Q");
  CommentFacts facts;
  Sink bare;
  writeHeaderBlock(bare, facts, names, false);
  facts.description = text;
  Sink out;
  writeHeaderBlock(out, facts, names, false);
  // Everything but the description: the bare block, whose last lines are
  // the two separators, and the "#" line that closes the description.
  const std::string head = bare.text().substr(0, bare.text().size() - 2 * kSep.size());
  const std::string tail = "#\n" + kSep + kSep;
  const std::string& t = out.text();
  if (t.size() < head.size() + tail.size() || t.compare(0, head.size(), head) != 0 ||
      t.compare(t.size() - tail.size(), tail.size(), tail) != 0) {
    ADD_FAILURE() << "not a description block: " << t;
    return t;
  }
  return t.substr(head.size(), t.size() - head.size() - tail.size());
}

TEST(HeaderBlock, SideTextInPiecesOfAtMost59Characters) {
  const std::string s59(59, 'x');
  const std::string s70 = std::string(59, 'y') + std::string(11, 'z');
  struct Case {
    std::string content;
    std::string body;
  } cases[] = {
      {"one\ntwo\n", "#       one\n#       two\n"},
      {"last line without end", "#       last line without end\n"},
      {s70 + "\n", "#       " + std::string(59, 'y') + "\n#       " + std::string(11, 'z') + "\n"},
      {s59 + "\n", "#       " + s59 + "\n#       \n"},
      {s59, "#       " + s59 + "\n"},
      {"\n\n", "#       \n#       \n"},
      {"", ""},
      // A piece is printed up to its first zero byte.
      {std::string("ab\0cd\nef\n", 9), "#       ab\n#       ef\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(descriptionBlock(c.content), "#   Description:\n#\n" + c.body) << c.content;
}

TEST(HeaderBlock, PiecesNeverEndInsideAWellFormedUtf8Character) {
  const auto a = [](size_t n) { return std::string(n, 'a'); };
  const std::string e = "\xC3\xA9";            // U+00E9
  const std::string euro = "\xE2\x82\xAC";    // U+20AC
  const std::string face = "\xF0\x9F\x98\x80";  // U+1F600
  struct Case {
    const char* what;
    std::string line;
    std::size_t firstPiece;  // bytes of the line on the first comment line
  } cases[] = {
      // The break would cut the character: it begins the next piece.
      {"2 bytes, lead byte last", a(58) + e, 58},
      {"3 bytes, lead byte last", a(58) + euro, 58},
      {"3 bytes, one continuation byte before the break", a(57) + euro, 57},
      {"4 bytes, lead byte last", a(58) + face, 58},
      {"4 bytes, two bytes before the break", a(57) + face, 57},
      {"4 bytes, three bytes before the break", a(56) + face, 56},
      {"the highest character", a(57) + "\xF4\x8F\xBF\xBF", 57},
      {"the last one before the surrogates", a(58) + "\xED\x9F\xBF", 58},
      // Characters that end at the break, and bytes that form no well-formed
      // character across it, break at byte 59 as before.
      {"2 bytes ending at the break", a(57) + e + "b", 59},
      {"4 bytes ending at the break", a(55) + face + "b", 59},
      {"Latin-1 letters", a(58) + "\xE9\xE9", 59},
      {"lead byte before ASCII", a(58) + "\xC3" + "b", 59},
      {"overlong 2 bytes", a(58) + "\xC1\xBF", 59},
      {"overlong 3 bytes", a(58) + "\xE0\x9F\xBF", 59},
      {"overlong 4 bytes", a(57) + "\xF0\x8F\xBF\xBF", 59},
      {"surrogate", a(58) + "\xED\xA0\x80", 59},
      {"above U+10FFFF", a(57) + "\xF4\x90\x80\x80", 59},
      {"lead byte F5", a(58) + "\xF5\x80\x80\x80", 59},
      {"character cut by the line end", a(58) + "\xE2\x82\n", 59},
      {"character cut by the end of the file", a(58) + "\xE2\x82", 59},
      {"continuation bytes without a lead byte", a(57) + "\x82\xAC\xAC", 59},
  };
  for (const Case& c : cases) {
    const std::string rest = c.line.substr(c.firstPiece);
    std::string expected = "#   Description:\n#\n#       " + c.line.substr(0, c.firstPiece) +
                           "\n#       " + rest;
    if (rest.back() != '\n') expected += '\n';
    EXPECT_EQ(descriptionBlock(c.line), expected) << c.what;
  }

  // A long line of two-byte letters: every piece holds whole characters.
  std::string letters;
  for (int i = 0; i < 40; ++i) letters += e;
  EXPECT_EQ(descriptionBlock(letters + "\nnext\n"), "#   Description:\n#\n#       " +
                                                         letters.substr(0, 58) + "\n#       " +
                                                         letters.substr(58) + "\n#       next\n");
}

// A side file that cannot be opened (missing, or a directory of its name)
// leaves its fact out and its block unprinted; the shared fall-backs too.
TEST(CommentFacts, NothingFromAFileThatCannotBeOpened) {
  TempDir dir;
  const auto withoutBlocks = [](const CommentFacts& facts) {
    Sink out;
    writeHeaderBlock(out, facts, namesOf("P", "A", "Q"), false);
    writeFooterBlock(out, facts);
    const std::string& t = out.text();
    for (const char* title : {"Author:", "Description:", "Notes:", "Usage:"})
      EXPECT_EQ(t.find(title), std::string::npos) << title << "\n" << t;
    EXPECT_FALSE(facts.author || facts.description || facts.notes || facts.usage);
  };
  withoutBlocks(readCommentFacts("prog.syx"));
  for (const char* name : {"prog.aut", "author.dat", "prog.txt", "prog.rig", "rig.dat", "prog.use"})
    std::filesystem::create_directory(name);
  withoutBlocks(readCommentFacts("prog.syx"));
}

TEST(CommentFacts, FallBackOnlyWhenTheFirstCannotBeOpened) {
  TempDir dir;
  EXPECT_EQ(readCommentFacts("prog.syx").notes, std::nullopt);
  writeText("rig.dat", "shared rig\n");
  writeText("author.dat", "Shared Author\n");
  EXPECT_EQ(readCommentFacts("prog.syx").notes, "shared rig\n");
  EXPECT_EQ(readCommentFacts("prog.syx").author, "Shared Author");
  // Description and usage notes have no fall-back file.
  writeText("txt.dat", "x\n");
  EXPECT_EQ(readCommentFacts("prog.syx").description, std::nullopt);
  EXPECT_EQ(readCommentFacts("prog.syx").usage, std::nullopt);
  // An existing empty file counts (the block gets its title only) and the
  // fall-back is not read.
  writeText("prog.rig", "");
  EXPECT_EQ(readCommentFacts("prog.syx").notes, "");
  writeText("prog.use", "Hold the pedal.\n");
  EXPECT_EQ(readCommentFacts("prog.syx").usage, "Hold the pedal.\n");
  // A text is read whole, zero bytes included, up to its first 64,000 bytes.
  std::string longText;
  for (int i = 0; i < 500; ++i) longText += "line " + std::to_string(i) + std::string("\0\n", 2);
  writeText("prog.txt", longText);
  EXPECT_EQ(readCommentFacts("prog.syx").description, longText);
  const std::string tooLong(100000, 't');
  for (const char* name : {"prog.txt", "prog.rig", "prog.use"}) writeText(name, tooLong);
  const CommentFacts facts = readCommentFacts("prog.syx");
  EXPECT_EQ(facts.description, tooLong.substr(0, 64000));
  EXPECT_EQ(facts.notes, tooLong.substr(0, 64000));
  EXPECT_EQ(facts.usage, tooLong.substr(0, 64000));
}

TEST(CommentFacts, DateCreatedIsTheLocalMonthDayAndFullYear) {
  TempDir dir;
  writeText("prog.syx", "x");
  setMtime("prog.syx", k2003Jan05Noon);
  {
    ScopedTimeZone tz("UTC");
    EXPECT_EQ(readCommentFacts("prog.syx").dateCreated, "1/5/2003");
  }
  {
    // Local time decides the day: 2003-01-05 12:00 UTC is already the 6th
    // east of UTC+12.
    ScopedTimeZone tz("XYZ-13");
    EXPECT_EQ(readCommentFacts("prog.syx").dateCreated, "1/6/2003");
  }
  {
    ScopedTimeZone tz("UTC");
    setMtime("prog.syx", 946684799);  // 1999-12-31 23:59:59 UTC
    EXPECT_EQ(readCommentFacts("prog.syx").dateCreated, "12/31/1999");
  }
  EXPECT_EQ(readCommentFacts("missing.syx").dateCreated, "");
}

TEST(HeaderBlock, BoxWithAllSideFiles) {
  TempDir dir;
  ScopedTimeZone tz("UTC");
  std::filesystem::create_directory("songs");
  writeText("songs/prog.syx", "x");
  setMtime("songs/prog.syx", k2003Jan05Noon);
  writeText("songs/prog.aut", " J. Smith \n");
  writeText("author.dat", "Someone Else\n");
  writeText("songs/prog.txt", "A warm lead.\nSecond line");
  writeText("rig.dat", "Guitar into input 1.\n");

  EXPECT_EQ(headerBlock("songs/prog.syx", namesOf("Lead Patch", "Alg", "QK1/QK2")), kSep + kSep +
                              "#\n"
                              "#   +--------------------+\n"
                              "#   |Lead Patch          |\n"
                              "#   |Alg                 |\n"
                              "#   |                    |\n"
                              "#   |QK1/QK2             |\n"
                              "#   +--------------------+\n"
                              "#\n"
                              "#   Author:        J. Smith\n"
                              "#   Date Created:  1/5/2003\n"
                              "#\n"
                              "#   Description:\n"
                              "#\n"
                              "#       A warm lead.\n"
                              "#       Second line\n"
                              "#\n"
                              "#   Notes:\n"
                              "#\n"
                              "#       Guitar into input 1.\n"
                              "#\n" +
                              kSep + kSep);
}

TEST(HeaderBlock, ProgramLineWithoutSideFiles) {
  TempDir dir;
  ScopedTimeZone tz("UTC");
  writeText("LEAD.SYX", "x");
  setMtime("LEAD.SYX", k2003Jan05Noon);

  EXPECT_EQ(headerBlock("LEAD.SYX", namesOf("Lead Patch", "Alg", "QK"), false), kSep + kSep +
                              "#\n"
                              "#   Program:       Lead Patch\n"
                              "#   Date Created:  1/5/2003\n"
                              "#\n" +
                              kSep + kSep);
}

TEST(HeaderBlock, SideFilesFollowTheLastPathComponent) {
  TempDir dir;
  std::filesystem::create_directories("my.dir");
  std::filesystem::create_directories("sub");
  std::filesystem::create_directories("dumps");
  writeText("my.dir/prog", "x");
  writeText("my.dir/prog.aut", "Right Author\n");
  writeText("my.aut", "Wrong Author\n");
  writeText("dumps/lead", "x");
  writeText("dumps/lead.aut", "Lead Author\n");
  writeText("sub/..aut", "Wrong Author\n");

  struct Case {
    const char* fileName;
    const char* author;
  } cases[] = {
      {"my.dir/prog", "#   Author:        Right Author\n"},
      {"sub/../dumps/lead", "#   Author:        Lead Author\n"},
  };
  for (const Case& k : cases) {
    const std::string block = headerBlock(k.fileName, namesOf("P", "A", "Q"));
    EXPECT_NE(block.find(k.author), std::string::npos) << block;
    EXPECT_EQ(block.find("Wrong"), std::string::npos) << block;
  }
}

TEST(HeaderBlock, SideFileTextIsEscapedInsideAPage) {
  TempDir dir;
  writeText("prog.syx", "x");
  writeText("prog.aut", "Tom & Jerry\n");
  writeText("prog.rig", "<b>amp</b>\n");
  Sink out;
  out.setHtmlEscape(true);
  writeHeaderBlock(out, readCommentFacts("prog.syx"), namesOf("A<B", "Alg", "QK"), true);
  const std::string& t = out.text();
  EXPECT_NE(t.find("#   |A&lt;B                 |\n"), std::string::npos) << t;
  EXPECT_NE(t.find("#   Author:        Tom &amp; Jerry\n"), std::string::npos) << t;
  EXPECT_NE(t.find("#       &lt;b&gt;amp&lt;/b&gt;\n"), std::string::npos) << t;
}

TEST(FooterBlock, UsageNotesOfTheDumpsBaseName) {
  TempDir dir;
  std::filesystem::create_directory("songs");
  writeText("songs/prog.use", "Pedal to taste.\n");
  writeText("prog.use", "Wrong notes\n");
  const std::string credit =
      std::string("# Produced by \"TEV v") + kVersion + "\" by the TEV project.\n" + kSep;
  Sink out;
  writeFooterBlock(out, readCommentFacts("songs/prog.syx"));
  EXPECT_EQ(out.text(), "\n" + kSep + kSep + "# END OF PROGRAM\n" + kSep +
                            "#\n#   Usage:\n#\n#       Pedal to taste.\n#\n" + kSep + credit);
  // Without usage notes, the credit follows the end mark.
  Sink bare;
  writeFooterBlock(bare, readCommentFacts("other.syx"));
  EXPECT_EQ(bare.text(), "\n" + kSep + kSep + "# END OF PROGRAM\n" + kSep + credit);
}

TEST(FooterBlock, FollowsAFileThatIsNoDumpUnlessTurnedOff) {
  TempDir dir;
  // Not a program dump: the listing stops after its error line, but the
  // footer still follows.
  writeText("prog.syx", "not a dump at all");
  writeText("prog.use", "Pedal to taste.\n");
  tevtest::RunResult r = tevtest::runTev({"prog.syx"});
  EXPECT_EQ(r.out.rfind("# ERROR: This is not a valid QMX-7400 SYSEX Program Dump file \n\n" +
                            kSep + kSep + "# END OF PROGRAM\n",
                        0),
            0u)
      << r.out;
  EXPECT_NE(r.out.find("#       Pedal to taste.\n"), std::string::npos) << r.out;

  r = tevtest::runTev({"-n", "prog.syx"});
  EXPECT_EQ(r.out.find("END OF PROGRAM"), std::string::npos) << r.out;
}

TEST(HeaderBlock, WholeRunPutsItBeforeTheHeaderLines) {
  TempDir dir;
  ScopedTimeZone tz("UTC");
  tevtest::DumpBuilder b = tevtest::factoryDump(65, 1);
  b.programName = tevtest::text("Big Lead");
  tevtest::writeFile("LEAD.SYX", b.build());
  setMtime("LEAD.SYX", k2003Jan05Noon);
  writeText("LEAD.aut", "Jo\n");

  tevtest::RunResult r = tevtest::runTev({"-p", "LEAD.SYX"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.rfind(kSep + kSep + "#\n#   Program:       Big Lead\n#   Author:        Jo\n" +
                            "#   Date Created:  1/5/2003\n#\n" + kSep + kSep + "QMX-7400 ",
                        0),
            0u)
      << r.out;

  r = tevtest::runTev({"-n", "LEAD.SYX"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.rfind("QMX-7400 ", 0), 0u) << r.out;
}

}  // namespace
}  // namespace tev
