/*
 * Wraps SQLite's C calls so that each failing result code shown here becomes a thrown SqliteError
 * carrying SQLite's message. A statement is prepared once, bound by 1-based index, stepped row by
 * row and reset for reuse. run() steps to the end and resets without clearing bindings, while
 * reset() also clears them. The connection is opened with extended result codes turned on, so the
 * codes thrown carry the finer detail.
 */
#include "sqlite_handle.h"

namespace tev {

namespace {

// Uses the connection's own message when there is a connection, because sqlite3_errmsg needs one;
// without one, only the generic text for the code is available.
[[noreturn]] void fail(sqlite3* db, int code) {
  throw SqliteError(code, db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

}  // namespace

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
  const int code = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr);
  if (code != SQLITE_OK) fail(db, code);
}

SqliteStatement& SqliteStatement::bind(int index, int64_t value) {
  if (const int code = sqlite3_bind_int64(statement_, index, value); code != SQLITE_OK) fail(db_, code);
  return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
  const int code = sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                       SQLITE_UTF8);
  if (code != SQLITE_OK) fail(db_, code);
  return *this;
}

SqliteStatement& SqliteStatement::bindBlob(int index, const void* data, size_t size) {
  // A blob of no bytes is still a blob, not NULL.
  static const char kNothing = 0;
  const int code = sqlite3_bind_blob64(statement_, index, size ? data : &kNothing, size, SQLITE_TRANSIENT);
  if (code != SQLITE_OK) fail(db_, code);
  return *this;
}

SqliteStatement& SqliteStatement::bindNull(int index) {
  if (const int code = sqlite3_bind_null(statement_, index); code != SQLITE_OK) fail(db_, code);
  return *this;
}

bool SqliteStatement::step() {
  const int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  // The statement is reset before throwing, so it can be used again once the error is caught.
  sqlite3_reset(statement_);
  fail(db_, code);
}

void SqliteStatement::run() {
  while (step()) {
  }
  // Every run binds all its parameters again: they need no clearing.
  sqlite3_reset(statement_);
}

void SqliteStatement::reset() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

std::string SqliteStatement::text(int column) const {
  const unsigned char* t = sqlite3_column_text(statement_, column);
  // A NULL column reads as the empty string, and the explicit byte count keeps any embedded zero
  // bytes.
  return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(statement_, column)))
           : std::string();
}

std::string_view SqliteStatement::blob(int column) const {
  const void* b = sqlite3_column_blob(statement_, column);
  const int size = sqlite3_column_bytes(statement_, column);
  return b ? std::string_view(static_cast<const char*>(b), static_cast<size_t>(size)) : std::string_view();
}

SqliteDatabase::SqliteDatabase(const std::string& path, int flags) {
  const int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (code != SQLITE_OK) {
    // The reason is read before closing, because sqlite3_open_v2 can return a handle even when it
    // fails, and that handle's message is gone once it is closed.
    const std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw SqliteError(code, why);
  }
  sqlite3_extended_result_codes(db_, 1);
}

void SqliteDatabase::execute(const char* sql) {
  char* message = nullptr;
  const int code = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  if (code != SQLITE_OK) {
    const std::string why = message ? message : sqlite3_errstr(code);
    sqlite3_free(message);
    throw SqliteError(code, why);
  }
}

int64_t SqliteDatabase::queryInteger(const char* sql) {
  SqliteStatement statement(db_, sql);
  // A query that returns no row gives 0.
  return statement.step() ? statement.integer(0) : 0;
}

}  // namespace tev
