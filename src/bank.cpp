/*
 * Reads a bank file into System Exclusive messages and serves the four bank modes from them.
 * readBank keeps the file's bytes, or the bytes its hex text spells, and findBankPrograms picks
 * the program dumps in file order, each 1-based, optionally marking byte-identical repeats.
 * runBankMode reads the input, refuses one over 16 MiB and dispatches. --all lists or converts
 * each program as if it stood alone in its own file. --list prints an aligned table. --split
 * checks every target first, then writes all files under temporary names before renaming any into
 * place. A Bank's messages and the views taken from them stay valid only while that Bank lives.
 */
#include "bank.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "comment_blocks.h"
#include "decode.h"
#include "display_texts.h"
#include "file_io.h"
#include "hex_text.h"
#include "input_files.h"
#include "json_writer.h"
#include "name_fields.h"
#include "program.h"

namespace tev {

namespace {

// Algorithm numbers from this one on are the factory algorithms F1 to F36.
constexpr int kFirstFactoryAlgorithm = 64;
// Shown in the Algorithm column when no layout exists for the program's algorithm number.
constexpr const char* kNoAlgorithm = "?";
// --all reserves at most this much room for its output ahead.
constexpr size_t kMostReservedOutput = 64 * 1024 * 1024;

// A program's message as a file holding it alone is read: only the first
// 64,000 bytes count.
Bytes programBytes(const Bank& bank, const BankProgram& program) {
  // Cut at kMaxFileBytes so a long message gives the same result as a file holding it alone, which
  // is read only that far.
  const Bytes message = messageBytes(bank.bytes, bank.messages[program.message]);
  return Bytes(message.data(), std::min(message.size(), kMaxFileBytes));
}

// The contents line of a program: its names and its algorithm as the
// listing's Algorithm line shows it.  A user algorithm needs no link table
// for that, so the program is decoded on the analog section alone.
struct ContentsRow {
  std::string position, programName, algorithm, quickKeyNames, notes;
};

ContentsRow decodeContentsRow(const Bytes& dump) {
  // Numbers from 64 up are factory algorithms, e.g. 64 - 64 + 1 = F1. Lower numbers are user
  // algorithms, e.g. 0 gives U1, laid out with an empty LinkTable.
  const int number = decodeAlgorithmNumber(dump);
  std::optional<AlgorithmLayout> layout =
      number >= kFirstFactoryAlgorithm
          ? factoryAlgorithmLayout(number - kFirstFactoryAlgorithm + 1)
          : userAlgorithmLayout(number + 1, LinkTable());
  // Taken before the move below empties the optional. Without a layout the program is still
  // decoded on a default one, so its names come out and only the algorithm shows "?".
  const bool isKnown = layout.has_value();
  const Program program = decodeProgram(dump, layout ? std::move(*layout) : AlgorithmLayout());
  ContentsRow row;
  row.programName = program.names.programName;
  row.algorithm = isKnown ? renderAlgorithmName(program) : kNoAlgorithm;
  row.quickKeyNames = program.names.quickKeyNames;
  return row;
}

void appendNote(std::string& notes, std::string_view note) {
  // Notes join as "same as 2, truncated".
  if (!notes.empty()) notes += ", ";
  notes += note;
}

std::string renderCount(size_t n, const char* singular, const char* plural) {
  return std::to_string(n) + " " + (n == 1 ? singular : plural);
}

// A line of left-aligned columns (the first right-aligned), two blanks
// apart, without trailing blanks.
std::string renderColumns(const std::vector<std::string_view>& cells, const std::vector<size_t>& widths) {
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += "  ";
    // The first column is padded before its cell, the others after it. With widths[0] = 3,
    // position "7" becomes "  7". The min keeps a cell longer than its width from making the
    // padding count wrap.
    if (i == 0) line.append(widths[0] - std::min(widths[0], cells[0].size()), ' ');
    line += cells[i];
    if (i > 0) line.append(widths[i] - std::min(widths[i], cells[i].size()), ' ');
  }
  // A line of nothing but blanks becomes empty, since npos + 1 wraps to 0.
  line.erase(line.find_last_not_of(' ') + 1);
  line += '\n';
  return line;
}

std::string joinPath(const std::string& directory, const std::string& name) {
  // Avoids a doubled slash when the directory already ends in one.
  if (!directory.empty() && directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

// Moves the finished file into place unless the target exists by now.
bool moveIntoPlace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  // RENAME_NOREPLACE makes the rename fail when the target exists, so a file created meanwhile is
  // never overwritten.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Only these errors mean the call or the file system lacks this kind of rename. Any other error,
  // EEXIST among them, is a real failure and there is no fallback.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
#endif
  // A C library without renameat2, or a file system that cannot rename so:
  // a hard link refuses an existing name just the same.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  // The target already holds the data, so a failing unlink of the temporary name is ignored.
  unlink(from.c_str());
  return true;
}

// Writes `bytes` to a new hidden file in `directory` named after `name`;
// returns its path, or an empty string with errno set.
std::string writeTemporaryFile(const std::string& directory, const std::string& name,
                               const Bytes& bytes) {
  // Tries ".NAME.part", then ".NAME.part1" up to ".NAME.part99".
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary =
        joinPath(directory, "." + name + ".part" + (attempt ? std::to_string(attempt) : ""));
    // O_EXCL fails on an existing name instead of truncating it; EEXIST moves on to the next
    // suffix.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return std::string();
    }
    int error = 0;
    // Short writes continue from where they stopped and EINTR retries. A write of zero bytes
    // counts as EIO, so the loop cannot spin forever.
    for (size_t done = 0; done < bytes.size() && !error;) {
      const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n > 0)
        done += static_cast<size_t>(n);
      else if (n == 0)
        error = EIO;
      else if (errno != EINTR)
        error = errno;
    }
    // A failing close counts as a write failure unless an earlier error is already kept.
    if (close(fd) != 0 && !error) error = errno;
    if (error) {
      unlink(temporary.c_str());
      // Restored after unlink, which may itself change errno.
      errno = error;
      return std::string();
    }
    return temporary;
  }
  // Reached only when all 100 names already exist.
  errno = EEXIST;
  return std::string();
}

bool isLetterOrDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

void readBank(const Bytes& file, Bank& bank) {
  // Cleared first so that a reused Bank cannot keep old spelled bytes that bank.bytes no longer
  // points to.
  bank.spelled.clear();
  bank.bytes = file;
  bank.messages = findSysexMessages(file);
  const bool holdsProgram =
      std::any_of(bank.messages.begin(), bank.messages.end(),
                  [](const SysexMessage& m) { return m.isProgramDump; });
  // Hex text is tried only when the raw bytes hold no program dump. bank.bytes then points into
  // bank.spelled, which is why Bank cannot be copied.
  if (!holdsProgram && decodeHexText(file, false, bank.spelled)) {
    bank.bytes = Bytes(bank.spelled.data(), bank.spelled.size());
    bank.messages = findSysexMessages(bank.bytes);
  }
}

std::vector<BankProgram> findBankPrograms(const Bank& bank, bool findingDuplicates) {
  std::vector<BankProgram> programs;
  // Keys view the message bytes in bank.bytes, so they stay valid for as long as the bank does.
  std::unordered_map<std::string_view, size_t> firstWithBytes;
  for (size_t i = 0; i < bank.messages.size(); ++i) {
    if (!bank.messages[i].isProgramDump) continue;
    BankProgram& p = programs.emplace_back();
    p.message = i;
    // Set after emplace_back, so the first program gets position 1.
    p.position = programs.size();
    if (!findingDuplicates) continue;
    const Bytes b = messageBytes(bank.bytes, bank.messages[i]);
    const std::string_view key(reinterpret_cast<const char*>(b.data()), b.size());
    // emplace keeps the first entry, so each later copy points to the earliest identical dump, not
    // to the one just before it.
    const auto [found, isNew] = firstWithBytes.emplace(key, p.position);
    if (!isNew) p.sameAs = found->second;
  }
  return programs;
}

int writeAllListings(Sink& out, const RunOptions& options, const Bank& bank,
                     const DumpSource& source) {
  const std::vector<BankProgram> programs = findBankPrograms(bank);
  // Without a program dump, the whole file, up to kMaxFileBytes, is listed as a single dump.
  if (programs.empty()) {
    const Bytes file = bank.bytes;
    return writeListingOfFile(out, options, Bytes(file.data(), std::min(file.size(), kMaxFileBytes)),
                              source);
  }
  int status = 0;
  for (size_t i = 0; i < programs.size(); ++i) {
    const size_t before = out.text().size();
    if (writeListingOfFile(out, options, programBytes(bank, programs[i]), source) != 0) status = 1;
    // The listings of a bank are much alike: room for the others at the
    // first one's size spares copying the output as it grows.
    if (i == 0) {
      const size_t each = out.text().size() - before;
      // With a first listing of 5,000 bytes and 10 programs, room grows by 45,000 bytes, capped at
      // 64 MiB.
      out.reserve(out.text().size() + std::min(each * (programs.size() - 1), kMostReservedOutput));
    }
  }
  return status;
}

int writeJsonOfBank(Sink& out, Sink& err, const std::string& toolName, const RunOptions& options,
                    const Bank& bank, const DumpSource& source) {
  const std::vector<BankProgram> programs = findBankPrograms(bank, true);
  if (programs.empty()) {
    const Bytes file = bank.bytes;
    return writeJsonOfFile(out, err, options, Bytes(file.data(), std::min(file.size(), kMaxFileBytes)),
                           source);
  }
  std::optional<CommentFacts> facts;
  if (options.withCommentBlocks) facts = readCommentFacts(source.dumpFileName);
  // The pointer into facts stays valid because facts lives until the function returns.
  JsonDocumentWriter writer(out, {source.dumpFileName, source.linkFileName, facts ? &*facts : nullptr});
  int status = 0;
  for (const BankProgram& p : programs) {
    const JsonConversion c = convertProgramForJson(options, programBytes(bank, p), source);
    const ProgramPlace place{p.position, bank.messages[p.message].isTruncated, p.sameAs};
    if (c.texts)
      writer.writeProgram(place, c.program, *c.texts);
    else
      writer.writeUnconvertedProgram(place, c.program, c.messages);
    if (!c.report.empty()) {
      // Each program's report follows a line naming its position, so reports from different
      // programs can be told apart.
      err.printf("%s: program %zu:\n", toolName.c_str(), p.position);
      err.put(c.report);
    }
    if (c.status != 0) status = 1;
  }
  writer.finish();
  return status;
}

size_t writeBankContents(Sink& out, const Bank& bank) {
  const std::vector<BankProgram> programs = findBankPrograms(bank, true);
  std::vector<ContentsRow> rows;
  rows.reserve(programs.size());
  for (const BankProgram& p : programs) {
    // A duplicate shows what the first of its kind shows.
    ContentsRow row = p.sameAs ? rows[p.sameAs - 1] : decodeContentsRow(programBytes(bank, p));
    row.position = std::to_string(p.position);
    row.notes.clear();
    if (p.sameAs) appendNote(row.notes, "same as " + std::to_string(p.sameAs));
    if (bank.messages[p.message].isTruncated) appendNote(row.notes, "truncated");
    rows.push_back(std::move(row));
  }

  const ContentsRow header{"#", "Program", "Algorithm", "Quick Keys", "Notes"};
  auto cellsOf = [](const ContentsRow& r) {
    return std::vector<std::string_view>{r.position, r.programName, r.algorithm, r.quickKeyNames,
                                         r.notes};
  };
  std::vector<size_t> widths;
  // Each width starts at its header's width and grows to the widest cell in that column.
  for (std::string_view cell : cellsOf(header)) widths.push_back(cell.size());
  for (const ContentsRow& r : rows) {
    const std::vector<std::string_view> cells = cellsOf(r);
    for (size_t i = 0; i < widths.size(); ++i) widths[i] = std::max(widths[i], cells[i].size());
  }

  // The header appears only when there are rows, but the counts line is always printed.
  if (!rows.empty()) out.put(renderColumns(cellsOf(header), widths));
  for (const ContentsRow& r : rows) out.put(renderColumns(cellsOf(r), widths));
  out.printf("%s, %s\n", renderCount(programs.size(), "program", "programs").c_str(),
             renderCount(bank.messages.size() - programs.size(), "other message", "other messages")
                 .c_str());
  return programs.size();
}

std::string renderSplitFileName(size_t position, size_t programCount, const std::string& programName) {
  // At least three digits, more for a large bank: with 1,200 programs, position 7 becomes "0007".
  // The position prefix also keeps the names of one bank distinct.
  const size_t digits = std::max<size_t>(3, std::to_string(programCount).size());
  std::string name = std::to_string(position);
  name.insert(0, digits - std::min(digits, name.size()), '0');

  const size_t first = programName.find_first_not_of(' ');
  // A name of nothing but blanks gives an empty view. "  Big Hall! " trims to "Big Hall!" and then
  // becomes "Big_Hall_".
  const std::string_view trimmed =
      first == std::string::npos
          ? std::string_view()
          : std::string_view(programName).substr(first, programName.find_last_not_of(' ') + 1 - first);
  // Without a letter or digit the name part is dropped, e.g. "007.syx".
  if (std::any_of(trimmed.begin(), trimmed.end(), isLetterOrDigit)) {
    name += '-';
    for (char c : trimmed) name += isLetterOrDigit(c) || c == '-' || c == '_' ? c : '_';
  }
  return name + ".syx";
}

int writeSplitFiles(Sink& out, Sink& err, const std::string& toolName, const Bank& bank,
                    const std::string& directory) {
  const char* tool = toolName.c_str();
  struct stat st;
  if (stat(directory.c_str(), &st) != 0) {
    if (errno == ENOENT)
      err.printf("%s: ERROR: directory %s does not exist.\n", tool, directory.c_str());
    else
      err.printf("%s: ERROR: cannot use directory %s: %s.\n", tool, directory.c_str(),
                 std::strerror(errno));
    return 1;
  }
  if (!S_ISDIR(st.st_mode)) {
    err.printf("%s: ERROR: %s is not a directory.\n", tool, directory.c_str());
    return 1;
  }
  const std::vector<BankProgram> programs = findBankPrograms(bank);
  std::vector<std::string> names, targets;
  for (const BankProgram& p : programs) {
    NameFields fields;
    decodeNameFields(messageBytes(bank.bytes, bank.messages[p.message]), fields);
    names.push_back(renderSplitFileName(p.position, programs.size(), fields.programName));
    targets.push_back(joinPath(directory, names.back()));
    // lstat also counts a dangling symbolic link as existing. Every target is checked before
    // anything is written.
    if (lstat(targets.back().c_str(), &st) == 0) {
      err.printf("%s: ERROR: %s already exists; nothing was written.\n", tool, targets.back().c_str());
      return 1;
    }
  }

  // Every file is complete under its temporary name before any is renamed,
  // so a full disk leaves nothing behind.
  std::vector<std::string> temporaries;
  // Removes the temporaries from index `from` on, which are the ones not yet renamed.
  auto removeTemporaries = [&](size_t from) {
    for (size_t i = from; i < temporaries.size(); ++i) unlink(temporaries[i].c_str());
  };
  for (size_t i = 0; i < programs.size(); ++i) {
    const std::string t =
        writeTemporaryFile(directory, names[i], messageBytes(bank.bytes, bank.messages[programs[i].message]));
    if (t.empty()) {
      const int error = errno;
      removeTemporaries(0);
      err.printf("%s: ERROR: cannot write %s: %s; nothing was written.\n", tool, targets[i].c_str(),
                 std::strerror(error));
      return 1;
    }
    temporaries.push_back(t);
  }
  for (size_t i = 0; i < programs.size(); ++i) {
    // A target that appeared after the check makes this fail. Files already renamed stay; this one
    // and the later temporaries are removed.
    if (!moveIntoPlace(temporaries[i], targets[i])) {
      const int error = errno;
      removeTemporaries(i);
      err.printf("%s: ERROR: cannot write %s: %s; the files before it are written.\n", tool,
                 targets[i].c_str(), std::strerror(error));
      return 1;
    }
    out.printf("%s\n", targets[i].c_str());
  }
  return 0;
}

int runBankMode(const CommandLine& line, std::FILE* in, Sink& out, Sink& err) {
  const char* tool = line.programName.c_str();
  InputBytes read;
  // Reading one byte past the limit tells a file of exactly 16 MiB from a larger one.
  if (!readInputFiles(line, in, kMaxBankBytes + 1, read)) {
    err.printf("%s: ERROR: cannot open input file %s.\n", tool, line.dumpFileName.c_str());
    return 1;
  }
  if (read.dump.size() > kMaxBankBytes) {
    err.printf("%s: ERROR: input file %s is larger than 16 MiB.\n", tool, line.dumpFileName.c_str());
    return 1;
  }
  Bank bank;
  readBank(Bytes(read.dump.data(), read.dump.size()), bank);
  // --json changes only the --all output; the other modes ignore it.
  if (line.bankMode == BankMode::kAll && line.options.json)
    return writeJsonOfBank(out, err, line.programName, line.options, bank, sourceOf(line, read));
  if (line.bankMode == BankMode::kAll)
    return writeAllListings(out, line.options, bank, sourceOf(line, read));

  // --list prints its table, and its counts line even for an empty bank, before the
  // missing-program error below.
  const bool holdsProgram = line.bankMode == BankMode::kList
                                ? writeBankContents(out, bank) > 0
                                : !findBankPrograms(bank).empty();
  if (!holdsProgram) {
    err.printf("%s: ERROR: %s holds no QMX-7400 program dump.\n", tool, line.dumpFileName.c_str());
    return 1;
  }
  if (line.bankMode == BankMode::kSplit)
    return writeSplitFiles(out, err, line.programName, bank, line.splitDirectory);
  return 0;
}

}  // namespace tev
