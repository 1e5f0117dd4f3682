// The command line, the run sequence, rejection of foreign files and the CGI
// page frame, run in-process through the output sink.
#include <gtest/gtest.h>

#include <filesystem>

#include "options.h"
#include "problem_messages.h"
#include "test_support.h"

namespace {

using tevtest::DumpBuilder;
using tevtest::runTev;
using tevtest::TempDir;
using tevtest::writeFile;
using tevtest::writeText;

constexpr const char* kRejected = "# ERROR: This is not a valid QMX-7400 SYSEX Program Dump file \n";
constexpr const char* kPrologue =
    "Content-type: text/html\n\n<html>\n<head>\n<title>TEV Output</title>\n</head>\n<body>\n<pre>\n";
constexpr const char* kEpilogue = "\n</pre>\n</body>\n</html>\n";

// A program on F29, which holds only the analog section.
DumpBuilder analogOnly() {
  DumpBuilder d;
  d.algorithm = 92;
  d.words = tevtest::analogWords();
  return d;
}

TEST(CommandLine, NoDumpFileNamedPrintsUsage) {
  TempDir dir;
  for (auto args : {std::vector<std::string>{}, std::vector<std::string>{"-v", "-n"}}) {
    auto r = runTev(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tev: ERROR: Please specify a QMX-7400 sysex program dump file.\n\n");
    EXPECT_EQ(r.out.rfind("Usage: tev <options> <program dump sysex file> <algorithm link file>\n\n", 0), 0u);
    EXPECT_NE(r.out.find("   \"tev myprog.syx >myprog.tev\"\n\n"), std::string::npos);
    EXPECT_NE(r.out.find("     -a = (A)lgorithm text file produced during processing.\n\n"
                         "   OTHER OUTPUT, in place of the listing:\n"),
              std::string::npos);
    // Every long option is described, with the examples named after argv[0].
    for (const tev::LongOptionRule& o : tev::kLongOptions)
      EXPECT_NE(r.out.find(std::string(o.name) + " "), std::string::npos) << o.name;
    EXPECT_NE(r.out.find("\"tev --list backup.syx\""), std::string::npos);
    EXPECT_NE(r.out.find("See read.me! file distributed with this program for more help.\n\n"
                         "TEV 1.01, QMX-7400 program dump converter.\n\n"),
              std::string::npos);
  }
}

TEST(CommandLine, UnopenableDumpFile) {
  TempDir dir;
  std::filesystem::create_directory("adir");
  for (const char* name : {"missing.syx", "adir"}) {
    auto r = runTev({"-c", name});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "") << "not even the page prologue";
    EXPECT_EQ(r.err, std::string("tev: ERROR: cannot open input file ") + name + ".\n");
  }
}

TEST(CommandLine, OptionSpellingsAndDefaultsFileAgree) {
  TempDir dir;
  writeFile("p.syx", analogOnly().build());
  const std::string expected = runTev({"-v", "-n", "p.syx"}).out;
  ASSERT_NE(expected.find("### Compressor"), std::string::npos);  // verbose
  EXPECT_EQ(expected.find("END OF PROGRAM"), std::string::npos);   // no footer

  EXPECT_EQ(runTev({"-VN", "p.syx"}).out, expected);
  EXPECT_EQ(runTev({"-x1", "-vn", "p.syx", "third", "fourth"}).out, expected);
  for (const char* line : {"nv", "-v -n", "V N\n", "  vn  \n"}) {
    writeText("tev.dat", line);
    EXPECT_EQ(runTev({"p.syx"}).out, expected) << line;
  }
  // Letters only ever switch options on: the defaults file cannot be undone.
  writeText("tev.dat", "v");
  EXPECT_NE(runTev({"-n", "p.syx"}).out.find("### Compressor"), std::string::npos);
}

TEST(CommandLine, HelpAndVersionAnswerBeforeAnythingElse) {
  TempDir dir;
  writeText("tev.dat", "c");
  auto help = runTev({"--help", "nothing.syx"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("Usage: tev <options>", 0), 0u);
  auto version = runTev({"-v", "--version", "--help"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "TEV 1.01\n");
  // They decide before an unknown option is refused.
  EXPECT_EQ(runTev({"--no-header", "--help"}).out, help.out);
  EXPECT_EQ(runTev({"--foo", "--version", "p.syx"}).out, "TEV 1.01\n");
}

TEST(CommandLine, UnknownLongOptionsAreRefusedBeforeAnyFileIsTouched) {
  TempDir dir;
  // Read as letters, "--no-header" would turn on -a and overwrite the
  // hand-edited algorithm text file of this U5 program.
  const std::string examples = std::string(TEV_SOURCE_DIR) + "/examples/";
  std::filesystem::copy_file(examples + "u5_chorus_echo.syx", "u5.syx");
  std::filesystem::copy_file(examples + "u5_chorus_echo.lnk", "u5.lnk");
  const std::string edited = "Cho  <- my own notes\n";
  writeText("U5.atx", edited);
  writeText("tev.dat", "a");
  for (std::vector<std::string> args : {
           std::vector<std::string>{"--no-header", "u5.syx", "u5.lnk"},
           {"-n", "u5.syx", "u5.lnk", "--foo"},
           {"---help", "u5.syx", "u5.lnk"},
           {"--help=1", "u5.syx", "u5.lnk"},
           {"--Version", "u5.syx", "u5.lnk"},
           {"--no-header", "--", "u5.syx", "u5.lnk"},
       }) {
    const std::string unknown = args[0] == "-n" ? args[3] : args[0];
    auto r = runTev(args);
    EXPECT_EQ(r.status, 1) << unknown;
    EXPECT_EQ(r.err, "tev: ERROR: unknown option " + unknown + ".\n");
    EXPECT_EQ(r.out, tev::renderUsage("tev")) << unknown;
    EXPECT_EQ(tevtest::readText("U5.atx"), edited) << unknown;
  }
}

// Where standard output is binary (an edited dump, a rebuilt one, what
// --receive takes), or a device's progress fills the screen, a refused
// command line writes nothing to standard output, and its reason stays in
// view with only a pointer to --help; the text modes keep the usage text.
TEST(CommandLine, RefusalsInBinaryModesKeepStandardOutputEmpty) {
  TempDir dir;
  writeFile("p.syx", analogOnly().build());
  const std::string pointer = "tev: the options and their values: tev --help\n";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } binaryModes[] = {
      {{"--set", "name=x", "--program", "0", "p.syx"},
       "tev: ERROR: --program needs a program's position in the file, from 1 (as --list numbers it), not 0.\n"},
      {{"--program", "0", "--set", "name=x", "p.syx"},
       "tev: ERROR: --program needs a program's position in the file, from 1 (as --list numbers it), not 0.\n"},
      {{"--set-file"}, "tev: ERROR: --set-file needs a file of assignments.\n"},
      {{"--from-listing", "--list", "p.tev"}, "tev: ERROR: --list cannot be combined with --from-listing.\n"},
      {{"--list", "--from-json", "p.json"}, "tev: ERROR: --from-json cannot be combined with --list.\n"},
      {{"--from-json", "--bogus", "p.json"}, "tev: ERROR: unknown option --bogus.\n"},
      {{"--receive", "1", "--timeout", "0"},
       "tev: ERROR: --timeout needs a number of seconds above 0 and at most 86400, not 0.\n"},
      {{"--send", "2"}, "tev: ERROR: Please specify a QMX-7400 sysex program dump file.\n\n"},
      {{"--ports", "--all"}, "tev: ERROR: --all cannot be combined with --ports.\n"},
  };
  for (const auto& c : binaryModes) {
    const auto r = runTev(c.args);
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.out, "") << c.err;
    EXPECT_EQ(r.err, c.err + pointer);
  }
  const auto listing = runTev({"--list", "--all", "p.syx"});
  EXPECT_EQ(listing.out, tev::renderUsage("tev"));
  EXPECT_EQ(listing.err, "tev: ERROR: --all cannot be combined with --list.\n");
}

TEST(CommandLine, DoubleDashEndsTheOptions) {
  TempDir dir;
  writeFile("p.syx", analogOnly().build());
  writeFile("-lead.syx", analogOnly().build());
  const std::string listing = runTev({"-n", "p.syx"}).out;
  const std::string cannotOpen = "tev: ERROR: cannot open input file ";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // "=" for the listing of p.syx
    std::string err;
  } cases[] = {
      {{"-n", "--", "-lead.syx"}, 0, "=", ""},
      // Options before "--" still count; every argument after it is a name,
      // the second one the (unused) link table.
      {{"-n", "--", "-lead.syx", "-v"}, 0, "=", ""},
      {{"-n", "--", "-lead.syx", "--"}, 0, "=", ""},
      {{"-n", "--", "-lead.syx", "--foo"}, 0, "=", ""},
      {{"--", "--help"}, 1, "", cannotOpen + "--help.\n"},
      {{"--", "--version"}, 1, "", cannotOpen + "--version.\n"},
      {{"--", "--", "p.syx"}, 1, "", cannotOpen + "--.\n"},
      {{"--", "-n"}, 1, "", cannotOpen + "-n.\n"},
  };
  for (const Case& c : cases) {
    auto r = runTev(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[1] << c.args.back();
    EXPECT_EQ(r.out, c.out == "=" ? listing : c.out) << c.args[1] << c.args.back();
    EXPECT_EQ(r.err, c.err);
  }
  // "--" alone names no file.
  auto none = runTev({"-n", "--"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "tev: ERROR: Please specify a QMX-7400 sysex program dump file.\n\n");
}

TEST(Rejection, FilesThatAreNotProgramDumps) {
  TempDir dir;
  DumpBuilder wrongIds = analogOnly();
  wrongIds.id5 = 0x42;
  wrongIds.id6 = 0x41;
  const std::vector<tevtest::ByteVec> files = {
      {}, {0xF0}, {0xF0, 0, 0, 0, 0, 0x41}, wrongIds.build()};
  for (const auto& bytes : files) {
    writeFile("x.syx", bytes);
    auto plain = runTev({"-n", "x.syx"});
    EXPECT_EQ(plain.status, 1);
    EXPECT_EQ(plain.out, kRejected);
    auto cgi = runTev({"-nc", "x.syx"});
    EXPECT_EQ(cgi.out, std::string(kPrologue) + kRejected + kEpilogue);
    auto full = runTev({"x.syx"});
    EXPECT_EQ(full.out.rfind(kRejected, 0), 0u);
    EXPECT_NE(full.out.find("# END OF PROGRAM\n"), std::string::npos);
  }
}

TEST(Rejection, IdentityBytesOnlyDecodeWithZeros) {
  TempDir dir;
  // Seven bytes pass the identity test; everything beyond reads as 0, so the
  // algorithm is U1 and, without a link file, its structure is unknown.
  writeFile("short.syx", {0xF0, 0, 0, 0, 0, 0x41, 0x42});
  auto r = runTev({"short.syx"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "# ERROR: Cannot determine algorithm structure. \n");
}

TEST(RunSequence, LeadingMessageIsSkipped) {
  TempDir dir;
  DumpBuilder d = analogOnly();
  writeFile("plain.syx", d.build());
  d.leadingMessage = true;
  writeFile("lead.syx", d.build());
  auto a = runTev({"-n", "plain.syx"});
  auto b = runTev({"-n", "lead.syx"});
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(a.out, b.out);
}

TEST(RunSequence, WholeListingOfTheAnalogSection) {
  TempDir dir;
  DumpBuilder d = analogOnly();
  d.programName = tevtest::text("Clean Lead");
  writeFile("p.syx", d.build());
  auto r = runTev({"-n", "p.syx"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "QMX-7400                      #  Device ID\n"
            "2.00.00                       #  Software Version \n"
            "Clean Lead                    #  Program Name\n"
            "F29                           #  Algorithm\n"
            "\n"
            "Comp (On, 4:1, -40dB, 0 dB)\n"
            "Dist (Bypass)\n"
            "EQ   (0dB, 0dB, 0dB, 0dB, 0dB, 0dB, 0dB)\n"
            "MVol (0)\n"
            "FxL  (Bypass)\n"
            "NGt  (On, -70dB, 6dB, 50ms, 0ms, 100ms, 20dB, 1.0ms)\n"
            "MMix (50:W)\n");
  // Two runs in one process give the same result.
  EXPECT_EQ(runTev({"-n", "p.syx"}).out, r.out);
}

TEST(RunSequence, FooterAndCgiFrame) {
  TempDir dir;
  DumpBuilder d = analogOnly();
  d.programName = tevtest::text("<b>&amp");
  writeFile("p.syx", d.build());
  auto r = runTev({"-c", "p.syx"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind(kPrologue, 0), 0u);
  const std::string tail =
      "\n#============================================================\n"
      "#============================================================\n"
      "# END OF PROGRAM\n"
      "#============================================================\n"
      "# Produced by \"TEV v1.01\" by the TEV project.\n"
      "#============================================================\n" +
      std::string(kEpilogue);
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
  // Outside input inside the page is escaped, never markup.
  EXPECT_NE(r.out.find("&lt;b&gt;&amp;amp"), std::string::npos);
  EXPECT_EQ(r.out.find("<b>"), std::string::npos);
}

TEST(RunSequence, OnlyTheFirst64000BytesAreRead) {
  TempDir dir;
  DumpBuilder d = analogOnly();
  // Zeros inside the program name are skipped, so they can move the dump's
  // last word (MMix, 50) until its second byte lies just past the cut.
  size_t plain = d.build().size();
  d.programName.insert(d.programName.begin(), 64000 + 2 - plain, 0x00);
  ASSERT_EQ(d.build().size(), 64002u);
  writeFile("big.syx", d.build());
  auto r = runTev({"-n", "big.syx"});
  // The last word's second byte was not read: the dump is cut short.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.rfind("# ERROR: The program dump is cut short; values past its end are shown as 0.\n", 0), 0u);
  EXPECT_NE(r.out.find("Lead                          #  Program Name\n"), std::string::npos);
  EXPECT_NE(r.out.find("MMix (0:W)\n"), std::string::npos) << r.out;
}

}  // namespace
