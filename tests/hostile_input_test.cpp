// Hostile input: files from anywhere must end in a listing or a stated error,
// with the right exit status, never a crash or a read beyond the data.  The
// sanitizer build runs these too, and the inputs the fuzzer once found are
// replayed here.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../fuzz/fuzz_input.h"
#include "algorithm_layout.h"
#include "factory_layouts.h"
#include "catalog.h"
#include "test_support.h"

namespace {

using tevtest::ByteVec;
using tevtest::DumpBuilder;
using tevtest::LinkRecord;
using tevtest::LinkTableBuilder;
using tevtest::runTev;
using tevtest::TempDir;
using tevtest::writeFile;

constexpr const char* kRejected =
    "# ERROR: This is not a valid QMX-7400 SYSEX Program Dump file \n";
constexpr const char* kNoStructure = "# ERROR: Cannot determine algorithm structure. \n";
constexpr const char* kNoMatch = "#\n# ERROR: This QMX Program does not match its algorithm.\n#\n";
constexpr const char* kPrologue =
    "Content-type: text/html\n\n"
    "<html>\n<head>\n<title>TEV Output</title>\n</head>\n<body>\n<pre>\n";
constexpr int kCho = 30, kDly = 28, k2x1 = 100, kNode = 0x7F;

// F29: the analog section alone, 28 parameter words numbered 0 to 27.
DumpBuilder analogOnly() {
  DumpBuilder d;
  d.algorithm = 92;
  d.words = tevtest::analogWords();
  return d;
}

// U5 on a chorus into a delay, both into a 2x1 mixer.
DumpBuilder u5() {
  DumpBuilder d;
  d.algorithm = 4;
  d.algorithmName = tevtest::text("ChoDly");
  d.words = tevtest::analogWords();
  for (int w : {1, 60, 40, 30, 20, 0, 1, 3, 0, 30, 50, 0, 100, 80, 100}) d.words.push_back(w);
  return d;
}

LinkTableBuilder u5Links(std::vector<std::pair<int, int>> choInputs = {{0, 1}},
                         std::vector<std::pair<int, int>> mixInputs = {{2, 1}, {3, 1}}) {
  LinkTableBuilder l;
  l.records = {{kNode, {}, 1},      {kNode, {}, 1},       {kCho, choInputs, 1},
               {kDly, {{2, 1}}, 1}, {k2x1, mixInputs, 1}, {kNode, {{4, 1}, {4, 1}}, 0}};
  return l;
}

// The words of every module of factory algorithm F<f>.
int factoryWords(int f) {
  int words = 0;
  const tev::AlgorithmLayout layout = *tev::factoryAlgorithmLayout(f);
  for (int n : layout.moduleNumbers)
    if (const tev::ModuleType* t = tev::findModuleType(n)) words += t->wordCount;
  return words;
}

ByteVec padTo(ByteVec b, size_t size, uint8_t fill) {
  b.resize(std::max(b.size(), size), fill);
  return b;
}

// The standard output of a run in a fresh directory that holds only these files.
std::string listingOf(const std::vector<std::pair<std::string, ByteVec>>& files,
                      const std::vector<std::string>& args) {
  TempDir dir;
  for (const auto& [name, bytes] : files) writeFile(name, bytes);
  return runTev(args).out;
}

struct Case {
  const char* what;
  std::function<std::vector<std::string>()> setup;  // writes the files, gives the arguments
  int status;
  std::string out;                    // the whole standard output, when not empty
  std::vector<std::string> has = {};  // otherwise texts it must hold
};

TEST(HostileInput, ExpectedMessageAndStatus) {
  const std::string u5Listing =
      listingOf({{"d.syx", u5().build()}, {"l.lnk", u5Links().build()}}, {"-n", "d.syx", "l.lnk"});
  const std::string analogListing = listingOf({{"d.syx", analogOnly().build()}}, {"-n", "d.syx"});
  const std::string u5Heading = "U5 (ChoDly)                   #  Algorithm\n\n";
  ASSERT_NE(u5Listing.find("MMix <- (2x1 Out 1, 2x1 Out 1)\n"), std::string::npos) << u5Listing;

  const Case cases[] = {
      {"empty file",
       [] {
         writeFile("d.syx", {});
         return std::vector<std::string>{"-n", "d.syx"};
       },
       1, kRejected},
      {"one byte",
       [] {
         writeFile("d.syx", {0xF0});
         return std::vector<std::string>{"-n", "d.syx"};
       },
       1, kRejected},
      {"identity bytes only: U1 without a link file",
       [] {
         writeFile("d.syx", {0xF0, 0, 0, 0, 0, 0x41, 0x42});
         return std::vector<std::string>{"-n", "d.syx"};
       },
       1, kNoStructure},
      {"identity bytes only, with a link table: every count reads 0",
       [] {
         writeFile("d.syx", {0xF0, 0, 0, 0, 0, 0x41, 0x42});
         writeFile("l.lnk", u5Links().build());
         return std::vector<std::string>{"-n", "d.syx", "l.lnk"};
       },
       1, kNoMatch},
      {"names of 64,000 zero bytes",
       [] {
         DumpBuilder d = analogOnly();
         d.rawNames = true;
         d.nameBytes.assign(64000, 0x00);
         writeFile("d.syx", d.build());
         return std::vector<std::string>{"-n", "d.syx"};
       },
       1, kNoMatch},
      {"controller count as the buffer's last word, its entries beyond it",
       [] {
         DumpBuilder d = analogOnly();
         d.controllers.assign(3, {141, 0, 1, 0, 0, 0});
         // The count follows the names; zeros in the program name move it
         // to offsets 63998 and 63999.
         const size_t countAt = 9 + 2 + d.programName.size() + 1 + d.algorithmName.size() + 1 +
                                d.quickKeyNames.size() + 3;
         d.programName.insert(d.programName.begin(), 63998 - countAt, 0x00);
         writeFile("d.syx", d.build());
         return std::vector<std::string>{"-n", "d.syx"};
       },
       1, kNoMatch},
      // A controller on a placeholder renders its bounds like any other, and
      // a placeholder's empty value type has no rendering: one message per bound.
      {"255 controller entries: the first 28 name a parameter each",
       [] {
         DumpBuilder d = analogOnly();
         for (int i = 0; i < 255; ++i) d.controllers.push_back({i < 128 ? i : 141, i, 0, 0, 0, 0});
         writeFile("d.syx", d.build());
         return std::vector<std::string>{"-n", "d.syx"};
       },
       0,
       "",
       {"ERROR: : not supported.\nERROR: : not supported.\nQMX-7400 ",
        "Comp (On cc:0[Bypass,Bypass], 4:1 cc:1[1.5:1,1.5:1], \n", "MMix (50:W cc:27[0:W,0:W])\n"}},
      {"parameter numbers beyond every parameter",
       [] {
         DumpBuilder d = analogOnly();
         d.slots[0] = 28;
         d.slots[1] = 200;
         d.slots[2] = 255;
         d.controllers = {{141, 28, 1, 0, 1, 0}, {7, 255, 1, 0, 1, 0}};
         writeFile("d.syx", d.build());
         return std::vector<std::string>{"-n", "d.syx"};
       },
       0, analogListing},
      {"algorithm number 100",
       [] {
         DumpBuilder d = analogOnly();
         d.algorithm = 100;
         writeFile("d.syx", d.build());
         return std::vector<std::string>{"-n", "d.syx"};
       },
       1, kNoStructure},
      {"algorithm number 255 in a page: the prologue stands alone",
       [] {
         DumpBuilder d = analogOnly();
         d.algorithm = 255;
         writeFile("d.syx", d.build());
         return std::vector<std::string>{"-nc", "d.syx"};
       },
       1, std::string(kPrologue) + kNoStructure},
      {"user algorithm without a link file",
       [] {
         writeFile("d.syx", u5().build());
         return std::vector<std::string>{"-n", "d.syx"};
       },
       1, kNoStructure},
      {"link file that is not there",
       [] {
         writeFile("d.syx", u5().build());
         return std::vector<std::string>{"-n", "d.syx", "l.lnk"};
       },
       1, std::string("# ERROR: Cannot open algorithm link table file [l.lnk]\n") + kNoStructure},
      {"link file that is a directory",
       [] {
         writeFile("d.syx", u5().build());
         std::filesystem::create_directory("l.lnk");
         return std::vector<std::string>{"-n", "d.syx", "l.lnk"};
       },
       1, std::string("# ERROR: Cannot open algorithm link table file [l.lnk]\n") + kNoStructure},
      {"link file of another message",
       [] {
         writeFile("d.syx", u5().build());
         ByteVec links = u5Links().build();
         links[6] = 0x52;
         writeFile("l.lnk", links);
         return std::vector<std::string>{"-n", "d.syx", "l.lnk"};
       },
       1,
       std::string("# ERROR: Cannot validate midi buffer data in file [l.lnk]\n") + kNoStructure},
      {"link file with only a header: cut short, no structure",
       [] {
         writeFile("d.syx", u5().build());
         writeFile("l.lnk", {0xF0, 0, 0, 0x11, 0, 0, 0x53});
         return std::vector<std::string>{"-n", "d.syx", "l.lnk"};
       },
       1,
       "# ERROR: Algorithm link table file [l.lnk] is cut short\n"
       "# ERROR: Cannot determine algorithm structure. \n",
       {}},
      {"30 module records: more than the module array holds",
       [] {
         writeFile("d.syx", u5().build());
         LinkTableBuilder l = u5Links();
         l.records.insert(l.records.begin() + 2, 27, LinkRecord{kCho, {{0, 1}}, 1});
         writeFile("l.lnk", l.build());
         return std::vector<std::string>{"-n", "d.syx", "l.lnk"};
       },
       1, kNoStructure},
      {"link records truncated mid-link: cut short",
       [] {
         writeFile("d.syx", u5().build());
         LinkTableBuilder l = u5Links();
         l.terminate = false;
         l.records.pop_back();
         ByteVec links = l.build();
         links.pop_back();  // the output number of the mixer's second link
         writeFile("l.lnk", links);
         return std::vector<std::string>{"-n", "d.syx", "l.lnk"};
       },
       1,
       "# ERROR: Algorithm link table file [l.lnk] is cut short\n"
       "# ERROR: Cannot determine algorithm structure. \n",
       {}},
      {"link records cut before the mixer's links: cut short",
       [] {
         writeFile("d.syx", u5().build());
         LinkTableBuilder l = u5Links();
         l.terminate = false;
         l.records.pop_back();
         ByteVec links = l.build();
         links.resize(links.size() - 4);
         writeFile("l.lnk", links);
         return std::vector<std::string>{"-n", "d.syx", "l.lnk"};
       },
       1,
       "# ERROR: Algorithm link table file [l.lnk] is cut short\n"
       "# ERROR: Cannot determine algorithm structure. \n",
       {}},
      {"source node numbers beyond the last record name the last filled one",
       [] {
         writeFile("d.syx", u5().build());
         writeFile("l.lnk", u5Links({{200, 1}}, {{255, 2}, {6, 3}}).build());
         return std::vector<std::string>{"-n", "d.syx", "l.lnk"};
       },
       0,
       "",
       {"\nCho  <- (MMix Out 1)\nDly  <- (Cho Out 1)\n2x1  <- (MMix Out 2, MMix Out 3)\n"}},
      {"files over 64,000 bytes: the bytes past the cut are never seen",
       [] {
         writeFile("d.syx", padTo(u5().build(), 100000, 0xFF));
         writeFile("l.lnk", padTo(u5Links().build(), 100000, 0xFF));
         return std::vector<std::string>{"-n", "d.syx", "l.lnk"};
       },
       0, u5Listing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto r = runTev(c.setup());
    EXPECT_EQ(r.status, c.status);
    // The one problem a listing says on standard error as well: a user
    // algorithm without its link table.
    if (r.err.find(" is on user algorithm U") == std::string::npos) {
      EXPECT_EQ(r.err, "");
    }
    if (!c.out.empty()) {
      EXPECT_EQ(r.out, c.out);
    }
    for (const std::string& text : c.has)
      EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
  }
}

// Every byte after the name fields 0xFF: 255 controllers and every raw value
// 255, on every factory algorithm.  A tied value out of its table is reported
// as a data error; every other value is cut to its table and the run goes on.
TEST(HostileInput, EveryRawValue255) {
  TempDir dir;
  for (int f = 1; f <= 36; ++f) {
    SCOPED_TRACE("F" + std::to_string(f));
    DumpBuilder d;
    d.algorithm = 63 + f;
    d.closingF7 = false;
    ByteVec bytes = d.build();
    bytes.resize(bytes.size() - 12);  // the empty controller table, slots and count
    bytes.resize(bytes.size() + 2 + 12 * 255 + 10 + 2 * static_cast<size_t>(factoryWords(f)), 0xFF);
    writeFile("d.syx", bytes);
    for (const char* opts : {"-n", "-nv"}) {
      const auto r = runTev({opts, "d.syx"});
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_EQ(r.out.rfind("# Data error in parameter Gain2?? tid(255->5) vid(255,31) [-3]@[", 0),
                0u)
          << r.out;
      EXPECT_NE(r.out.find("#  Algorithm\n\n"), std::string::npos);
      EXPECT_NE(r.out.find("MMix"), std::string::npos);
      EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("mismatch"), std::string::npos) << r.out;
    }
  }
}

// Side files that cannot be read are the same as no side files.
TEST(HostileInput, UnreadableSideFiles) {
  const char* const sideFiles[] = {"d.aut",   "d.txt",   "d.rig", "d.use", "author.dat",
                                   "rig.dat", "tev.dat", "d.atx", "U5.atx"};
  const std::string plain =
      listingOf({{"d.syx", u5().build()}, {"l.lnk", u5Links().build()}}, {"d.syx", "l.lnk"});
  ASSERT_NE(plain.find("# END OF PROGRAM"), std::string::npos);

  {
    TempDir dir;
    writeFile("d.syx", u5().build());
    writeFile("l.lnk", u5Links().build());
    for (const char* name : sideFiles) std::filesystem::create_directory(name);
    EXPECT_EQ(runTev({"d.syx", "l.lnk"}).out, plain) << "side files that are directories";
  }

  TempDir dir;
  writeFile("d.syx", u5().build());
  writeFile("l.lnk", u5Links().build());
  for (const char* name : sideFiles) {
    tevtest::writeText(name, "vn\n");
    chmod(name, 0);
  }
  // Permissions do not bind root: the files stay readable and would be read.
  if (access("tev.dat", R_OK) == 0)
    GTEST_SKIP() << "files without read permission are readable here";
  EXPECT_EQ(runTev({"d.syx", "l.lnk"}).out, plain) << "side files without read permission";
}

// Side files that are not regular files count as missing: a FIFO, which
// would wait for a writer, and a link to /dev/zero, which never ends.  -a
// does not write over them either.  The command runs under a time limit, so
// that a run that waits, or reads on without end, fails rather than stalling
// the tests.
TEST(HostileInput, SideFilesThatAreNotRegularFiles) {
  const char* const sideFiles[] = {"d.aut",   "d.txt",   "d.rig", "d.use", "author.dat",
                                   "rig.dat", "tev.dat", "d.atx", "U5.atx"};
  const std::string tev = std::string("timeout 10 ") + TEV_BINARY;
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "FIFOs" : "links to /dev/zero");
    TempDir dir;
    writeFile("d.syx", u5().build());
    writeFile("l.lnk", u5Links().build());
    const std::string plain = runTev({"d.syx", "l.lnk"}).out;
    ASSERT_NE(plain.find("# END OF PROGRAM"), std::string::npos);
    for (const char* name : sideFiles) {
      if (fifo)
        ASSERT_EQ(mkfifo(name, 0600), 0);
      else
        std::filesystem::create_symlink("/dev/zero", name);
    }
    int status = -1;
    EXPECT_EQ(tevtest::shellOutput(tev + " d.syx l.lnk", &status), plain);
    EXPECT_EQ(status, 0);
    const std::string saved = tevtest::shellOutput(tev + " -a d.syx l.lnk", &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(saved.find("# ERROR: can't open algorithm output file [U5.atx].\nCho  <- (Left Input)\n"),
              std::string::npos)
        << saved;
    const auto kept = std::filesystem::symlink_status("U5.atx").type();
    EXPECT_EQ(kept, fifo ? std::filesystem::file_type::fifo : std::filesystem::file_type::symlink);
  }
}

// -a replaces an old algorithm text file by a rename, and nothing else: not
// a symbolic link (nor its target), not a System Exclusive file, such as the
// dump itself read from standard input under that name.  No temporary file
// is left behind.
TEST(HostileInput, AlgorithmTextFileReplacesOnlyAnOldOne) {
  const std::string trace = "# fopen() [1] in doTEValgorithm in alg\n";
  const std::string refused = "# ERROR: can't open algorithm output file [U5.atx].\n";
  const ByteVec dump = u5().build();
  const std::string dumpText(dump.begin(), dump.end());
  // Runs -a with standard input read from `input` (a file name) when given.
  const auto runWithA = [](const char* input) {
    const std::vector<std::string> args = {"tev", "-na", input ? "-" : "d.syx", "l.lnk"};
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    std::FILE* in = input ? std::fopen(input, "rb") : nullptr;
    tev::Sink out, err;
    tevtest::RunResult r;
    r.status = tev::run(static_cast<int>(args.size()), argv.data(), in, out, err);
    if (in) std::fclose(in);
    r.out = out.text();
    r.err = err.text();
    return r;
  };
  struct Case {
    const char* what;
    std::function<void()> setup;  // makes what is named U5.atx
    const char* input;            // standard input's file
    bool replaced;
  };
  const Case cases[] = {
      {"an old text file", [] { tevtest::writeText("U5.atx", "old\n"); }, nullptr, true},
      {"a symbolic link",
       [] {
         tevtest::writeText("mine.txt", "mine\n");
         std::filesystem::create_symlink("mine.txt", "U5.atx");
       },
       nullptr, false},
      {"a dangling symbolic link", [] { std::filesystem::create_symlink("made.txt", "U5.atx"); },
       nullptr, false},
      {"a file starting with 0xF0", [&] { writeFile("U5.atx", dump); }, nullptr, false},
      {"the dump on standard input, read from U5.atx", [&] { writeFile("U5.atx", dump); },
       "U5.atx", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeFile("d.syx", dump);
    writeFile("l.lnk", u5Links().build());
    c.setup();
    const auto was = std::filesystem::symlink_status("U5.atx").type();
    const std::string old = was == std::filesystem::file_type::regular ? tevtest::readText("U5.atx") : "";
    const auto r = runWithA(c.input);
    EXPECT_EQ(r.err, "");
    if (c.replaced) {
      EXPECT_EQ(r.status, 0);
      const std::string lines = tevtest::readText("U5.atx");
      EXPECT_EQ(lines.rfind("Cho  <- (Left Input)\n", 0), 0u) << lines;
      EXPECT_NE(r.out.find(trace + lines), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.out.find(trace + refused + "Cho  <- (Left Input)\n"), std::string::npos) << r.out;
      EXPECT_EQ(std::filesystem::symlink_status("U5.atx").type(), was);
      if (!old.empty()) {
        EXPECT_EQ(tevtest::readText("U5.atx"), old);
      }
    }
    EXPECT_FALSE(std::filesystem::exists("made.txt"));
    if (std::filesystem::exists("mine.txt")) {
      EXPECT_EQ(tevtest::readText("mine.txt"), "mine\n");
    }
    for (const auto& e : std::filesystem::directory_iterator("."))
      EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
  }
}

// -a in a directory where nothing can be created: the section still goes to
// standard output after the message, and the run ends normally.
TEST(HostileInput, AlgorithmTextFileCannotBeCreated) {
  const std::string section =
      "# fopen() [1] in doTEValgorithm in alg\n"
      "# ERROR: can't open algorithm output file [U5.atx].\n"
      "Cho  <- (Left Input)\n";
  {
    // A directory of the text file's name cannot be opened for writing by
    // anyone, root included.
    TempDir dir;
    writeFile("d.syx", u5().build());
    writeFile("l.lnk", u5Links().build());
    std::filesystem::create_directory("U5.atx");
    const auto r = runTev({"-na", "d.syx", "l.lnk"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(section), std::string::npos) << r.out;
  }

  TempDir dir;
  writeFile("d.syx", u5().build());
  writeFile("l.lnk", u5Links().build());
  chmod(".", 0555);
  // Root writes into a read-only directory regardless; only a probe tells.
  if (FILE* probe = std::fopen("probe", "w")) {
    std::fclose(probe);
    GTEST_SKIP() << "a read-only directory is writable here (running as root?)";
  }
  const auto r = runTev({"-na", "d.syx", "l.lnk"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(section), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists("U5.atx"));
}

// Damaged bank files and --split targets that cannot be written: each gives
// a clear message and status; no user file is overwritten or left
// half-written.
TEST(HostileInput, BankFiles) {
  DumpBuilder named = analogOnly();
  named.programName = tevtest::text("Lead");
  const ByteVec dump = named.build();
  auto join = [](std::initializer_list<ByteVec> parts) {
    ByteVec all;
    for (const ByteVec& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const ByteVec cut(dump.begin(), dump.end() - 20);  // inside the module blocks, no 0xF7
  const auto lone = [&] {
    TempDir dir;
    writeFile("d.syx", cut);
    return runTev({"-n", "d.syx"});
  }();
  const std::string row = "1  Lead     F29        QK1/QK2";
  const std::string header = "#  Program  Algorithm  Quick Keys  Notes\n";
  const std::string noProgram = "tev: ERROR: b.syx holds no QMX-7400 program dump.\n";
  const std::string tooLarge = "tev: ERROR: input file b.syx is larger than 16 MiB.\n";
  const std::string cutShort =
      "tev: ERROR: the program dump in program 1 (Lead) of b.syx is cut short; its values past "
      "the end are read as 0.\n";
  auto bank = [](const ByteVec& bytes, std::vector<std::string> args) {
    return [bytes, args] {
      writeFile("b.syx", bytes);
      std::filesystem::create_directory("out");
      return args;
    };
  };
  ByteVec huge = dump;
  huge.resize(16 * 1024 * 1024 + 1, 0x00);

  struct BankCase {
    const char* what;
    std::function<std::vector<std::string>()> setup;
    int status;
    std::string out;
    std::string err;
    std::vector<std::string> splitFiles = {};  // what out/ holds afterwards
  };
  const ByteVec others = {0xF0, 0x01, 0xF7, 0xF0, 0x02, 0x03, 0xF7};
  const BankCase cases[] = {
      {"only other messages, --all", bank(others, {"-n", "--all", "b.syx"}), 1, kRejected, ""},
      {"only other messages, --list", bank(others, {"--list", "b.syx"}), 1,
       "0 programs, 2 other messages\n", noProgram},
      {"only other messages, --split", bank(others, {"--split", "out", "b.syx"}), 1, "", noProgram},
      {"0xF7 with no 0xF0", bank(join({{0xF7, 0xF7}, dump, {0xF7}}), {"--list", "b.syx"}), 0,
       header + row + "\n1 program, 0 other messages\n", ""},
      {"0xF0 inside a message ends it", bank(join({{0xF0, 0x01, 0x02}, dump}), {"--list", "b.syx"}),
       0, header + row + "\n1 program, 1 other message\n", ""},
      {"a program cut by a 0xF0 is truncated",
       bank(join({cut, {0xF0, 0x05, 0xF7}}), {"--list", "b.syx"}), 1,
       "#  Program  Algorithm  Quick Keys  Notes\n" + row + "     truncated\n"
       "1 program, 1 other message\n", cutShort},
      {"zero-length and one-byte messages",
       bank(join({{0xF0, 0xF7, 0xF0, 0x05, 0xF7}, dump}), {"--list", "b.syx"}), 0,
       header + row + "\n1 program, 2 other messages\n", ""},
      {"a truncated last program lists as the message alone",
       bank(join({{0xF0, 0x7E, 0xF7}, cut}), {"-n", "--all", "b.syx"}), lone.status,
       "# Program 1 (Lead) of b.syx\n" + lone.out, cutShort},
      {"16 MiB + 1 byte, --all", bank(huge, {"--all", "b.syx"}), 1, "", tooLarge},
      {"16 MiB + 1 byte, --list", bank(huge, {"--list", "b.syx"}), 1, "", tooLarge},
      {"16 MiB + 1 byte, --split", bank(huge, {"--split", "out", "b.syx"}), 1, "", tooLarge},
      {"an algorithm number past F36 is listed as unknown",
       [] {
         DumpBuilder d = analogOnly();
         d.algorithm = 200;
         writeFile("b.syx", d.build());
         return std::vector<std::string>{"--list", "b.syx"};
       },
       1,
       "#  Program  Algorithm  Quick Keys  Notes\n"
       "1  Lead     ?          QK1/QK2\n"
       "1 program, 0 other messages\n",
       "tev: ERROR: cannot determine the algorithm structure of program 1 (Lead) of b.syx.\n"},
      {"--split into a missing directory", bank(dump, {"--split", "nowhere", "b.syx"}), 1, "",
       "tev: ERROR: directory nowhere does not exist.\n"},
      {"--split into a file", bank(dump, {"--split", "b.syx", "b.syx"}), 1, "",
       "tev: ERROR: b.syx is not a directory.\n"},
      {"--split onto an existing file",
       [&] {
         writeFile("b.syx", join({dump, dump}));
         std::filesystem::create_directory("out");
         tevtest::writeText("out/002-Lead.syx", "mine");
         return std::vector<std::string>{"--split", "out", "b.syx"};
       },
       1, "", "tev: ERROR: out/002-Lead.syx already exists; nothing was written.\n",
       {"002-Lead.syx"}},
      {"--split of a name made only of replaced characters",
       [] {
         DumpBuilder d = analogOnly();
         d.programName = tevtest::text(" /* ? */ ");
         writeFile("b.syx", d.build());
         std::filesystem::create_directory("out");
         return std::vector<std::string>{"--split", "out", "b.syx"};
       },
       0, "out/001.syx\n", "", {"001.syx"}},
  };
  for (const BankCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto r = runTev(c.setup());
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    std::vector<std::string> files;
    if (std::filesystem::is_directory("out"))
      for (const auto& e : std::filesystem::directory_iterator("out"))
        files.push_back(e.path().filename().string());
    EXPECT_EQ(files, c.splitFiles);
  }
}

// --split into a directory where nothing can be created (not even the run's
// own folder the files are written in first): nothing is written.
TEST(HostileInput, SplitIntoAnUnwritableDirectory) {
  TempDir dir;
  writeFile("b.syx", analogOnly().build());
  std::filesystem::create_directory("out");
  chmod("out", 0555);
  if (FILE* probe = std::fopen("out/probe", "w")) {
    std::fclose(probe);
    GTEST_SKIP() << "a read-only directory is writable here (running as root?)";
  }
  const auto r = runTev({"--split", "out", "b.syx"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tev: ERROR: cannot use directory out: Permission denied.\n");
  EXPECT_TRUE(std::filesystem::is_empty("out"));
}

// A dump cut short lists what it can, says so and fails; one cut before its
// modules fails as before; a missing closing 0xF7 alone is no fault.
TEST(HostileInput, DumpCutShort) {
  TempDir dir;
  const tevtest::DumpBuilder f2 = tevtest::exampleF2Lead();
  const ByteVec whole = f2.build();
  const size_t blocksAt = whole.size() - 1 - 2 * f2.words.size();
  const size_t namesEnd = 11 + 12;          // inside the program name
  const size_t firstBlock = blocksAt + 3;   // inside Comp, the first block
  const size_t lastBlock = whole.size() - 4;  // inside 4x2, the last block in the dump
  constexpr const char* kCutLine =
      "# ERROR: The program dump is cut short; values past its end are shown as 0.\n";
  const std::string notMatching = "#\n# ERROR: This QMX Program does not match its algorithm.\n#\n";
  struct Case {
    size_t length;
    int status;
    std::string start;  // what the listing starts with
  } cases[] = {
      {namesEnd, 1, notMatching},
      {90, 1, notMatching},  // inside the controller table
      {firstBlock, 1, kCutLine},
      {lastBlock, 1, kCutLine},
      {whole.size() - 1, 0, "QMX-7400 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    writeFile("d.syx", ByteVec(whole.begin(), whole.begin() + static_cast<long>(c.length)));
    for (const char* options : {"-n", "-nv"}) {
      const auto r = runTev({options, "d.syx"});
      EXPECT_EQ(r.status, c.status);
      EXPECT_EQ(r.out.rfind(c.start, 0), 0u) << r.out;
      EXPECT_EQ(r.out.find(kCutLine, 1), std::string::npos) << "said once, first";
      if (c.status == 0 || c.start == kCutLine) {
        EXPECT_NE(r.out.find("\nMMix "), std::string::npos) << "listed to the end";
      }
    }
  }
  // After a data-error line, before the header block.
  tevtest::DumpBuilder broken = tevtest::exampleF2Lead();
  broken.words[4] = 1;
  broken.words[5] = 9;
  ByteVec bytes = broken.build();
  bytes.resize(bytes.size() - 3);
  writeFile("d.syx", bytes);
  const auto r = runTev({"d.syx"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.rfind(std::string("# Data error in parameter Gain2?? tid(9->5) vid(13,13) [-3]@[00000065]\n") +
                            kCutLine + "#=====",
                        0),
            0u)
      << r.out;
}

// A link table cut short is refused like one that cannot be validated, and
// the algorithm text file it would have made is not touched.
TEST(HostileInput, LinkTableCutShortLeavesTheTextFile) {
  const ByteVec links = u5Links().build();
  const std::string expected = "# ERROR: Algorithm link table file [l.lnk] is cut short\n" +
                               std::string(kNoStructure);
  for (size_t length : {links.size() - 1, links.size() - 3, size_t{14}}) {
    for (const char* options : {"-n", "-na"}) {
      SCOPED_TRACE(std::to_string(length) + options);
      TempDir dir;
      writeFile("d.syx", u5().build());
      writeFile("l.lnk", ByteVec(links.begin(), links.begin() + static_cast<long>(length)));
      tevtest::writeText("U5.atx", "hand-edited\n");
      const auto r = runTev({options, "d.syx", "l.lnk"});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, expected);
      EXPECT_EQ(tevtest::readText("U5.atx"), "hand-edited\n");
    }
  }
}

// -a never writes the algorithm text file over one of the inputs.
TEST(HostileInput, AlgorithmTextFileIsNeverAnInput) {
  const std::string refused = "# ERROR: can't open algorithm output file [U5.atx].\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {
      {"the dump saved as U5.atx", {"-na", "U5.atx", "l.lnk"}},
      {"the link table saved as U5.atx", {"-na", "d.syx", "U5.atx"}},
      {"the link table reached through a link", {"-na", "d.syx", "link.lnk"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const ByteVec dump = u5().build(), links = u5Links().build();
    const bool dumpIsText = c.args[1] == "U5.atx";
    writeFile(dumpIsText ? "U5.atx" : "d.syx", dump);
    writeFile(dumpIsText ? "l.lnk" : "U5.atx", links);
    std::filesystem::create_symlink("U5.atx", "link.lnk");
    const auto r = runTev(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(refused + "Cho  <- (Left Input)\n"), std::string::npos) << r.out;
    EXPECT_EQ(tevtest::readText("U5.atx"), std::string(dumpIsText ? dump.begin() : links.begin(),
                                                       dumpIsText ? dump.end() : links.end()));
  }
}

// Inputs the fuzzer once found faulty, replayed as the fuzz target runs them.
TEST(HostileInput, FuzzRegressions) {
  const std::filesystem::path dir = std::filesystem::path(TEV_SOURCE_DIR) / "fuzz" / "regressions";
  std::vector<std::filesystem::path> inputs;
  if (std::filesystem::is_directory(dir))
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.is_regular_file() && e.path().extension() != ".md") inputs.push_back(e.path());
  if (inputs.empty()) GTEST_SKIP() << "no fuzz findings to replay";
  std::sort(inputs.begin(), inputs.end());
  for (const auto& path : inputs) {
    SCOPED_TRACE(path.filename().string());
    const std::string text = tevtest::readText(path.string());
    const ByteVec bytes(text.begin(), text.end());
    TempDir work;
    const tevfuzz::FuzzCase c = tevfuzz::splitInput(bytes.data(), bytes.size());
    const std::vector<std::string> args = tevfuzz::materialize(c);
    const tevfuzz::Outcome o = tevfuzz::runConverter(c, args);
    const char* broken = tevfuzz::brokenRule(c, o);
    EXPECT_EQ(broken, nullptr) << broken << "\n" << o.out;
    broken = tevfuzz::brokenEditRule(c);
    EXPECT_EQ(broken, nullptr) << broken;
    broken = tevfuzz::brokenRoundTripRule(c);
    EXPECT_EQ(broken, nullptr) << broken;
    broken = tevfuzz::brokenJsonRoundTripRule(c);
    EXPECT_EQ(broken, nullptr) << broken;
    if (!tevfuzz::convertsToJson(c)) continue;
    const tevfuzz::Outcome json = tevfuzz::runJsonConverter(c, args);
    broken = tevfuzz::brokenJsonRule(c, json);
    EXPECT_EQ(broken, nullptr) << broken << "\n" << json.out;
  }
}

}  // namespace
