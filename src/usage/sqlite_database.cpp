/*
 * Wraps SQLite's C API: SqliteDatabase opens one connection and turns failed result codes into
 * SqliteError through Check, which SqliteStatement also uses for its prepares and binds.
 * SqliteStatement prepares on a database, binds, steps and reads columns. SqliteTransaction begins
 * an immediate transaction and rolls it back in its destructor unless Commit succeeded. Statements
 * and transactions hold a reference to their database, so they must go before it.
 */
#include "usage/sqlite_database.h"

namespace konnexa {

SqliteDatabase::SqliteDatabase(const std::string& path, bool readOnly, bool create) {
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    // A read-only open never creates the file, even with create set.
    if (create && !readOnly) {
        flags |= SQLITE_OPEN_CREATE;
    }
    // Each connection is used by one thread at a time.
    flags |= SQLITE_OPEN_NOMUTEX;
    sqlite3* handle = nullptr;
    const int result = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    // The handle is owned before the result is checked: a failed open can still yield a handle,
    // and handle_ closes it as the throw unwinds the constructor.
    handle_.reset(handle);
    if (result != SQLITE_OK) {
        const std::string text =
            handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(result);
        throw SqliteError(handle != nullptr ? sqlite3_extended_errcode(handle) : result, text);
    }
    sqlite3_extended_result_codes(handle, 1);
}

void SqliteDatabase::Check(int result) const {
    if (result != SQLITE_OK) {
        throw SqliteError(sqlite3_extended_errcode(handle_.get()), sqlite3_errmsg(handle_.get()));
    }
}

void SqliteDatabase::Execute(const char* sql) {
    Check(sqlite3_exec(handle_.get(), sql, nullptr, nullptr, nullptr));
}

std::int64_t SqliteDatabase::QueryNumber(const char* sql) {
    SqliteStatement statement(*this, sql);
    // A statement that gives no row yields 0.
    return statement.Step() ? statement.Number(0) : 0;
}

SqliteStatement::SqliteStatement(SqliteDatabase& database, std::string_view sql)
    : database_(database) {
    sqlite3_stmt* statement = nullptr;
    const int result = sqlite3_prepare_v2(database.Handle(), sql.data(),
                                          static_cast<int>(sql.size()), &statement, nullptr);
    // Owned before Check, so a throw still finalizes whatever was prepared.
    statement_.reset(statement);
    database.Check(result);
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
    database_.Check(sqlite3_bind_int64(statement_.get(), index, value));
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go once Bind
    // returns.
    database_.Check(sqlite3_bind_text64(statement_.get(), index, text.data(), text.size(),
                                        SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

bool SqliteStatement::Step() {
    const int result = sqlite3_step(statement_.get());
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result == SQLITE_DONE) {
        return false;
    }
    // The statement's error is the connection's; reset it so it can run again later.
    const SqliteError error(sqlite3_extended_errcode(database_.Handle()),
                            sqlite3_errmsg(database_.Handle()));
    // The error is taken before the reset, which may replace the connection's error text.
    sqlite3_reset(statement_.get());
    throw error;
}

void SqliteStatement::Run() {
    while (Step()) {
    }
    // The reset also clears the bindings, so no parameter carries over to the next use.
    Reset();
}

void SqliteStatement::Reset() {
    sqlite3_reset(statement_.get());
    sqlite3_clear_bindings(statement_.get());
}

std::int64_t SqliteStatement::Number(int column) const {
    return sqlite3_column_int64(statement_.get(), column);
}

std::string SqliteStatement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), column));
    const int size = sqlite3_column_bytes(statement_.get(), column);
    // A NULL column gives an empty string; the byte count keeps embedded zero bytes.
    return text != nullptr ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& database) : database_(database) {
    // If BEGIN throws, no object exists and no rollback is tried.
    database_.Execute("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction() {
    if (open_) {
        // Nothing to do about a failed rollback: SQLite has rolled back on its own then.
        sqlite3_exec(database_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void SqliteTransaction::Commit() {
    database_.Execute("COMMIT");
    // Cleared only after COMMIT succeeds; a failed commit leaves the rollback to the destructor.
    open_ = false;
}

}  // namespace konnexa
