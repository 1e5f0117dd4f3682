/*
 * Stores imported programs in a SQLite file. open checks the file's header, then its application
 * id and schema version, and brings the schema forward through kMigrations. Import code records a
 * file with findFile and addFile, stores link tables with addLinkTable, and stores each program
 * with addProgram. addProgram finds an equal dump by hash and then by bytes, records the program's
 * place (file, position) in source, and queues its parameter settings. Queued settings reach the
 * table only through flushSettings, which addSettings calls once kMostPendingSettings are waiting.
 * describeProgram makes the ProgramRecord that addProgram stores, and readProgram gives a stored
 * dump back with its link table.
 */
#include "library_store.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "catalog.h"
#include "display_texts.h"
#include "name_fields.h"
#include "program_edit.h"

namespace tev {

namespace {

// Each step takes the library from the version before it to its own
// (kMigrations[k] makes version k + 1); a library is brought forward one
// step after another in one transaction.  A new step is added here, never
// an old one changed: libraries of every earlier version must keep opening.
const char* const kMigrations[] = {
    // Version 1.
    "CREATE TABLE link_table("
    "  id INTEGER PRIMARY KEY,"
    "  hash INTEGER NOT NULL,"
    "  bytes BLOB NOT NULL);"
    "CREATE INDEX link_table_by_hash ON link_table(hash);"
    "CREATE TABLE program("
    "  id INTEGER PRIMARY KEY,"
    "  hash INTEGER NOT NULL,"
    "  dump BLOB NOT NULL,"
    "  name TEXT NOT NULL,"
    "  algorithm TEXT NOT NULL,"
    "  sound INTEGER NOT NULL,"
    "  settings BLOB NOT NULL,"
    "  link_table INTEGER REFERENCES link_table(id));"
    "CREATE INDEX program_by_hash ON program(hash);"
    "CREATE INDEX program_by_sound ON program(sound);"
    "CREATE INDEX program_by_algorithm ON program(algorithm);"
    "CREATE INDEX program_by_name ON program(name);"
    "CREATE TABLE file("
    "  id INTEGER PRIMARY KEY,"
    "  path TEXT NOT NULL,"
    "  hash INTEGER NOT NULL,"
    "  modified INTEGER,"
    "  imported INTEGER NOT NULL,"
    "  programs INTEGER NOT NULL,"
    "  skipped INTEGER NOT NULL,"
    "  UNIQUE(path, hash));"
    "CREATE TABLE source("
    "  file INTEGER NOT NULL REFERENCES file(id),"
    "  position INTEGER NOT NULL,"
    "  program INTEGER NOT NULL REFERENCES program(id),"
    "  PRIMARY KEY(file, position)) WITHOUT ROWID;"
    "CREATE INDEX source_by_program ON source(program);"
    "CREATE TABLE parameter("
    "  id INTEGER PRIMARY KEY,"
    "  module TEXT NOT NULL COLLATE NOCASE,"
    "  kind TEXT NOT NULL COLLATE NOCASE,"
    "  title TEXT NOT NULL COLLATE NOCASE,"
    "  UNIQUE(module, title));"
    "CREATE INDEX parameter_by_kind ON parameter(kind, title);"
    // No foreign keys here: the rows are made with their program, and a
    // check of both parents on each of a program's hundred rows would cost
    // more than the rest of its import.
    "CREATE TABLE setting("
    "  parameter INTEGER NOT NULL,"
    "  raw INTEGER NOT NULL,"
    "  program INTEGER NOT NULL,"
    "  PRIMARY KEY(parameter, raw, program)) WITHOUT ROWID;"
    "CREATE TABLE tag("
    "  tag TEXT NOT NULL,"
    "  program INTEGER NOT NULL REFERENCES program(id),"
    "  PRIMARY KEY(tag, program)) WITHOUT ROWID;",
};
// Adding a schema version without its step stops the build.
static_assert(sizeof kMigrations / sizeof kMigrations[0] == kLibrarySchemaVersion,
              "one migration step per schema version");

// Reads four bytes, most significant first.
uint32_t readBigEndian(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// What the first 100 bytes of an existing file say before SQLite is let at
// it: not a database at all, or a database cut shorter than its header
// says (while no write-ahead log holds the rest).
enum class HeaderVerdict { kEmpty, kDatabase, kForeign, kDamaged };

// An empty file is left for SQLite to make. An unreadable one counts as damaged. Fewer than 100
// bytes, or a different 16-byte mark, means foreign. The page size is two big-endian bytes, where
// 1 means 65536, and the page count is at byte 28. Example: 4096-byte pages × 10 pages need 40960
// bytes, so a 32768-byte file with no non-empty -wal is damaged.
HeaderVerdict readHeader(const std::string& path, off_t size) {
  if (size == 0) return HeaderVerdict::kEmpty;
  unsigned char header[100] = {};
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return HeaderVerdict::kDamaged;
  const size_t got = std::fread(header, 1, sizeof header, f);
  std::fclose(f);
  if (got < sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0)
    return HeaderVerdict::kForeign;
  uint32_t pageSize = static_cast<uint32_t>(header[16]) << 8 | header[17];
  if (pageSize == 1) pageSize = 65536;
  const uint32_t pages = readBigEndian(header + 28);
  struct stat wal;
  const bool hasLog = ::stat((path + "-wal").c_str(), &wal) == 0 && wal.st_size > 0;
  if (!hasLog && static_cast<uint64_t>(pageSize) * pages > static_cast<uint64_t>(size))
    return HeaderVerdict::kDamaged;
  return HeaderVerdict::kDatabase;
}

}  // namespace

// Each byte is xored in, then the value is multiplied by 0x100000001b3, wrapping mod 2^64. The
// result is cast to signed so it fits an SQLite INTEGER.
int64_t hashBytes(std::string_view bytes, uint64_t seed) {
  uint64_t h = seed;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return static_cast<int64_t>(h);
}

// A two-word value sorts as its pair does while the second word stays below 100. Example: words 3
// and 7 give 307.
int64_t orderedRawValue(unsigned first, unsigned second, int wordCount) {
  return wordCount >= 2 ? static_cast<int64_t>(first) * 100 + second : first;
}

// An undecoded dump yields only names and layout from loadProgramNames, with no settings. The
// sound hash covers the bytes after the name fields and is seeded with the hash of the two bytes
// at offset 9, so two dumps that differ only in their names share a sound. When decodeNameFields
// returns 0 or less, only that seed is hashed. `settings` packs each raw value's low 16 bits
// big-endian in name order, so 307 becomes 0x01 0x33. `values` keeps only listed parameters.
ProgramRecord describeProgram(std::string_view message, const LoadedProgram& loaded,
                              ParameterNames& parameterNames) {
  ProgramRecord record;
  record.dump = std::string(message);
  record.hash = hashBytes(message);
  const Bytes bytes(reinterpret_cast<const uint8_t*>(message.data()), message.size());
  Program undecoded;
  if (!loaded.isDecoded()) undecoded = loadProgramNames(bytes);
  const Program& program = loaded.isDecoded() ? loaded.program : undecoded;
  record.name = program.names.programName;
  record.algorithm = program.layout.number == 0
                         ? std::string("?")
                         : (program.layout.isUser ? "U" : "F") + std::to_string(program.layout.number);
  // The sound: the algorithm word and everything after the name fields.
  NameFields fields;
  const long after = decodeNameFields(bytes, fields);
  const std::string_view algorithmWord = message.substr(std::min<size_t>(9, message.size()), 2);
  const size_t rest = after > 0 ? std::min(static_cast<size_t>(after), message.size()) : message.size();
  record.sound = hashBytes(message.substr(rest), static_cast<uint64_t>(hashBytes(algorithmWord)));
  if (!loaded.isDecoded()) return record;
  const std::vector<ParameterNames::Named>& parameters = parameterNames.of(program, *loaded.texts);
  record.values.reserve(parameters.size());
  record.settings.reserve(2 * parameters.size());
  for (const ParameterNames::Named& named : parameters) {
    const Parameter& p = program.parameters[named.parameter];
    const int64_t raw = orderedRawValue(p.words[0], p.words[1], p.definition->wordCount);
    record.settings.push_back(static_cast<char>((raw >> 8) & 0xFF));
    record.settings.push_back(static_cast<char>(raw & 0xFF));
    const Module& m = program.modules[named.module];
    if (isParameterListed(program, *loaded.texts, m, named.parameter - m.firstParameter))
      record.values.push_back({&named, raw});
  }
  return record;
}

// The cache key is "U" or "F", then each module number with a comma, then "/" and the parameter
// count: F with modules 2 and 5 and 40 parameters gives "F2,5,/40". Placeholder parameters get no
// name. A target splits at its first blank into module name and title, with an empty title when
// there is no blank. The reference returned points into std::map, so it stays valid as more
// layouts are added.
const std::vector<ParameterNames::Named>& ParameterNames::of(const Program& program,
                                                             const ProgramTexts& texts) {
  std::string layout(program.layout.isUser ? "U" : "F");
  for (int number : program.layout.moduleNumbers) layout += std::to_string(number) + ",";
  layout += "/" + std::to_string(program.parameters.size());
  const auto found = byLayout_.find(layout);
  if (found != byLayout_.end()) return found->second;
  std::vector<Named> names;
  for (size_t k = 0; k < program.modules.size(); ++k) {
    const Module& m = program.modules[k];
    for (size_t i = m.firstParameter; i < m.firstParameter + m.parameterCount; ++i) {
      if (program.parameters[i].isPlaceholder()) continue;
      Named named;
      named.parameter = i;
      named.module = k;
      const std::string target = renderAssignmentTarget(program, texts, i);
      const size_t blank = target.find(' ');
      named.moduleName = target.substr(0, blank);
      named.title = blank == std::string::npos ? std::string() : target.substr(blank + 1);
      named.kind = m.type ? m.type->shortName : "";
      names.push_back(std::move(named));
    }
  }
  return byLayout_.emplace(std::move(layout), std::move(names)).first->second;
}

// `problem` starts as unusable with the path, so every early return carries it. A file that does
// not exist is opened with the create flag. Lock waits last up to 10000 ms. A file is new only
// when it has no id, version 0 and no tables. Any other file must carry this application id and no
// newer version. SQLITE_NOTADB is checked on the primary code (the low byte) and reported as
// foreign.
std::unique_ptr<ProgramLibrary> ProgramLibrary::open(const std::string& path, Problem& problem) {
  problem = Problem(ProblemKind::kLibraryUnusable, path);
  struct stat st;
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    problem.text = "not a regular file";
    return nullptr;
  }
  const HeaderVerdict verdict = exists ? readHeader(path, st.st_size) : HeaderVerdict::kEmpty;
  if (verdict == HeaderVerdict::kForeign) {
    problem.kind = ProblemKind::kLibraryForeign;
    return nullptr;
  }
  if (verdict == HeaderVerdict::kDamaged) {
    problem.text = "the file is damaged (shorter than its header says)";
    return nullptr;
  }
  try {
    // One thread uses the connection: no lock around each call.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (exists ? 0 : SQLITE_OPEN_CREATE);
    std::unique_ptr<ProgramLibrary> library(new ProgramLibrary(path, flags));
    SqliteDatabase& db = library->db_;
    sqlite3_busy_timeout(db.handle(), 10000);
    // Whose file it is, read before anything is written to it.
    const int64_t application = db.queryInteger("PRAGMA application_id");
    const int64_t version = db.queryInteger("PRAGMA user_version");
    const int64_t tables = db.queryInteger("SELECT count(*) FROM sqlite_master");
    const bool isNew = application == 0 && version == 0 && tables == 0;
    if (!isNew && application != kLibraryApplicationId) {
      problem.kind = ProblemKind::kLibraryForeign;
      return nullptr;
    }
    if (version > kLibrarySchemaVersion) {
      problem.kind = ProblemKind::kLibraryNewer;
      problem.number = static_cast<long>(version);
      problem.secondNumber = kLibrarySchemaVersion;
      return nullptr;
    }
    // A page cache of 16 MiB holds the pages an import's index inserts touch.
    // Larger pages split less often as the setting index grows; the size
    // holds only for a new file (before its first table).
    if (isNew) db.execute("PRAGMA page_size=8192");
    db.execute("PRAGMA foreign_keys=ON; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
               "PRAGMA cache_size=-16384;");
    if (version < kLibrarySchemaVersion) library->migrate(static_cast<int>(version));
    return library;
  } catch (const SqliteError& e) {
    if ((e.code() & 0xFF) == SQLITE_NOTADB) {
      problem.kind = ProblemKind::kLibraryForeign;
    } else {
      problem.text = e.what();
    }
    return nullptr;
  }
}

// The version is read again inside the transaction, so the argument is only a hint. The
// application id is stamped only on a file at version 0. Each step is followed by its own
// user_version, and nothing is committed until the last step is done.
void ProgramLibrary::migrate(int from) {
  SqliteTransaction transaction(db_);
  // Another run may have brought it forward while this one waited.
  from = static_cast<int>(db_.queryInteger("PRAGMA user_version"));
  if (from == 0) {
    char mark[64];
    std::snprintf(mark, sizeof mark, "PRAGMA application_id=%d", kLibraryApplicationId);
    db_.execute(mark);
  }
  for (int version = from + 1; version <= kLibrarySchemaVersion; ++version) {
    db_.execute(kMigrations[version - 1]);
    const std::string stamp = "PRAGMA user_version=" + std::to_string(version);
    db_.execute(stamp.c_str());
  }
  transaction.commit();
}

// (path, hash) is unique in the file table, so at most one row matches.
std::optional<ProgramLibrary::KnownFile> ProgramLibrary::findFile(const std::string& path, int64_t contentHash) {
  SqliteStatement q(db_.handle(), "SELECT id, skipped FROM file WHERE path=?1 AND hash=?2");
  q.bind(1, path).bind(2, contentHash);
  if (q.step()) return KnownFile{q.integer(0), q.integer(1)};
  return std::nullopt;
}

void ProgramLibrary::setSkipped(int64_t file, int64_t skipped) {
  SqliteStatement q(db_.handle(), "UPDATE file SET skipped=?1 WHERE id=?2");
  q.bind(1, skipped).bind(2, file);
  q.run();
}

// `skipped` starts at 0 for setSkipped to change later. `imported` is the current time, and
// `modified` is NULL when it is not known.
int64_t ProgramLibrary::addFile(const std::string& path, int64_t contentHash,
                                std::optional<std::time_t> modified, int64_t programs) {
  SqliteStatement q(db_.handle(),
                    "INSERT INTO file(path, hash, modified, imported, programs, skipped) VALUES(?1,?2,?3,?4,?5,0)");
  q.bind(1, path).bind(2, contentHash);
  if (modified)
    q.bind(3, static_cast<int64_t>(*modified));
  else
    q.bindNull(3);
  q.bind(4, static_cast<int64_t>(std::time(nullptr))).bind(5, programs);
  q.run();
  return db_.lastInsertId();
}

// Rows that share a hash are told apart by their bytes, so equal tables share one row.
int64_t ProgramLibrary::addLinkTable(std::string_view bytes) {
  const int64_t hash = hashBytes(bytes);
  SqliteStatement find(db_.handle(), "SELECT id, bytes FROM link_table WHERE hash=?1");
  find.bind(1, hash);
  while (find.step())
    if (find.blob(1) == bytes) return find.integer(0);
  SqliteStatement add(db_.handle(), "INSERT INTO link_table(hash, bytes) VALUES(?1, ?2)");
  add.bind(1, hash).bindBlob(2, bytes.data(), bytes.size());
  add.run();
  return db_.lastInsertId();
}

// The statement is prepared once and reset after each use so the next call can bind it again. The
// search stops at the first row whose dump is byte-equal.
std::optional<int64_t> ProgramLibrary::findProgram(std::string_view dump, int64_t hash) {
  if (!findProgram_)
    findProgram_ = std::make_unique<SqliteStatement>(db_.handle(), "SELECT id, dump FROM program WHERE hash=?1");
  SqliteStatement& q = *findProgram_;
  q.bind(1, hash);
  std::optional<int64_t> found;
  while (!found && q.step())
    if (q.blob(1) == dump) found = q.integer(0);
  q.reset();
  return found;
}

// The id is kept on the Named, which ParameterNames shares across every program of a layout, so
// each (module, title) is looked up once per layout. The match on module and title ignores case,
// by their NOCASE collation.
int64_t ProgramLibrary::parameterId(const ParameterNames::Named& named) {
  if (named.id) return named.id;
  SqliteStatement find(db_.handle(), "SELECT id FROM parameter WHERE module=?1 AND title=?2");
  find.bind(1, named.moduleName).bind(2, named.title);
  if (find.step()) {
    named.id = find.integer(0);
  } else {
    SqliteStatement add(db_.handle(), "INSERT INTO parameter(module, kind, title) VALUES(?1,?2,?3)");
    add.bind(1, named.moduleName).bind(2, named.kind).bind(3, named.title);
    add.run();
    named.id = db_.lastInsertId();
  }
  return named.id;
}

// A key packs the parameter above bit 48, the raw value in bits 32–47 and the program below. A
// field too large for its bits throws SQLITE_FULL instead of being written wrong.
void ProgramLibrary::addSettings(const std::vector<ProgramRecord::Setting>& values, int64_t program) {
  for (const ProgramRecord::Setting& s : values) {
    const int64_t parameter = parameterId(*s.parameter);
    if (parameter > kMostSettingParameter || s.raw < 0 || s.raw > kMostSettingRaw || program > kMostSettingProgram)
      throw SqliteError(SQLITE_FULL, "more parameters or programs than the library numbers");
    pendingSettings_.push_back(settingKey(parameter, s.raw, program));
  }
  if (pendingSettings_.size() >= kMostPendingSettings) flushSettings();
}

// This is a radix sort on 16-bit digits, with one count per digit offset by one so the prefix sums
// become start positions. Example: keys (p2,r5,prog1) and (p1,r9,prog2) sort by raw to r5, r9,
// then by parameter to (p1,r9,2), (p2,r5,1).
void ProgramLibrary::flushSettings() {
  // In key order, each insert lands beside the one before it: the pages it
  // touches stay in the cache, and a page fills before it splits.  The rows
  // come in program order, so two stable passes of a radix sort, by the raw
  // value and then by the parameter, put them in key order.
  std::vector<int64_t> sorted(pendingSettings_.size());
  for (int shift : {32, 48}) {
    std::vector<size_t> starts(65537, 0);
    for (int64_t key : pendingSettings_) ++starts[((static_cast<uint64_t>(key) >> shift) & 0xFFFF) + 1];
    for (size_t d = 1; d < starts.size(); ++d) starts[d] += starts[d - 1];
    for (int64_t key : pendingSettings_) sorted[starts[(static_cast<uint64_t>(key) >> shift) & 0xFFFF]++] = key;
    pendingSettings_.swap(sorted);
  }
  // Many rows a statement: a statement's own cost is paid once per batch.
  constexpr size_t kBatch = 512;
  // A 512-row statement is used while 512 or more rows remain, then single rows, so 1030 rows make
  // two batches and 6 single inserts. Both statements are prepared once and kept, and row k binds
  // from index 3k+1.
  size_t at = 0;
  while (at < pendingSettings_.size()) {
    const size_t rows = pendingSettings_.size() - at >= kBatch ? kBatch : 1;
    std::unique_ptr<SqliteStatement>& statement = rows == kBatch ? addSettings_ : addSetting_;
    if (!statement) {
      std::string sql = "INSERT INTO setting(parameter, raw, program) VALUES";
      for (size_t k = 0; k < rows; ++k) sql += k ? ",(?,?,?)" : "(?,?,?)";
      statement = std::make_unique<SqliteStatement>(db_.handle(), sql);
    }
    for (size_t k = 0; k < rows; ++k) {
      const int64_t key = pendingSettings_[at + k];
      const int first = static_cast<int>(3 * k + 1);
      statement->bind(first, key >> 48).bind(first + 1, (key >> 32) & kMostSettingRaw).bind(first + 2, key & kMostSettingProgram);
    }
    statement->run();
    at += rows;
  }
  pendingSettings_.clear();
}

// A new program is inserted and its settings queued. A known one gains `linkTable` only if it had
// none. The source row is INSERT OR IGNORE, so sqlite3_changes, read after that insert, tells a
// new place (kCopy) from a (file, position) already recorded (kKnownSource).
Added ProgramLibrary::addProgram(const ProgramRecord& record, std::optional<int64_t> linkTable,
                                 int64_t file, int64_t position, int64_t* programId) {
  std::optional<int64_t> id = findProgram(record.dump, record.hash);
  bool isNew = false;
  if (!id) {
    if (!addProgram_)
      addProgram_ = std::make_unique<SqliteStatement>(
          db_.handle(),
          "INSERT INTO program(hash, dump, name, algorithm, sound, settings, link_table) "
          "VALUES(?1,?2,?3,?4,?5,?6,?7)");
    SqliteStatement& add = *addProgram_;
    add.bind(1, record.hash).bindBlob(2, record.dump.data(), record.dump.size());
    add.bind(3, record.name).bind(4, record.algorithm).bind(5, record.sound);
    add.bindBlob(6, record.settings.data(), record.settings.size());
    if (linkTable)
      add.bind(7, *linkTable);
    else
      add.bindNull(7);
    add.run();
    id = db_.lastInsertId();
    isNew = true;
    addSettings(record.values, *id);
  } else if (linkTable) {
    // A copy found with its link table ties a program stored without one.
    SqliteStatement tie(db_.handle(), "UPDATE program SET link_table=?1 WHERE id=?2 AND link_table IS NULL");
    tie.bind(1, *linkTable).bind(2, *id);
    tie.run();
  }
  if (programId) *programId = *id;
  if (!addSource_)
    addSource_ = std::make_unique<SqliteStatement>(
        db_.handle(), "INSERT OR IGNORE INTO source(file, position, program) VALUES(?1,?2,?3)");
  addSource_->bind(1, file).bind(2, position).bind(3, *id);
  addSource_->run();
  if (isNew) return Added::kNewProgram;
  return sqlite3_changes(db_.handle()) > 0 ? Added::kCopy : Added::kKnownSource;
}

// Nothing is returned for an unknown id. `modified` comes from the source with the lowest file id
// and then position, and is absent when there is none or its time is NULL. `linkTable` is absent
// when no table is tied.
std::optional<ProgramLibrary::StoredProgram> ProgramLibrary::readProgram(int64_t id) {
  SqliteStatement q(db_.handle(),
                    "SELECT p.dump, l.bytes, (SELECT f.modified FROM source s JOIN file f ON f.id=s.file "
                    "WHERE s.program=p.id ORDER BY s.file, s.position LIMIT 1) "
                    "FROM program p LEFT JOIN link_table l ON l.id=p.link_table WHERE p.id=?1");
  q.bind(1, id);
  if (!q.step()) return std::nullopt;
  StoredProgram stored;
  stored.dump = std::string(q.blob(0));
  if (!q.isNull(1)) stored.linkTable = std::string(q.blob(1));
  if (!q.isNull(2)) stored.modified = static_cast<std::time_t>(q.integer(2));
  return stored;
}

}  // namespace tev
