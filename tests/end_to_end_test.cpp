// Whole conversions: every factory algorithm in-process, and the real binary.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "algorithm_layout.h"
#include "catalog.h"
#include "test_support.h"

namespace {

using tevtest::runTev;
using tevtest::TempDir;

// The loop maps F-number f to dump number 63 + f, so F1 to F36 become 64 to 99. Each is converted
// with -n and with -nv, and neither run may report an error, a mismatch or a data error.
TEST(EndToEnd, EveryFactoryAlgorithmConverts) {
  TempDir dir;
  for (int f = 1; f <= 36; ++f) {
    tevtest::writeFile("p.syx", tevtest::factoryDump(63 + f, 1).build());
    for (const char* opt : {"-n", "-nv"}) {
      auto r = runTev({opt, "p.syx"});
      EXPECT_EQ(r.status, 0) << "F" << f;
      EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << "F" << f << "\n" << r.out;
      EXPECT_EQ(r.out.find("mismatch"), std::string::npos) << "F" << f;
      EXPECT_EQ(r.out.find("Data error"), std::string::npos) << "F" << f;
      // In every listing, whatever the algorithm, the algorithm section header is followed by a
      // blank line.
      EXPECT_NE(r.out.find("#  Algorithm\n\n"), std::string::npos);
    }
  }
}

// Under the 63 + f mapping above, 94 to 96 are F31 to F33. These are the three algorithms that the
// factory table splits over a second chip, whose first module there is DDtn, STrm or SGig.
TEST(EndToEnd, DualChipProgramsShowChipMarkers) {
  TempDir dir;
  struct Case {
    int alg;
    const char* secondChipFirst;  // the first module on the KTL-440
  } cases[] = {{94, "iiDDtn "}, {95, "iiSTrm "}, {96, "iiSGig "}};
  for (const Case& c : cases) {
    tevtest::writeFile("p.syx", tevtest::factoryDump(c.alg, 1).build());
    auto r = runTev({"-n", "p.syx"});
    // The listing gives the second chip's device and software version a header line of its own.
    EXPECT_NE(r.out.find("2.00.00  #  KTL-440           #  Software Version \n"), std::string::npos);
    // Module lines start with their chip marker, so Comp is found as " iComp". A line starting
    // with a bare Comp would mean a marker went missing.
    EXPECT_NE(r.out.find("\n iComp"), std::string::npos);
    EXPECT_NE(r.out.find(std::string("\n") + c.secondChipFirst), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\nComp"), std::string::npos);
  }
}

// Runs the built binary through the shell, so args may carry redirections that the shell resolves.
// The exit status is stored through status.
std::string binary(const std::string& args, int* status) {
  return tevtest::shellOutput(std::string(TEV_BINARY) + " " + args, status);
}

TEST(EndToEnd, RealBinary) {
  TempDir dir;
  int status = -1;
  // With no arguments at all, usage goes to standard output, the error goes to err.txt, and the
  // status is 1.
  std::string out = binary("2>err.txt", &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out.rfind("Usage: ", 0), 0u);
  EXPECT_NE(tevtest::readText("err.txt").find(": ERROR: Please specify a QMX-7400 sysex program dump file."),
            std::string::npos);

  // For a real example dump, the -n listing must show the program name and the MVol line with its
  // controller range.
  out = binary("-n " + std::string(TEV_SOURCE_DIR) + "/examples/f2_lead.syx", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("Shimmer Lead                  #  Program Name\n"), std::string::npos);
  EXPECT_NE(out.find("MVol  (0 cc:EXP[-16dB,+15dB] fk[2])\n"), std::string::npos) << out;

  out = binary("--version", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "TEV 1.01\n");

  // 2>&1 folds standard error into the captured output, so the message about the missing file can
  // be searched for in out.
  out = binary("missing.syx 2>&1", &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find(": ERROR: cannot open input file missing.syx.\n"), std::string::npos);
}

TEST(EndToEnd, RealBinaryRefusesAnUnknownOptionWithItsOwnName) {
  TempDir dir;
  int status = -1;
  // The usage text begins with the binary's path as invoked, and standard error holds exactly one
  // line, naming the unknown option as given.
  std::string out = binary("--no-header x.syx 2>err.txt", &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out.rfind(std::string("Usage: ") + TEV_BINARY + " <options>", 0), 0u);
  EXPECT_EQ(tevtest::readText("err.txt"),
            std::string(TEV_BINARY) + ": ERROR: unknown option --no-header.\n");
}

// Runs the binary with standard output on a pipe that nobody reads any more,
// with SIGPIPE at its default as a shell leaves it; standard error goes to
// `errFile`.  Returns the exit status, -1 when the process was killed.
int runIntoClosedPipe(const std::vector<std::string>& args, const std::string& errFile) {
  int fds[2];
  // -2 cannot be confused with -1 (killed by a signal) or with an exit status, which is never
  // negative.
  if (pipe(fds) != 0) return -2;
  // The read end is closed before the fork, so no process holds a reader and the child's first
  // write to standard output meets a broken pipe.
  close(fds[0]);
  const pid_t pid = fork();
  if (pid == 0) {
    // An ignored signal stays ignored across execv, so the disposition is reset here for the
    // binary to start with SIGPIPE at its default.
    signal(SIGPIPE, SIG_DFL);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fds[1], STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(TEV_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(TEV_BINARY, argv.data());
    // This is reached only if execv fails; _exit skips the forked copy's exit handlers and stream
    // flushes.
    _exit(127);
  }
  close(fds[1]);
  int st = 0;
  waitpid(pid, &st, 0);
  // A process ended by a signal, such as SIGPIPE at its default, is not WIFEXITED and yields -1.
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST(EndToEnd, StandardOutputThatCannotBeWrittenFails) {
  TempDir dir;
  const std::string dump = std::string(TEV_SOURCE_DIR) + "/examples/f2_lead.syx";
  // Unlike the other errors, this message begins with "tev:" rather than the binary's path.
  const std::string kMessage = "tev: cannot write standard output: ";
  struct Case {
    std::string redirect;
    const char* reason;
  } cases[] = {{">/dev/full", "No space left on device"}, {">&-", "Bad file descriptor"}};
  // /dev/full accepts the open but fails every write with ENOSPC, while >&- closes standard output
  // so writes fail with EBADF. The reason text is the system's message for that errno.
  for (const Case& c : cases) {
    // Each redirect is tried with a listing and with --help, so both a conversion and the usage
    // text must notice the failed write.
    for (const std::string& args : {"-n " + dump, std::string("--help")}) {
      int status = -1;
      binary(args + " " + c.redirect + " 2>err.txt", &status);
      EXPECT_EQ(status, 1) << args << c.redirect;
      EXPECT_EQ(tevtest::readText("err.txt"), kMessage + c.reason + "\n") << args << c.redirect;
    }
  }
  // A reader that stops early is no failure of a listing; of a dump it is.
  EXPECT_EQ(runIntoClosedPipe({"-n", dump}, "err.txt"), 0);
  EXPECT_EQ(tevtest::readText("err.txt"), "");
  // The change line reaches standard error before the dump fails to go out, so the report shows
  // what was set and then the Broken pipe failure.
  EXPECT_EQ(runIntoClosedPipe({"--set", "name=Piped", dump}, "err.txt"), 1);
  EXPECT_EQ(tevtest::readText("err.txt"), "name: Shimmer Lead -> Piped\n" + kMessage + "Broken pipe\n");
  // The command-line errors still reach standard error before the report.
  int status = -1;
  // Both problems are reported: first the unknown option, then the failed write of the usage text
  // to /dev/full.
  binary("--foo >/dev/full 2>err.txt", &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(tevtest::readText("err.txt"), std::string(TEV_BINARY) +
                                              ": ERROR: unknown option --foo.\n" + kMessage +
                                              "No space left on device\n");
}

// Memory that runs out is a message and status 1 in every
// mode, never an abort: the binary under an address-space limit too small
// for a 16 MiB bank.
TEST(EndToEnd, RunningOutOfMemoryIsAMessage) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
  TempDir dir;
  const std::string program = tevtest::readText(std::string(TEV_SOURCE_DIR) + "/examples/f2_lead.syx");
  std::string bank;
  while (bank.size() + program.size() <= (16u << 20)) bank += program;
  tevtest::writeText("bank.syx", bank);
  tevtest::writeText("p.syx", program);
  mkdir("out", 0755);
  const std::string message = std::string(TEV_BINARY) +
                              ": ERROR: out of memory: the run needs more memory than the system gives it; it "
                              "stops here.\n";
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"--all", "-n", "bank.syx"}, 1},
      {{"--all", "--json", "bank.syx"}, 1},
      {{"--list", "bank.syx"}, 1},
      {{"--split", "out", "bank.syx"}, 1},
      {{"--all", "--set", "MVol=-3dB", "bank.syx"}, 1},
  };
  for (const auto& c : cases) {
    // The first two arguments are enough to tell the cases apart in a failure message.
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Room for the program, not for the bank read whole.
      const rlimit limit{12u << 20, 12u << 20};
      // The limit is set in the child before execv, so it binds the binary and not the test
      // process. 12u << 20 is 12 MiB, below the bank's size.
      setrlimit(RLIMIT_AS, &limit);
      const int out = open("/dev/null", O_WRONLY);
      const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, STDOUT_FILENO);
      dup2(err, STDERR_FILENO);
      std::vector<char*> argv{const_cast<char*>(TEV_BINARY)};
      for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(TEV_BINARY, argv.data());
      _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // An abort, or a kill by the kernel, would show here as a signal instead of an exit status.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    // Every mode must print exactly this one message, with nothing before or after it.
    EXPECT_EQ(tevtest::readText("err.txt"), message);
  }
}

// Standard output onto an input file is refused before anything is read or
// written, however the shell opened it; the file keeps its bytes.
TEST(EndToEnd, StandardOutputOntoAnInputFileIsRefused) {
  TempDir dir;
  // The dump's bytes are kept so that each case can check that the refused run left a.syx as it
  // was.
  const std::string dump = tevtest::readText(std::string(TEV_SOURCE_DIR) + "/examples/f2_lead.syx");
  tevtest::writeText("links.lnk", tevtest::readText(std::string(TEV_SOURCE_DIR) + "/examples/u5_chorus_echo.lnk"));
  tevtest::writeText("edits.txt", "name=Short\n");
  const std::string kRefusal = std::string(TEV_BINARY) + ": ERROR: standard output is input file ";
  struct Case {
    std::string args;
    std::string message;
  } cases[] = {
      {"--set name=Short a.syx 1<>a.syx", kRefusal + "a.syx itself; nothing was read or written (write to another file).\n"},
      {"--set name=Short a.syx >>a.syx", kRefusal + "a.syx itself; nothing was read or written (write to another file).\n"},
      {"--set-file edits.txt a.syx 1<>edits.txt", kRefusal + "edits.txt itself; nothing was read or written (write to another file).\n"},
      {"--program 1 --set name=Short a.syx 1<>a.syx", kRefusal + "a.syx itself; nothing was read or written (write to another file).\n"},
      {"--from-listing l.tev --base a.syx 1<>a.syx", kRefusal + "a.syx itself; nothing was read or written (write to another file).\n"},
      {"-v a.syx 1<>a.syx", kRefusal + "a.syx itself; nothing was read or written (write to another file).\n"},
      {"a.syx links.lnk >>links.lnk", kRefusal + "links.lnk itself; nothing was read or written (write to another file).\n"},
      {"--set name=Short - <a.syx 1<>a.syx",
       std::string(TEV_BINARY) + ": ERROR: standard output is the same file as standard input; nothing was read or "
                                 "written (write to another file).\n"},
  };
  // 1<> opens the file read-write and >> opens it for appending. Neither truncates, so the input
  // still holds its bytes when the binary finds that standard output is that file.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // a.syx is rewritten before each case, so a case that changed it cannot hide behind an earlier
    // one.
    tevtest::writeText("a.syx", dump);
    int status = -1;
    // l.tev in the --from-listing case does not exist. The expected refusal shows that the output
    // check comes before a missing listing would be reported.
    binary(c.args + " 2>err.txt", &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(tevtest::readText("err.txt"), c.message);
    EXPECT_EQ(tevtest::readText("a.syx"), dump);
    EXPECT_EQ(tevtest::readText("edits.txt"), "name=Short\n");
  }
  // ">" has emptied the file before the run starts: the message says so.
  int status = -1;
  // > truncates a.syx before the binary starts, so the file cannot keep its bytes; only the
  // wording of the message differs.
  binary("--set name=Short a.syx >a.syx 2>err.txt", &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(tevtest::readText("err.txt"),
            kRefusal + "a.syx itself, which is empty now (a \">\" onto it empties it before the run "
                       "starts); nothing was read or written (write to another file).\n");
  // --diff says trouble with 2.
  tevtest::writeText("a.syx", dump);
  // --diff reports the refusal with status 2 rather than 1, and its standard error is discarded
  // here.
  binary("--diff a.syx a.syx 1<>a.syx 2>/dev/null", &status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(tevtest::readText("a.syx"), dump);
}

// Assignment files from standard input, a pipe or a process substitution
// give what --set gives; standard input serves one reader only.
TEST(EndToEnd, AssignmentFilesFromPipes) {
  TempDir dir;
  tevtest::writeText("a.syx", tevtest::readText(std::string(TEV_SOURCE_DIR) + "/examples/f2_lead.syx"));
  int status = -1;
  // The output of the same edits given as --set options is the reference that each piped form must
  // reproduce byte for byte.
  const std::string set = binary("--set 'Dly2 Delay=0.500' --set name=Piped a.syx", &status);
  ASSERT_EQ(status, 0);
  const std::string tev = TEV_BINARY;
  for (const std::string& command : {
           "printf 'Dly2 Delay=0.500\\nname=Piped\\n' | " + tev + " --set-file - a.syx",
           tev + " --set-file <(printf 'Dly2 Delay=0.500\\nname=Piped\\n') a.syx",
           tev + " --set 'Dly2 Delay=0.500' --set-file <(echo name=Piped) a.syx",
       }) {
    SCOPED_TRACE(command);
    // bash -c is used because process substitution, <(...), is a bash feature and not part of a
    // POSIX shell.
    EXPECT_EQ(tevtest::shellOutput("bash -c \"" + command + "\"", &status), set);
    EXPECT_EQ(status, 0);
  }
  // A pipe is read to the limit like any assignment file.
  tevtest::shellOutput("head -c 64001 /dev/zero | " + tev + " --set-file - a.syx 2>err.txt", &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(tevtest::readText("err.txt"),
            tev + ": ERROR: assignment file - is larger than 64,000 bytes.\n");
  // Each argument list asks standard input for two readers: either a dump and an assignment file,
  // or two assignment files.
  for (const char* args : {"--set-file - -", "--set-file - --set-file - a.syx", "--set-file - a.syx -"}) {
    SCOPED_TRACE(args);
    tevtest::shellOutput("echo name=x | " + tev + " " + args + " 2>err.txt >/dev/null", &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(tevtest::readText("err.txt").find(": ERROR: standard input can be read only once, and both --set-file - and "),
              std::string::npos);
  }
}

// A listing of up to 16 MiB is read one program at a time: the binary runs
// in 64 MiB of address space, whatever the listing holds.  (A sanitizer's
// shadow memory needs more, so not under one.)
#if !defined(__SANITIZE_ADDRESS__)
TEST(EndToEnd, FromListingStaysWithin64MiB) {
  TempDir dir;
  const size_t kSixteenMiB = 16 * 1024 * 1024;
  const std::string header =
      "QMX-7400 # Device ID\n2.00.00 # Software Version\nX # Program Name\nF2 # Algorithm\n";
  // After the four header lines comes an opening parenthesis and about 16 MiB of commas. lines.tev
  // is all newlines and long.tev is one line of x; all three shapes must fail without holding the
  // listing whole.
  tevtest::writeText("commas.tev", header + "Comp (" + std::string(kSixteenMiB - 200, ','));
  tevtest::writeText("lines.tev", std::string(kSixteenMiB, '\n'));
  tevtest::writeText("long.tev", header + std::string(kSixteenMiB - 200, 'x'));
  tevtest::writeText("prog.syx", tevtest::readText(std::string(TEV_SOURCE_DIR) + "/examples/f2_lead.syx"));
  int status = -1;
  const std::string one = binary("-n prog.syx", &status);
  std::string bank;
  while (bank.size() < 1024 * 1024) bank += one;
  tevtest::writeText("bank.tev", bank);
  const size_t programs = bank.size() / one.size();
  for (const char* name : {"commas.tev", "lines.tev", "long.tev"}) {
    SCOPED_TRACE(name);
    const std::string out = tevtest::shellOutput(
        std::string("ulimit -v 65536; exec ") + TEV_BINARY + " --from-listing " + name + " 2>err.txt", &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "");
    const std::string err = tevtest::readText("err.txt");
    // Whatever the parse problem, the error begins with the binary's path and the listing's name.
    EXPECT_EQ(err.rfind(std::string(TEV_BINARY) + ": ERROR: " + name + ":", 0), 0u) << err;
  }
  const std::string out = tevtest::shellOutput(
      std::string("ulimit -v 65536; exec ") + TEV_BINARY + " --from-listing bank.tev 2>/dev/null", &status);
  EXPECT_EQ(status, 0);
  // The same program each time, so the same dump each time.
  ASSERT_EQ(out.size() % programs, 0u);
  const std::string first = out.substr(0, out.size() / programs);
  std::string expected;
  for (size_t i = 0; i < programs; ++i) expected += first;
  // EXPECT_TRUE rather than EXPECT_EQ keeps a failure from printing megabytes of output.
  EXPECT_TRUE(out == expected);
}
#endif

}  // namespace
