#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace konnexa {

// A failed SQLite call: its result code (the extended one where SQLite gives it) and SQLite's
// text for it. It never leaves the usage store, which turns it into a message of its own.
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string& text) : std::runtime_error(text), code_(code) {}
    int Code() const { return code_; }
    // The primary result code, without the extended bits.
    int PrimaryCode() const { return code_ & 0xff; }

private:
    int code_;
};

// One connection to a database file, closed when it goes.
class SqliteDatabase {
public:
    // Opens path (UTF-8); throws SqliteError when it cannot be opened. With create unset a
    // missing file is an error rather than an empty new database.
    SqliteDatabase(const std::string& path, bool readOnly, bool create);

    sqlite3* Handle() const { return handle_.get(); }

    // Runs statements that take no parameters and return no rows.
    void Execute(const char* sql);

    // The first column of the first row of a statement without parameters.
    std::int64_t QueryNumber(const char* sql);

    // Throws SqliteError with this connection's text when result is not SQLITE_OK.
    void Check(int result) const;

private:
    struct Close {
        void operator()(sqlite3* handle) const { sqlite3_close_v2(handle); }
    };
    std::unique_ptr<sqlite3, Close> handle_;
};

// A prepared statement: parameters are bound by their number (from 1), never written into the
// SQL; rows are stepped through; Reset makes it ready for the next parameters.
class SqliteStatement {
public:
    SqliteStatement(SqliteDatabase& database, std::string_view sql);

    SqliteStatement& Bind(int index, std::int64_t value);
    SqliteStatement& Bind(int index, std::string_view text);

    // Steps once: true while it gives a row, false when done.
    bool Step();
    // Steps until done and resets; for statements that return no rows.
    void Run();
    void Reset();

    std::int64_t Number(int column) const;
    std::string Text(int column) const;

private:
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
    };
    SqliteDatabase& database_;
    std::unique_ptr<sqlite3_stmt, Finalize> statement_;
};

// A write transaction begun at once (BEGIN IMMEDIATE: the write lock is taken, or waited for,
// before anything is read, so that two writers never deadlock). Rolled back unless committed.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase& database);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void Commit();

private:
    SqliteDatabase& database_;
    bool open_ = true;
};

}  // namespace konnexa
