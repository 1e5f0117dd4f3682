// --from-json on documents that are not TEV's: every one refused with one
// clean line on standard error and nothing on standard output, numbers that
// would be positions checked before use, the document's texts escaped and
// cut; memory bounded on the largest hostile inputs; a bank's document read
// back to the bank.  (Documents TEV writes, and edits of them: in
// dump_writer_test.)
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "memory_files.h"
#include "options.h"
#include "input_files.h"
#include "run_modes.h"
#include "sink.h"
#include "test_support.h"

namespace {

using tev::MemoryFiles;
using tevtest::ByteVec;
using tevtest::RunResult;

// Runs the tool in process on an in-memory file set: doc.json holds the given text and f2.syx the
// F2 example, so a test can name it with --base. The extra arguments go after "doc.json". They are
// added to args before argv is built, since growing args afterwards could move the strings that
// argv points into. Standard output and error come back as text beside the status.
RunResult fromJson(const std::string& document, std::vector<std::string> extra = {}) {
  MemoryFiles files;
  files.add("doc.json", std::vector<uint8_t>(document.begin(), document.end()));
  const std::string dir = std::string(TEV_SOURCE_DIR) + "/";
  const std::string f2 = tevtest::readText(dir + "examples/f2_lead.syx");
  files.add("f2.syx", std::vector<uint8_t>(f2.begin(), f2.end()));
  std::vector<std::string> args{"tev", "--from-json", "doc.json"};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  tev::CommandLine line = tev::parseCommandLine(static_cast<int>(argv.size()), argv.data());
  tev::Sink out, err;
  const tev::RunInputs inputs = tev::gatherRunInputs(line, files);
  RunResult r;
  r.status = tev::runMode(line, inputs, files, out, err);
  r.out = out.text();
  r.err = err.text();
  return r;
}

// One line, and no byte of it a control character but its end.
bool isOneCleanLine(const std::string& text) {
  // An empty text, or one without a final newline, is not one line.
  if (text.empty() || text.back() != '\n') return false;
  // The loop stops before the last byte, so the final '\n' is the only control byte let through.
  // An inner newline is below 0x20 and fails: "a\nb\n" is refused at index 1.
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) < 0x20 || text[i] == '\x7f') return false;
  return true;
}

// A program of F2 whose modules the document leaves out (their words stay
// 0), with `extra` keys added to the program.
std::string program(const std::string& extra = "", const std::string& algorithmNumber = "2",
                    const std::string& name = "\"M\"") {
  // The algorithm number and the name are spliced in as raw JSON, so a test can pass "1e300" or
  // "2.5" for the number and must quote a name itself. `extra` lands inside the modules array.
  return R"({"algorithm":{"kind":"factory","number":)" + algorithmNumber +
         R"(,"nameField":"PchChoDly"},"name":)" + name +
         R"(,"quickKeyNames":"Q","controllers":[],"slots":[255,255,255],"modules":[)" + extra + "]}";
}
std::string document(const std::string& programs) {
  // Wraps a comma-separated list of program objects in a tev-program/1 document.
  return R"({"schema":"tev-program/1","programs":[)" + programs + "]}";
}
std::string parameter(const std::string& number, const std::string& rest = R"("words":[0])") {
  // One module, shown as Dly2, with one parameter titled Delay. `rest` is raw JSON that takes the
  // place of the default words member, so a test can give other words or add keys.
  return R"({"displayName":"Dly2","parameters":[{"title":"Delay","number":)" + number + "," + rest + "}]}";
}

// The numbers are set against overflow. 18446744073709550592 is 2^64 minus 1024, so the 1024 bytes
// of kilobyteOfHex would end exactly at 0 if offset and size were added in 64 bits. 4294967298 is
// 2^32 plus 2, which cut to 32 bits would be the valid algorithm 2. Where a case cuts the last
// character off program(), it drops the program's closing brace so that rawBytes can be added as
// one more key, and the appended text closes the brace again.
TEST(JsonReader, HostileDocumentsAreRefusedWithOneCleanLine) {
  // 2048 hex digits, that is 1024 bytes.
  const std::string kilobyteOfHex(2048, 'a');
  struct Case {
    std::string document;
    // Matched as a substring of the error text, which holds more than this.
    std::string says;  // part of the message
  } cases[] = {
      // Positions that would wrap.
      {R"({"schema":"tev-program/1","programs":[{"algorithm":{"kind":"factory","number":2,"nameField":"A"},"name":"M","quickKeyNames":"Q","controllers":[],"slots":[0,0,0],"modules":[],"rawBytes":{"length":1,"runs":[{"offset":18446744073709551615,"hex":"41"}]}}]})",
       "programs[0].rawBytes.runs[0].offset: a run of whole bytes inside the length"},
      {document(program().substr(0, program().size() - 1) +
                R"(,"rawBytes":{"length":64000,"runs":[{"offset":18446744073709550592,"hex":")" +
                kilobyteOfHex + "\"}]}}"),
       "runs[0].offset: a run of whole bytes inside the length"},
      {document(program().substr(0, program().size() - 1) +
                R"(,"rawBytes":{"length":10,"runs":[{"offset":9,"hex":"4142"}]}})"),
       "programs[0].rawBytes.runs[0]: a run of whole bytes inside the length"},
      {document(program(parameter("9223372036854775762"))), "a parameter number from 0 to 32,000"},
      {document(program(parameter("9223372036854775807"))), "a parameter number from 0 to 32,000"},
      {document(program(parameter("-1"))), "a parameter number from 0 to 32,000"},
      {document(program(parameter("31999"))), "(Dly2 Delay): no such parameter number"},
      {document(program("", "4294967298")), "an algorithm number from 1 to 64"},
      {document(program("", "1e300")), "an algorithm number from 1 to 64"},
      {document(program("", "2.5")), "an algorithm number from 1 to 64"},
      {document(program("", "1e400")), "a number too large (at byte"},
      {document(program("", "0")), "an algorithm number from 1 to 64"},
      {document(program(parameter("0", "\"words\":[256]"))), "a word is a whole number from 0 to 255"},
      {document(program(parameter("0", "\"words\":[1,2,3]"))), "one or two words"},
      // Empty documents, and ones that are not documents at all.
      {R"({"schema":"tev-program/1","programs":[]})", "doc.json: no program"},
      {"{}", "doc.json: not a tev-program/1 document"},
      {"null", "doc.json: not a tev-program/1 document"},
      {"[]", "doc.json: not a tev-program/1 document"},
      {"", "doc.json: no JSON value (at byte 0)"},
      {R"({"schema":"tev-program/2","programs":[)" + program() + "]}", "not a tev-program/1 document"},
      {R"({"schema":"tev-program/1","programs":[{}]})", "programs[0]: \"name\" is missing"},
      {document(program()) + std::string(1, '\0') + "{}", "a 0x00 byte (at byte"},
      {R"({"schema":"tev-program/1","progr)", "a string without its closing quote (at byte"},
      {"{\"x\":" + std::string(1000, '['), "nested more than 32 deep"},
      {"{\"x\":\"" + std::string(size_t{2} << 20, 'x') + "\"}", "a value longer than 1 MiB"},
      // Texts of the document in messages: escaped and cut.
      {document(program("", "2", "\"\\u001b[2J\\u0007\"")),
       "programs[0].name: a program name holds printable ASCII characters only"},
      {document(program("", "2", "\"" + std::string(40, 'N') + "\"")),
       "a program name has at most 20 characters; this one has 40"},
      {document(program(R"({"displayName":"\u001b]0;x\u0007","parameters":[{"title":"\u0000","number":1,"words":null,"valueText":"\u001b[31m"}]})")),
       "(\\x1b]0;x\\x07 \\0)"},
      {"{\"sch\\u0000\\u001b" + std::string(5000, 'e') + "ma\":[[[]]] , }", "doc.json: "},
  };
  for (const Case& c : cases) {
    // Some documents run to megabytes, so the trace shows only their first 200 characters.
    SCOPED_TRACE(c.document.substr(0, 200));
    const RunResult r = fromJson(c.document);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // Every refusal is one line ending in a newline, with none of the control characters that the
    // names and titles above carry.
    EXPECT_TRUE(isOneCleanLine(r.err)) << r.err.substr(0, 300);
    // The 400-byte bound holds even for the 40-character name and the 5000-character key, so texts
    // quoted from the document must be cut.
    EXPECT_LT(r.err.size(), 400u) << r.err.substr(0, 300);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err.substr(0, 300);
    // Every refusal also says that no output was written.
    EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err.substr(0, 300);
  }
}

// With --base the messages call the document a document.
TEST(JsonReader, BaseMessagesSpeakOfADocument) {
  // Two programs are refused under --base, and the message counts them under the document's file
  // name.
  const RunResult two = fromJson(document(program() + "," + program()), {"--base", "f2.syx"});
  EXPECT_EQ(two.status, 1);
  EXPECT_EQ(two.err, "tev: ERROR: --base takes a document of one program; doc.json holds 2; "
                     "nothing was written.\n");
  // A program on algorithm 3 against the F2 base is refused too, and its message must not speak of
  // a listing.
  const RunResult other = fromJson(document(program("", "3")), {"--base", "f2.syx"});
  EXPECT_EQ(other.status, 1);
  EXPECT_EQ(other.err.find("the listing"), std::string::npos) << other.err;
}

// The hostile inputs of a bank's size (16 MiB) on the tool itself: refused
// in 64 MiB of address space (so its peak memory is less), with one line and
// nothing written.
TEST(JsonReader, HostileBankSizedDocumentsStayInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
  // Under AddressSanitizer the shadow memory would count against the address-space limit, so the
  // test is skipped. GCC marks the sanitizer with __SANITIZE_ADDRESS__ and Clang through
  // __has_feature.
  GTEST_SKIP() << "the sanitizer's shadow memory is not the tool's";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the sanitizer's shadow memory is not the tool's";
#endif
#endif
  constexpr size_t kSize = size_t{16} << 20;
  // 64 MiB of address space, four times the size of a document, caps the child process. Past that
  // cap an allocation fails.
  constexpr rlim_t kMostBytes = 64 << 20;
  tevtest::TempDir dir;
  // Appending "{}," until the text reaches 16 MiB gives about 5.6 million empty objects. The
  // trailing comma and the missing closing bracket leave the document unclosed.
  std::string objects = "{\"schema\":\"tev-program/1\",\"x\":[";
  while (objects.size() < kSize) objects += "{},";
  // The same again under "programs", where each empty object stands as a program without its keys.
  std::string programs = "{\"schema\":\"tev-program/1\",\"programs\":[";
  while (programs.size() < kSize) programs += "{},";
  const std::string inputs[] = {
      std::string(kSize, '['),
      objects,
      programs,
      "{\"x\":\"" + std::string(kSize, 'x') + "\"}",
      "{\"x\":" + std::string(kSize, '7') + "}",
      "{\"x\":[" + std::string(kSize, ' ') + "]}",
  };
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input.substr(0, 40));
    tevtest::writeFile("doc.json", ByteVec(input.begin(), input.end()));
    // Each input runs the built binary in a child process, so the address-space limit binds only
    // that process.
    const pid_t pid = fork();
    if (pid == 0) {
      const struct rlimit limit = {kMostBytes, kMostBytes};
      // Set before exec, so the limit carries into the tool.
      setrlimit(RLIMIT_AS, &limit);
      const int out = open("out.bin", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      // The tool's standard output and error go to files that the parent reads after waitpid.
      dup2(out, STDOUT_FILENO);
      dup2(err, STDERR_FILENO);
      execl(TEV_BINARY, "tev", "--from-json", "doc.json", static_cast<char*>(nullptr));
      // Reached only if execl fails. _exit leaves at once without running the test framework's
      // exit handlers in the child, and 127 is the shell's code for a command that could not run.
      _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child killed by a signal, such as an abort on a failed allocation, fails here rather than
    // passing with a status.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(tevtest::readText("out.bin"), "");
    const std::string err = tevtest::readText("err.txt");
    EXPECT_TRUE(isOneCleanLine(err)) << err.substr(0, 300);
    EXPECT_LT(err.size(), 400u);
    // The refusal must come from the reader's own limits, not from a report of running out of
    // memory.
    EXPECT_EQ(err.find("out of memory"), std::string::npos) << err;
  }
}

// A bank's document reads back to the bank's programs, in their order.
TEST(JsonReader, ABanksDocumentGivesItsPrograms) {
  const std::string dir = std::string(TEV_SOURCE_DIR) + "/";
  const std::string f2 = tevtest::readText(dir + "examples/f2_lead.syx");
  const std::string f33 = tevtest::readText(dir + "examples/f33_dual.syx");
  MemoryFiles files;
  // Two copies of F2 around F33, so the read-back must keep both the repeat and the order.
  const std::string bank = f2 + f33 + f2;
  files.add("bank.syx", std::vector<uint8_t>(bank.begin(), bank.end()));
  std::vector<const char*> argv{"tev", "--all", "--json", "bank.syx"};
  tev::CommandLine line = tev::parseCommandLine(static_cast<int>(argv.size()), argv.data());
  tev::Sink out, err;
  // The status of the writing run is not checked here; a bad document shows up as a failure of the
  // read below.
  tev::runMode(line, tev::gatherRunInputs(line, files), files, out, err);
  const RunResult back = fromJson(out.text());
  ASSERT_EQ(back.status, 0) << back.err;
  // Without --base, the read-back output is the dump bytes themselves, the same as the bank byte
  // for byte.
  EXPECT_EQ(back.out, bank);
}

}  // namespace
