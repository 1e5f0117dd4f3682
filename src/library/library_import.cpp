/*
 * Imports program dumps from files and folders into the program library, using one transaction per
 * file. An Importer carries the run's summary counters, the link tables named on the command line
 * and the progress line. importPath either walks a folder, importing its link tables first, or
 * reads one file with the link tables beside it, and both paths end in importFile. importFile
 * passes over files that are known and unchanged, stores bare link tables, and rebuilds listings
 * and JSON documents into dumps through readDumps. It then stores each program dump, tying a
 * user-algorithm program to the first link table under which it loads; every skip is counted and
 * reported on err, and makes importPaths return 1.
 */
#include "library_import.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "bank_reader.h"
#include "decode.h"
#include "file_io.h"
#include "link_table.h"
#include "listing_rebuild.h"
#include "name_fields.h"
#include "problem_messages.h"

namespace tev {

namespace {

// As deep as any owner's folders go; a loop of links ends here too.
constexpr int kMostFolderDepth = 32;

// A link table a user-algorithm program may be tied to: its bytes, and its
// row once stored.
struct LinkCandidate {
  std::string bytes;
  // Empty until a program is first tied to this table, then the table's row, so the table is
  // stored once however many programs use it.
  std::optional<int64_t> id;
};

// The last four characters are compared after folding to lower case, so "A.LNK" counts; a name
// shorter than four characters never does.
bool endsWithLinkExtension(const std::string& name) {
  if (name.size() < 4) return false;
  std::string end = name.substr(name.size() - 4);
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".lnk";
}

// validateLinkTable's result is false when the bytes pass, hence the negation.
bool isLinkTable(const std::string& bytes) {
  LinkTable table;
  return !validateLinkTable(std::vector<uint8_t>(bytes.begin(), bytes.end()), table);
}

Bytes bytesOf(const std::string& s) { return Bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
std::string_view viewOf(const Bytes& b) {
  return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
}

class Importer {
 public:
  // The importer keeps references to the library, the tool name, the error sink and the summary,
  // so all of them must outlive it.
  Importer(ProgramLibrary& library, const std::string& tool, Sink& err, ImportSummary& summary)
      : library_(library), tool_(tool), err_(err), summary_(summary) {}

  // The command-line link tables serve every file this importer imports, tried after any table
  // found in a bank or a folder.
  void addGivenLinkTable(const std::string& bytes) { given_.push_back({bytes, std::nullopt}); }

  void importFile(const std::string& path, const std::string& bytes, std::optional<std::time_t> modified,
                  std::vector<LinkCandidate>& folder);
  void walk(const std::string& path, const std::string& root, int depth);
  void importPath(const std::string& path);
  void showProgress(bool isLast);

 private:
  void skip(Problem problem, const ProblemSubject& subject) {
    ++summary_.skipped;
    clearProgress();
    err_.put(renderProblemMessage(problem, tool_, subject));
  }
  void clearProgress() {
    // A carriage return and the ANSI erase-to-end-of-line sequence remove the progress line before
    // a message is written where it stood.
    if (isProgressShown_) err_.put("\r\x1b[K");
    isProgressShown_ = false;
  }
  // The dumps of a file's bytes, or empty with the file skipped.
  bool readDumps(const std::string& path, const std::string& bytes, Bank& bank,
                 std::vector<uint8_t>& rebuilt, std::vector<LinkCandidate>& folder);
  // A table is stored in the library only when a program is first tied to it; its row is then
  // cached in the candidate.
  std::optional<int64_t> tieLinkTable(LinkCandidate& candidate) {
    if (!candidate.id) candidate.id = library_.addLinkTable(candidate.bytes);
    return candidate.id;
  }

  ProgramLibrary& library_;
  const std::string& tool_;
  Sink& err_;
  ImportSummary& summary_;
  std::vector<LinkCandidate> given_;
  // Shared by every program this importer describes.
  ParameterNames parameterNames_;
  bool isProgressShown_ = false;
  // The files count at the time the last progress line was drawn.
  size_t progressAt_ = 0;
};

bool Importer::readDumps(const std::string& path, const std::string& bytes, Bank& bank,
                         std::vector<uint8_t>& rebuilt, std::vector<LinkCandidate>& folder) {
  readBank(bytesOf(bytes), bank);
  // Bytes that already hold a program dump need no rebuild.
  if (holdsProgramDump(bank)) return true;
  const size_t start = bytes.find_first_not_of(" \t\r\n");
  // A document is text whose first non-blank character is '{'; a listing must carry the marker
  // text within its first 4096 bytes.
  const bool isDocument = start != std::string::npos && bytes[start] == '{';
  const bool isListing = !isDocument && bytes.substr(0, 4096).find("QMX-7400") != std::string::npos;
  if (!isDocument && !isListing) {
    skip(Problem(ProblemKind::kImportFileSkipped, path), {path});
    return false;
  }
  InputFile input;
  input.name = path;
  input.isRead = true;
  input.bytes.assign(bytes.begin(), bytes.end());
  // A listing of a user algorithm needs its link table: without one first,
  // then each one at hand until one reads.
  std::vector<LinkCandidate*> tables{nullptr};
  for (LinkCandidate& c : folder) tables.push_back(&c);
  for (LinkCandidate& c : given_) tables.push_back(&c);
  RebuildOutcome first;
  // Tables are tried in order: none, then the folder's, then the given ones. The first rebuild
  // that succeeds is read as the bank.
  for (size_t i = 0; i < tables.size(); ++i) {
    RunLinkTable linkTable = tables[i] ? RunLinkTable("link table", std::vector<uint8_t>(tables[i]->bytes.begin(), tables[i]->bytes.end()))
                                       : RunLinkTable();
    RebuildOutcome outcome = isDocument ? rebuildFromJson(input, linkTable, nullptr)
                                        : rebuildFromListing(input, linkTable, nullptr);
    if (outcome.isRebuilt()) {
      rebuilt = std::move(outcome.bytes);
      readBank(Bytes(rebuilt.data(), rebuilt.size()), bank);
      return true;
    }
    // Only the problems of the tableless attempt are kept and reported. Further tables are tried
    // only while that attempt failed for want of a named link table, so a listing broken for any
    // other reason is tried once.
    if (i == 0) first = std::move(outcome);
    const bool needsLinkTable =
        std::any_of(first.problems.begin(), first.problems.end(), [](const Problem& p) {
          return p.kind == ProblemKind::kLinkTableNotNamed;
        });
    if (!needsLinkTable) break;
  }
  // The skip carries the first problem of the tableless attempt as its cause, when there was one.
  Problem problem(ProblemKind::kImportFileSkipped, path, 2);
  if (!first.problems.empty()) problem.causes.push_back(first.problems.front());
  skip(problem, {path});
  return false;
}

void Importer::importFile(const std::string& path, const std::string& bytes,
                          std::optional<std::time_t> modified, std::vector<LinkCandidate>& folder) {
  ++summary_.files;
  // A file over kMaxBankBytes is counted and skipped before it is hashed.
  if (bytes.size() > kMaxBankBytes) {
    skip(Problem(ProblemKind::kImportTooLarge, path), {path});
    return;
  }
  const int64_t contentHash = hashBytes(bytes);
  // A file known by path and content hash with no skipped programs is counted as unchanged and not
  // read again. One that had skipped programs is read again under its existing file row.
  const std::optional<ProgramLibrary::KnownFile> known = library_.findFile(path, contentHash);
  if (known && known->skipped == 0) {
    ++summary_.unchanged;
    return;
  }
  Bank bank;
  std::vector<uint8_t> rebuilt;
  // A bare link table, with no program dump message in it, is stored along with a file row that
  // records zero programs, and is not read as a bank.
  if (!holdsProgramDumpMessage(bytesOf(bytes)) && isLinkTable(bytes)) {
    SqliteTransaction transaction(library_.database());
    library_.addLinkTable(bytes);
    library_.addFile(path, contentHash, modified, 0);
    transaction.commit();
    return;
  }
  if (!readDumps(path, bytes, bank, rebuilt, folder)) return;

  // The file row records the number of program messages, and position below counts the same
  // messages from 1.
  const size_t programCount = countBankMessages(bank).programs;
  SqliteTransaction transaction(library_.database());
  const int64_t file =
      known ? known->id : library_.addFile(path, contentHash, modified, static_cast<int64_t>(programCount));
  const size_t skippedBefore = summary_.skipped;
  std::optional<LinkCandidate> inBank;  // the last link table message before the program
  SysexMessageReader messages(bank.bytes);
  size_t position = 0;
  for (SysexMessage m; messages.next(m);) {
    const Bytes message = messageBytes(bank.bytes, m);
    if (!m.isProgramDump) {
      const std::string text(viewOf(message));
      // A link table message in the bank serves the program dumps after it until the next such
      // message replaces it.
      if (isLinkTable(text)) inBank = LinkCandidate{text, std::nullopt};
      continue;
    }
    ++position;
    // Named in a message only: its name is read then.
    const auto subject = [&]() {
      NameFields fields;
      decodeNameFields(message, fields);
      // A position and a name are given only when the file holds more than one program; a single
      // program is named by its path alone.
      return programCount > 1 ? ProblemSubject(path, position, fields.programName) : ProblemSubject(path);
    };
    // A message shorter than its declared dump end is cut off; it is skipped, and the file's other
    // programs are still imported.
    if (static_cast<long>(message.size()) < findDeclaredDumpEnd(message)) {
      skip(Problem(ProblemKind::kImportFileSkipped, path, 1), subject());
      continue;
    }
    // The dump passed on is clipped to kMaxFileBytes.
    const Bytes dump(message.data(), std::min(message.size(), kMaxFileBytes));
    RunLinkTable none;
    LoadedProgram loaded = loadProgram(dump, none);
    LinkCandidate* tied = nullptr;
    // A user-algorithm program, or one that asks for a link table, is tried with each candidate:
    // the bank's latest, then the folder's, then the given ones. The first candidate under which
    // it decodes and fits the algorithm is kept and tied.
    if (loaded.program.layout.isUser || loaded.hasProblem(ProblemKind::kLinkTableNotNamed)) {
      std::vector<LinkCandidate*> tables;
      if (inBank) tables.push_back(&*inBank);
      for (LinkCandidate& c : folder) tables.push_back(&c);
      for (LinkCandidate& c : given_) tables.push_back(&c);
      for (LinkCandidate* c : tables) {
        RunLinkTable linkTable("link table", std::vector<uint8_t>(c->bytes.begin(), c->bytes.end()));
        LoadedProgram withTable = loadProgram(dump, linkTable);
        if (withTable.isDecoded() && !withTable.hasProblem(ProblemKind::kLinkTableOfAnotherAlgorithm) &&
            !withTable.hasProblem(ProblemKind::kDoesNotMatchAlgorithm)) {
          loaded = std::move(withTable);
          tied = c;
          break;
        }
      }
    }
    // A program that fits its algorithm under no candidate is skipped; one that only lacks a link
    // table is stored as loaded, without a table.
    if (loaded.hasProblem(ProblemKind::kDoesNotMatchAlgorithm)) {
      Problem problem(ProblemKind::kImportFileSkipped, path, 2);
      problem.causes.push_back(Problem(ProblemKind::kDoesNotMatchAlgorithm));
      skip(problem, subject());
      continue;
    }
    const ProgramRecord record = describeProgram(viewOf(message), loaded, parameterNames_);
    // Tying stores the link table the first time it is used.
    const std::optional<int64_t> linkTable = tied ? tieLinkTable(*tied) : std::nullopt;
    ++summary_.programs;
    // Every stored dump counts as a program; addProgram's answer decides whether it also counts as
    // new or as a copy, and a known source adds to neither.
    switch (library_.addProgram(record, linkTable, file, static_cast<int64_t>(position))) {
      case Added::kNewProgram: ++summary_.newPrograms; break;
      case Added::kCopy: ++summary_.copies; break;
      case Added::kKnownSource: break;
    }
  }
  // The file's skip count is stored only when this file skipped something, so the findFile check
  // above makes a later run read the file again.
  if (summary_.skipped != skippedBefore) library_.setSkipped(file, static_cast<int64_t>(summary_.skipped - skippedBefore));
  // Buffered settings are written before the commit, inside the file's transaction.
  library_.flushSettings();
  transaction.commit();
}

// Reads a file the walk or the command line named: a regular file only.
std::optional<std::string> readWholeFile(const std::string& path, std::optional<std::time_t>& modified) {
  struct stat st;
  // stat follows links, so a link to a regular file is read; folders, devices and missing paths
  // yield nothing.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  modified = st.st_mtime;
  ByteBuffer buffer;
  // The cap is one byte past kMaxBankBytes, so importFile can still tell an oversized file by its
  // length.
  if (!readFileBytes(path, kMaxBankBytes + 1, buffer)) return std::nullopt;
  return std::string(buffer.begin(), buffer.end());
}

// Whether `path` (through its links) lies inside `root`.
bool staysInside(const std::string& path, const std::string& root) {
  char resolved[PATH_MAX];
  if (!::realpath(path.c_str(), resolved)) return false;
  const std::string r(resolved);
  // The resolved path must be the root itself or continue with a '/' after it: with root /a/b,
  // /a/b/c stays inside but /a/bc does not. A root that ends in '/' needs no extra slash.
  return r == root || (r.size() > root.size() && r.compare(0, root.size(), root) == 0 &&
                       (root.back() == '/' || r[root.size()] == '/'));
}

void Importer::walk(const std::string& folder, const std::string& root, int depth) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    Problem cannot(ProblemKind::kImportFileSkipped, folder, 2);
    cannot.causes.push_back(cannotOpenInput(folder));
    skip(cannot, {folder});
    return;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  // Sorted, so files are imported, and link tables are tried, in the same order on every run.
  std::sort(names.begin(), names.end());
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  std::vector<std::string> files, folders;
  for (const std::string& name : names) {
    const std::string path = prefix + name;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) continue;
    // lstat sees the link itself. A link is followed only when its target resolves inside the
    // root, and stat then gives the target's type; entries of any other kind are passed over.
    if (S_ISLNK(st.st_mode)) {
      if (!staysInside(path, root) || ::stat(path.c_str(), &st) != 0) continue;
    }
    if (S_ISDIR(st.st_mode))
      folders.push_back(path);
    else if (S_ISREG(st.st_mode))
      files.push_back(path);
  }
  // The folder's link tables first, so that its programs find them.
  std::vector<LinkCandidate> tables;
  // Each .lnk file is imported, so a valid table is stored with its file row, and if valid it then
  // serves the folder's remaining files, later .lnk files included. Each folder starts with no
  // tables, so a folder's tables do not reach its subfolders.
  for (const std::string& path : files) {
    if (!endsWithLinkExtension(path)) continue;
    std::optional<std::time_t> modified;
    if (std::optional<std::string> bytes = readWholeFile(path, modified)) {
      importFile(path, *bytes, modified, tables);
      if (isLinkTable(*bytes)) tables.push_back({std::move(*bytes), std::nullopt});
    }
    showProgress(false);
  }
  // An unreadable non-.lnk file is reported as skipped; an unreadable .lnk file is passed over
  // without a message.
  for (const std::string& path : files) {
    if (endsWithLinkExtension(path)) continue;
    std::optional<std::time_t> modified;
    if (std::optional<std::string> bytes = readWholeFile(path, modified))
      importFile(path, *bytes, modified, tables);
    else
      skip(cannotOpenInput(path), {path});
    showProgress(false);
  }
  // The root is walked at depth 0, so files down to depth kMostFolderDepth are read but a folder
  // at that depth is not descended. A link back to an ancestor repeats that ancestor's folders
  // until this depth is reached.
  if (depth >= kMostFolderDepth) return;
  for (const std::string& path : folders) walk(path, root, depth + 1);
}

void Importer::importPath(const std::string& path) {
  struct stat st;
  // A folder is walked by its resolved path, which is also the root that staysInside checks links
  // against.
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) {
      skip(cannotOpenInput(path), {path});
      return;
    }
    walk(resolved, resolved, 0);
    return;
  }
  // Kept by its full path: the same file named from another folder is the
  // same file.
  char resolved[PATH_MAX];
  // Falls back to the path as given when it cannot be resolved.
  const std::string full = ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
  std::optional<std::time_t> modified;
  std::optional<std::string> bytes = readWholeFile(full, modified);
  if (!bytes) {
    // An unreadable file is counted both as a file read and as skipped.
    ++summary_.files;
    skip(cannotOpenInput(path), {path});
    return;
  }
  // The link tables beside it serve it as its folder's serve a folder's files.
  std::vector<LinkCandidate> beside;
  const size_t slash = full.rfind('/');
  // The other .lnk files in its folder that are valid tables within kMaxFileBytes become
  // candidates only and are not imported themselves. A path with no slash has no folder to look
  // in.
  if (DIR* dir = slash == std::string::npos ? nullptr : ::opendir(full.substr(0, slash + 1).c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string path = full.substr(0, slash + 1) + entry->d_name;
      std::optional<std::time_t> ignored;
      if (path == full || !endsWithLinkExtension(path)) continue;
      if (std::optional<std::string> table = readWholeFile(path, ignored))
        if (table->size() <= kMaxFileBytes && isLinkTable(*table)) beside.push_back({std::move(*table), std::nullopt});
    }
    ::closedir(dir);
  }
  importFile(full, *bytes, modified, beside);
  showProgress(false);
}

void Importer::showProgress(bool isLast) {
  if (!err_.isTerminal()) return;
  if (isLast) return clearProgress();
  // The line is redrawn at most once per 25 files: after a line drawn at 25 files, the next comes
  // at 50.
  if (summary_.files < progressAt_ + 25) return;
  progressAt_ = summary_.files;
  // The carriage return keeps the line in place, so each update overwrites the last.
  err_.printf("\r%zu files, %zu programs...", summary_.files, summary_.programs);
  err_.flush();
  isProgressShown_ = true;
}

}  // namespace

void importBytes(ProgramLibrary& library, const std::string& path, const std::string& bytes,
                 std::optional<std::time_t> modified, const std::vector<std::string>& linkTables,
                 const std::string& tool, Sink& err, ImportSummary& summary) {
  Importer importer(library, tool, err, summary);
  // Only the given link tables serve this import; there is no folder and no progress line.
  for (const std::string& table : linkTables) importer.addGivenLinkTable(table);
  std::vector<LinkCandidate> none;
  importer.importFile(path, bytes, modified, none);
}

int importPaths(ProgramLibrary& library, const std::vector<std::string>& paths,
                const std::string& tool, Sink& out, Sink& err, ImportSummary* summaryOut) {
  ImportSummary summary;
  Importer importer(library, tool, err, summary);
  // The link tables named on the command line serve every file of the run.
  for (const std::string& path : paths) {
    struct stat st;
    // A path that is a regular file holding a valid table within kMaxFileBytes is added for every
    // file of the run, and is still imported in the pass below.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    std::optional<std::time_t> modified;
    if (std::optional<std::string> bytes = readWholeFile(path, modified))
      if (bytes->size() <= kMaxFileBytes && isLinkTable(*bytes)) importer.addGivenLinkTable(*bytes);
  }
  for (const std::string& path : paths) importer.importPath(path);
  // Clears the progress line before the summary is printed.
  importer.showProgress(true);
  // The temporary string for the unchanged count lives until the end of the full expression, so
  // its c_str stays valid for printf. Example output: "12 files read (3 unchanged), 40 programs, 5
  // new, 2 copies, 0 skipped".
  out.printf("%zu files read%s, %zu programs, %zu new, %zu copies, %zu skipped\n", summary.files,
             summary.unchanged ? (" (" + std::to_string(summary.unchanged) + " unchanged)").c_str() : "",
             summary.programs, summary.newPrograms, summary.copies, summary.skipped);
  if (summaryOut) *summaryOut = summary;
  // Any skipped file or program makes the status 1.
  return summary.skipped ? 1 : 0;
}

}  // namespace tev
