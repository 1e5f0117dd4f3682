// Thin owners of SQLite's connection and statement handles.  A failed call
// throws SqliteError with SQLite's own words; the library's entry points
// catch it and report it as a problem (no exit, nothing half-written: the
// open transaction is rolled back).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tev {

class SqliteError : public std::runtime_error {
 public:
  SqliteError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, std::string_view sql);
  ~SqliteStatement() { sqlite3_finalize(statement_); }
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Parameters count from 1, as SQLite counts them.
  SqliteStatement& bind(int index, int64_t value);
  SqliteStatement& bind(int index, std::string_view text);
  SqliteStatement& bindBlob(int index, const void* data, size_t size);
  SqliteStatement& bindNull(int index);
  // The next row: true while there is one.
  bool step();
  // Runs a statement that returns no rows, and readies it for the next run
  // (which binds every parameter again).
  void run();
  // Readies it for the next run with no parameter bound.
  void reset();

  int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
  bool isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
  std::string text(int column) const;
  std::string_view blob(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

class SqliteDatabase {
 public:
  // Opens `path` (flags as sqlite3_open_v2 takes them); throws when it
  // cannot.
  SqliteDatabase(const std::string& path, int flags);
  ~SqliteDatabase() { sqlite3_close_v2(db_); }
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  sqlite3* handle() const { return db_; }
  // Runs SQL text of any number of statements without results.
  void execute(const char* sql);
  // The first column of the first row of a one-value query.
  int64_t queryInteger(const char* sql);
  int64_t lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

 private:
  sqlite3* db_ = nullptr;
};

// One transaction: committed by commit(), rolled back when left without it
// (an exception on the way, a run cut short).
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteDatabase& db) : db_(db) { db_.execute("BEGIN IMMEDIATE"); }
  ~SqliteTransaction() {
    if (!isDone_) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void commit() {
    db_.execute("COMMIT");
    isDone_ = true;
  }

 private:
  SqliteDatabase& db_;
  bool isDone_ = false;
};

}  // namespace tev
