// Editing programs of a bank (--set with --program N or --all): only the
// chosen messages change, each exactly as --set changes it alone, every other
// byte of the file stays, and a refusal writes nothing.
#include "bank_edit.h"

#include <gtest/gtest.h>

#include <optional>

#include <string>
#include <vector>

#include "file_access.h"
#include "problem_messages.h"
#include "test_support.h"

namespace {

using tevtest::ByteVec;
using tevtest::runTev;
using tevtest::TempDir;

std::string example(const std::string& name) {
  return tevtest::readText(std::string(TEV_SOURCE_DIR) + "/examples/" + name);
}

std::string golden(const std::string& name) {
  return tevtest::readText(std::string(TEV_SOURCE_DIR) + "/tests/golden/inputs/" + name);
}

// Three programs among other bytes, as a backup holds them: a request
// before the first, the F33 example after a stray pair of bytes, a link
// table between the second and the third, which is the F2 example renamed.
struct TestBank {
  std::vector<std::string> programs;
  std::vector<std::string> between;  // before each program, and after the last

  std::string bytes() const {
    std::string b;
    for (size_t i = 0; i < programs.size(); ++i) b += between[i] + programs[i];
    return b + between.back();
  }
  // The bank with program k (from 1) replaced by `replacement`.
  std::string with(size_t k, const std::string& replacement) const {
    TestBank changed = *this;
    changed.programs[k - 1] = replacement;
    return changed.bytes();
  }
};

TestBank makeBank() {
  const std::string request = {'\xF0', '\x7E', '\x00', '\x06', '\x01', '\xF7'};
  const std::string third =
      runTev({"--set", "name=Third Lead", std::string(TEV_SOURCE_DIR) + "/examples/f2_lead.syx"}).out;
  return TestBank{{example("f2_lead.syx"), example("f33_dual.syx"), third},
                  {request, std::string("\x00\x00", 2), example("u5_chorus_echo.lnk"), "\xF7"}};
}

// What --set makes of `program` as a file of its own.
std::string setAlone(const std::string& program, const std::vector<std::string>& assignments) {
  tevtest::writeText("alone.syx", program);
  std::vector<std::string> args;
  for (const std::string& a : assignments) args.insert(args.end(), {"--set", a});
  args.push_back("alone.syx");
  const tevtest::RunResult r = runTev(args);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

TEST(BankEdit, ProgramNChangesOnlyThatMessageAsSetDoesAlone) {
  TempDir dir;
  const TestBank bank = makeBank();
  tevtest::writeText("bank.syx", bank.bytes());
  // Each change is reported, led by the program.
  struct Case {
    size_t position;
    std::vector<std::string> assignments;
    std::string report;
  } cases[] = {
      {3, {"Dly2 Delay=0.500"}, "program 3 (Third Lead) of bank.syx: Dly2 Delay: 0.425 -> 0.500\n"},
      {2, {"name=A Much Longer Name"},  // every later byte moves
       "program 2 (Wide Stereo Echo) of bank.syx: name: Wide Stereo Echo -> A Much Longer Name\n"},
      {1, {"Dly2 Delay=0.500", "MVol cc=none", "fk1=none"},
       "program 1 (Shimmer Lead) of bank.syx: MVol cc: EXP[-16dB,+15dB] -> none\n"
       "program 1 (Shimmer Lead) of bank.syx: Dly2 Delay: 0.425 -> 0.500\n"
       "program 1 (Shimmer Lead) of bank.syx: fk1: Pch Level -> none\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    std::vector<std::string> args = {"--program", std::to_string(c.position)};
    for (const std::string& a : c.assignments) args.insert(args.end(), {"--set", a});
    args.push_back("bank.syx");
    const tevtest::RunResult r = runTev(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.report);
    const std::string alone = setAlone(bank.programs[c.position - 1], c.assignments);
    EXPECT_NE(alone, bank.programs[c.position - 1]);
    EXPECT_EQ(r.out, bank.with(c.position, alone));
  }
  // The assignments from a file, and --program before or after them.
  tevtest::writeText("edits.txt", "Dly2 Delay=0.500\n");
  EXPECT_EQ(runTev({"--set-file", "edits.txt", "bank.syx", "--program", "3"}).out,
            runTev({"--program", "3", "--set", "Dly2 Delay=0.500", "bank.syx"}).out);
}

TEST(BankEdit, AllChangesEveryProgramThatHasWhatIsNamed) {
  TempDir dir;
  const TestBank bank = makeBank();
  tevtest::writeText("bank.syx", bank.bytes());
  // The F33 program has no Dly2: it stays, with one note.
  tevtest::RunResult r = runTev({"--all", "--set", "Dly2 Delay=0.500", "--set", "name=Same", "bank.syx"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "tev: note: program 2 (Wide Stereo Echo) of bank.syx has no Dly2 Delay; that "
            "assignment leaves it as it was.\n"
            "program 1 (Shimmer Lead) of bank.syx: name: Shimmer Lead -> Same\n"
            "program 1 (Shimmer Lead) of bank.syx: Dly2 Delay: 0.425 -> 0.500\n"
            "program 2 (Wide Stereo Echo) of bank.syx: name: Wide Stereo Echo -> Same\n"
            "program 3 (Third Lead) of bank.syx: name: Third Lead -> Same\n"
            "program 3 (Third Lead) of bank.syx: Dly2 Delay: 0.425 -> 0.500\n");
  TestBank expected = bank;
  expected.programs[0] = setAlone(bank.programs[0], {"Dly2 Delay=0.500", "name=Same"});
  expected.programs[1] = setAlone(bank.programs[1], {"name=Same"});
  expected.programs[2] = setAlone(bank.programs[2], {"Dly2 Delay=0.500", "name=Same"});
  EXPECT_EQ(r.out, expected.bytes());

  // A program that no assignment fits stays whole; --all may come after --set.
  r = runTev({"--set", "Dly2 Delay=0.500", "--all", "bank.syx"});
  ASSERT_EQ(r.status, 0) << r.err;
  expected = bank;
  expected.programs[0] = setAlone(bank.programs[0], {"Dly2 Delay=0.500"});
  expected.programs[2] = setAlone(bank.programs[2], {"Dly2 Delay=0.500"});
  EXPECT_EQ(r.out, expected.bytes());
}

TEST(BankEdit, AllLeavesAProgramThatDoesNotLoadAsItWas) {
  TempDir dir;
  const TestBank bank = makeBank();
  TestBank withUser = bank;
  withUser.programs[1] = golden("user_dual.syx");  // its link table is not named
  tevtest::writeText("bank.syx", withUser.bytes());
  const tevtest::RunResult r = runTev({"--all", "--set", "name=Same", "bank.syx"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.rfind("tev: note: program 2 (", 0), 0u) << r.err;
  EXPECT_NE(r.err.find("is on user algorithm U12, and no algorithm link table file is named; it "
                       "is left as it was.\n"),
            std::string::npos)
      << r.err;
  TestBank expected = withUser;
  expected.programs[0] = setAlone(bank.programs[0], {"name=Same"});
  expected.programs[2] = setAlone(bank.programs[2], {"name=Same"});
  EXPECT_EQ(r.out, expected.bytes());
}

// A program message past 64,000 bytes is not edited, as a file of it alone
// would not be: --program refuses it, --all leaves it.
TEST(BankEdit, AProgramPastTheFileLimitIsNotEdited) {
  TempDir dir;
  const std::string program = example("f2_lead.syx");
  const std::string padded = program.substr(0, program.size() - 1) + std::string(tev::kMaxFileBytes, '\0') + "\xF7";
  tevtest::writeText("long.syx", program + padded);
  tevtest::RunResult r = runTev({"--program", "2", "--set", "name=x", "long.syx"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tev: ERROR: program 2 (Shimmer Lead) of long.syx is larger than 64,000 bytes; it is not edited.\n");
  r = runTev({"--all", "--set", "name=x", "long.syx"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "tev: note: program 2 (Shimmer Lead) of long.syx is larger than 64,000 bytes; it is left as it was.\n"
            "program 1 (Shimmer Lead) of long.syx: name: Shimmer Lead -> x\n");
  EXPECT_EQ(r.out, setAlone(program, {"name=x"}) + padded);
}

TEST(BankEdit, RefusalsNameTheProgramAndWriteNothing) {
  TempDir dir;
  const TestBank bank = makeBank();
  tevtest::writeText("bank.syx", bank.bytes());
  TestBank withUser = bank;
  withUser.programs[1] = golden("user_dual.syx");
  tevtest::writeText("user.syx", withUser.bytes());
  tevtest::writeText("one.syx", example("f2_lead.syx"));
  tevtest::writeText("none.syx", std::string("\xF0\x7E\x00\x06\x01\xF7"));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--set", "name=x", "bank.syx"},
       "tev: ERROR: bank.syx holds 3 program dumps; name the one to edit with --program N (1 to 3), "
       "or edit every one that has what the assignments name with --all; nothing was written.\n"},
      {{"--program", "4", "--set", "name=x", "bank.syx"},
       "tev: ERROR: bank.syx holds 3 program dumps; --program takes 1 to 3, not 4.\n"},
      {{"--program", "2", "--set", "name=x", "one.syx"},
       "tev: ERROR: one.syx holds 1 program dump; --program takes 1, not 2.\n"},
      {{"--program", "1", "--set", "name=x", "none.syx"},
       "tev: ERROR: none.syx holds no QMX-7400 program dump.\n"},
      {{"--program", "3", "--set", "Dly2 Delay=0.5001", "bank.syx"},
       "tev: ERROR: program 3 (Third Lead) of bank.syx: --set: Dly2 Delay=0.5001: no value shows \"0.5001\""},
      // A program that has the parameter refuses a value it cannot hold.
      {{"--all", "--set", "Dly2 Delay=0.5001", "bank.syx"},
       "tev: ERROR: program 1 (Shimmer Lead) of bank.syx: --set: Dly2 Delay=0.5001: no value shows"},
      {{"--all", "--set", "name=x", "--set", "Dly9 Delay=1", "bank.syx"},
       "tev: ERROR: --set: Dly9 Delay=1: no program of bank.syx has Dly9 Delay; nothing was written.\n"},
      {{"--program", "2", "--set", "name=x", "user.syx"},
       "is on user algorithm U12, and no algorithm link table file is named.\n"
       "tev: ERROR: program 2 (Twin Delays) of user.syx is not edited.\n"},
      {{"--program", "2", "--all", "--set", "name=x", "bank.syx"},
       "tev: ERROR: --program cannot be combined with --all.\n"},
      {{"--program", "2", "bank.syx"}, "tev: ERROR: --program needs --set, --set-file or --send.\n"},
      {{"--program", "2", "--list", "bank.syx"}, "tev: ERROR: --program cannot be combined with --list.\n"},
      {{"--program", "0", "--set", "name=x", "bank.syx"},
       "tev: ERROR: --program needs a program's position in the file, from 1 (as --list numbers "
       "it), not 0.\n"},
      {{"--program", "2x", "--set", "name=x", "bank.syx"}, "not 2x.\n"},
      {{"--set", "name=x", "bank.syx", "--program"},
       "tev: ERROR: --program needs a program's position in the file (as --list numbers it).\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const tevtest::RunResult r = runTev(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.find('\xF0'), std::string::npos);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(tevtest::readText("bank.syx"), bank.bytes());
}

TEST(BankEdit, BanksOverTheFileLimitAreEditedUpTo16MiB) {
  TempDir dir;
  const std::string program = example("f2_lead.syx");
  std::string bytes;
  const size_t count = 2 * tev::kMaxFileBytes / program.size();
  for (size_t i = 0; i < count; ++i) bytes += program;
  tevtest::writeText("big.syx", bytes);
  const std::string edited = setAlone(program, {"Dly2 Delay=0.500"});
  tevtest::RunResult r =
      runTev({"--program", std::to_string(count), "--set", "Dly2 Delay=0.500", "big.syx"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, bytes.substr(0, bytes.size() - program.size()) + edited);
  r = runTev({"--all", "--set", "Dly2 Delay=0.500", "big.syx"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string every;
  for (size_t i = 0; i < count; ++i) every += edited;
  EXPECT_EQ(r.out, every);

  // One byte past 16 MiB is refused.
  tevtest::writeText("huge.syx", program + std::string(tev::kMaxBankBytes + 1 - program.size(), '\0'));
  r = runTev({"--program", "1", "--set", "name=x", "huge.syx"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tev: ERROR: input file huge.syx is larger than 16 MiB.\n");
}

// Nothing is written that TEV could not read again: a bank edit that would
// pass 16 MiB (names grown in a full bank) is refused with its size, and
// one that just reaches the limit is written whole.
TEST(BankEdit, AnEditedBankPastTheBankLimitIsNotWritten) {
  TempDir dir;
  const std::string program = example("f2_lead.syx");
  const std::string edited = setAlone(program, {"name=Shimmer Lead Longer1"});
  const size_t growth = edited.size() - program.size();
  ASSERT_GT(growth, 0u);
  // Two programs with filler between them (bytes outside messages stay).
  const auto bankOf = [&](size_t editedSize) {
    return program + std::string(editedSize - 2 * edited.size(), '\0') + program;
  };
  tevtest::writeText("fits.syx", bankOf(tev::kMaxBankBytes));
  tevtest::writeText("over.syx", bankOf(tev::kMaxBankBytes + 1));
  tevtest::RunResult r = runTev({"--all", "--set", "name=Shimmer Lead Longer1", "fits.syx"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.size(), tev::kMaxBankBytes);
  r = runTev({"--all", "--set", "name=Shimmer Lead Longer1", "over.syx"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tev: ERROR: the file written would be 16,777,217 bytes, more than the 16 MiB "
                   "(16,777,216 bytes) a bank file may hold; nothing was written.\n");

  // The one check every mode that writes a dump or a bank makes.
  const struct {
    size_t size, programs;
    bool isRefused;
  } cases[] = {{tev::kMaxFileBytes, 1, false},       {tev::kMaxFileBytes + 1, 1, true},
               {tev::kMaxFileBytes + 1, 2, false},   {tev::kMaxBankBytes, 63072, false},
               {tev::kMaxBankBytes + 1, 2, true},    {0, 0, false}};
  for (const auto& c : cases) {
    const std::optional<tev::Problem> problem = tev::findOutputTooLarge(c.size, c.programs);
    EXPECT_EQ(problem.has_value(), c.isRefused) << c.size << " " << c.programs;
    if (problem) {
      EXPECT_EQ(problem->kind, tev::ProblemKind::kOutputTooLarge);
      EXPECT_EQ(problem->number, static_cast<long>(c.size));
    }
  }
  EXPECT_EQ(tev::renderProblemMessage(*tev::findOutputTooLarge(64008, 1), "tev", {"p.syx"}),
            "tev: ERROR: the file written would be 64,008 bytes, more than the 64,000 a program file "
            "may hold; nothing was written.\n");
}

}  // namespace
