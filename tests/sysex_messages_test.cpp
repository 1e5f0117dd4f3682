// A file cut into System Exclusive messages, and the dump that a single
// conversion finds in a file.
#include "sysex_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using tevtest::ByteVec;
using tevtest::DumpBuilder;
using tevtest::runTev;
using tevtest::TempDir;
using tevtest::writeFile;

tev::Bytes view(const ByteVec& b) { return tev::Bytes(b.data(), b.size()); }

// Every message the reader visits.
std::vector<tev::SysexMessage> readAll(const tev::Bytes& file) {
  std::vector<tev::SysexMessage> messages;
  tev::SysexMessageReader reader(file);
  for (tev::SysexMessage m; reader.next(m);) messages.push_back(m);
  return messages;
}

// A message as "offset+length", with "D" for a program dump and "T" for a
// truncated one.
std::string describe(const std::vector<tev::SysexMessage>& messages) {
  std::string s;
  for (const tev::SysexMessage& m : messages) {
    if (!s.empty()) s += ' ';
    s += std::to_string(m.offset) + "+" + std::to_string(m.length);
    if (m.isProgramDump) s += 'D';
    if (m.isTruncated) s += 'T';
  }
  return s;
}

TEST(SysexMessages, CutsFilesIntoMessages) {
  const struct {
    const char* what;
    ByteVec bytes;
    const char* messages;
  } cases[] = {
      {"nothing", {}, ""},
      {"bytes outside messages only", {0x00, 0x41, 0x42, 0xF7}, ""},
      {"a 0xF7 with no 0xF0 is skipped", {0xF7, 0xF0, 0x01, 0xF7, 0x55}, "1+3"},
      {"zero and one data bytes", {0xF0, 0xF7, 0xF0, 0x05, 0xF7}, "0+2 2+3"},
      {"a 0xF0 inside a message ends it", {0xF0, 0x01, 0xF0, 0x02, 0xF7}, "0+2T 2+3"},
      {"a lone 0xF0 at the end", {0xF7, 0xF0}, "1+1T"},
      {"identity bytes make a program dump", {0xF0, 0, 0, 0, 0, 0x41, 0x42, 0xF7}, "0+8D"},
      {"identity bytes after the 0xF7 do not", {0xF0, 0, 0, 0, 0, 0x41, 0xF7, 0x42}, "0+7"},
      {"nor after a cut", {0xF0, 0, 0, 0xF0, 0, 0x41, 0x42, 0xF7}, "0+3T 3+5"},
      {"a dump after another message", {0xF0, 0xF7, 0xF0, 0, 0, 0, 0, 0x41, 0x42, 0xF7}, "0+2 2+8D"},
      {"a last program dump without its 0xF7", {0x11, 0xF0, 0, 0, 0, 0, 0x41, 0x42, 0x00}, "1+8DT"},
      {"0xF0 after 0xF0: each a message of one byte", {0xF0, 0xF0, 0xF0, 0xF7}, "0+1T 1+1T 2+2"},
      {"a 0xF7 right after a cut message closes the next", {0xF0, 0x01, 0xF0, 0xF7, 0xF7}, "0+2T 2+2"},
      {"0xF7 bytes after a closed message are skipped", {0xF0, 0xF7, 0xF7, 0xF7, 0xF0}, "0+2 4+1T"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(readAll(view(c.bytes))), c.messages) << c.what;
    EXPECT_EQ(tev::holdsProgramDumpMessage(view(c.bytes)),
              std::string(c.messages).find('D') != std::string::npos)
        << c.what;
    // A message read again where the reader found it is the same message.
    for (const tev::SysexMessage& m : readAll(view(c.bytes)))
      EXPECT_EQ(describe({tev::readSysexMessageAt(view(c.bytes), m.offset)}), describe({m})) << c.what;
  }
}

// Whether the message at the start of the bytes is cut: only its own bytes
// count, up to its 0xF7.
TEST(SysexMessages, TellsWhetherTheFirstMessageIsTruncated) {
  const struct {
    const char* what;
    ByteVec bytes;
    bool truncated;
  } cases[] = {
      {"nothing", {}, false},
      {"a lone 0xF0", {0xF0}, true},
      {"closed at once", {0xF0, 0xF7}, false},
      {"closed, a cut message after it", {0xF0, 0x01, 0xF7, 0xF0, 0x02}, false},
      {"ends with the data", {0xF0, 0x01, 0x02}, true},
      {"cut by a 0xF0 before a 0xF7", {0xF0, 0x01, 0xF0, 0x02, 0xF7}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(tev::isMessageTruncated(view(c.bytes)), c.truncated) << c.what;
}

// The processor time this thread has used: other work on the machine does
// not count.
std::chrono::nanoseconds threadTime() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// Messages cut after 64 bytes, none closed by a 0xF7, each ended by the next
// one's 0xF0: cutting the file, and looking through it for a program dump,
// take one pass over it whatever its size.  The sizes double up to 16 MiB
// while the time spent stays within the budget: a release build spends under
// a tenth of it, the sanitizer build under a third.  A pass per message over
// the rest of the file spends it all by 4 MiB and would never reach 16 MiB.
TEST(SysexMessages, CutsManyUnclosedMessagesInOnePass) {
  DumpBuilder other = tevtest::exampleF2Lead();
  other.id6 = 0x53;  // not a program dump
  const ByteVec whole = other.build();
  ASSERT_GE(whole.size(), 64u);
  const ByteVec cut(whole.begin(), whole.begin() + 64);
  ASSERT_EQ(std::count(cut.begin(), cut.end(), 0xF0), 1);
  ASSERT_EQ(std::count(cut.begin(), cut.end(), 0xF7), 0);
  constexpr std::chrono::milliseconds kBudget(3000);
  std::chrono::nanoseconds spent{};
  for (size_t size = 64 * 1024; size <= 16 * 1024 * 1024; size *= 2) {
    SCOPED_TRACE(size);
    ByteVec file;
    file.reserve(size);
    while (file.size() < size) file.insert(file.end(), cut.begin(), cut.end());
    const std::chrono::nanoseconds start = threadTime();
    tev::SysexMessageReader reader(view(file));
    size_t count = 0;
    tev::SysexMessage last;
    for (tev::SysexMessage m; reader.next(m); ++count) last = m;
    const bool dumpFound = tev::findProgramDumpOfFile(view(file)).has_value();
    spent += threadTime() - start;
    ASSERT_EQ(count, size / cut.size());
    EXPECT_EQ(last.offset, size - cut.size());
    EXPECT_EQ(last.length, cut.size());
    EXPECT_TRUE(last.isTruncated);
    EXPECT_FALSE(dumpFound);
    ASSERT_LT(spent, kBudget) << std::chrono::duration_cast<std::chrono::milliseconds>(spent).count()
                              << " ms spent";
  }
}

TEST(SysexMessages, FindsTheDumpOfASingleConversion) {
  const ByteVec dump = DumpBuilder().build();
  auto join = [](std::initializer_list<ByteVec> parts) {
    ByteVec all;
    for (const ByteVec& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const ByteVec tenBytes = {0xF0, 0x00, 0x20, 0x33, 0x01, 0x10, 0x60, 0x00, 0x00, 0xF7};
  const ByteVec request = {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};
  const ByteVec trailer = {0x00, 0x11, 0x22};
  const struct {
    const char* what;
    ByteVec file;
    long from;    // where the dump found starts, -1 for none
    size_t size;  // its bytes
  } cases[] = {
      {"a dump first: to the end of the data", join({dump, trailer}), 0, dump.size() + 3},
      {"after a 10-byte message: to the end of the data", join({tenBytes, dump, trailer}), 10,
       dump.size() + 3},
      {"after a message of another length: the message alone", join({request, dump, trailer}), 6,
       dump.size()},
      {"after several messages and stray bytes", join({request, trailer, tenBytes, request, dump}),
       25, dump.size()},
      {"no program dump", join({request, tenBytes, trailer}), -1, 0},
  };
  for (const auto& c : cases) {
    const std::optional<tev::Bytes> found = tev::findProgramDumpOfFile(view(c.file));
    ASSERT_EQ(found.has_value(), c.from >= 0) << c.what;
    if (!found) continue;
    EXPECT_EQ(found->data() - c.file.data(), c.from) << c.what;
    EXPECT_EQ(found->size(), c.size) << c.what;
  }
}

// A dump after other messages of any length converts as the dump alone; past
// the 64,000 bytes read it is not seen.
TEST(SysexMessages, SingleConversionSkipsLeadingMessagesOfAnyLength) {
  TempDir dir;
  const ByteVec dump = tevtest::exampleF2Lead().build();
  writeFile("alone.syx", dump);
  const auto alone = runTev({"-n", "alone.syx"});
  ASSERT_EQ(alone.status, 0);
  for (size_t length : {2u, 3u, 9u, 10u, 11u, 500u, 63000u}) {
    ByteVec file(length, 0x00);
    file.front() = 0xF0;
    file.back() = 0xF7;
    file.insert(file.end(), dump.begin(), dump.end());
    writeFile("after.syx", file);
    const auto r = runTev({"-n", "after.syx"});
    EXPECT_EQ(r.status, 0) << length;
    EXPECT_EQ(r.out, alone.out) << length;
  }
  ByteVec far(64000, 0x00);
  far.insert(far.end(), dump.begin(), dump.end());
  writeFile("far.syx", far);
  EXPECT_EQ(runTev({"-n", "far.syx"}).out,
            "# ERROR: This is not a valid QMX-7400 SYSEX Program Dump file \n");
}

}  // namespace
