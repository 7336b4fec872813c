/*
 * Keeps the usage history in an SQLite file: bytes per program and local hour, and per local day
 * for older figures. Open creates or upgrades the file, moves a damaged file aside once, and sets
 * state_ and message_, which each later failure updates through Fail. Write adds buckets as
 * increments in one transaction and, once per local day, folds old hours into days and drops what
 * is older than keepDays. Totals and Summary read both tables together. Write, Totals and Summary
 * reopen the file whenever database_ is null and the state is not Closed.
 */
#include "usage/usage_store.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>
#include <tuple>

#include "platform/local_time.h"
#include "platform/user_folders.h"
#include "support/file_names.h"
#include "texts/usage.h"
#include "usage/sqlite_database.h"

namespace konnexa {
namespace {

// The schema this program writes. Each step takes a file from the version before it to its own;
// a file of a later version is left alone.
constexpr int kSchemaVersion = 1;

// Indexed by the version a file has: step 0 takes an empty file (user_version 0) to version 1, so
// a new version raises kSchemaVersion and appends one step.
constexpr const char* kSchemaSteps[kSchemaVersion] = {
    // 1: programs by path; bytes per program and local hour, and per local day for older ones.
    // Both tables are ordered by time first: writes, reports and the clean-up all pick a span
    // of time.
    "CREATE TABLE programs (id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE);"
    "CREATE TABLE hours (start INTEGER NOT NULL, program INTEGER NOT NULL REFERENCES programs,"
    " sent INTEGER NOT NULL, received INTEGER NOT NULL, PRIMARY KEY (start, program))"
    " WITHOUT ROWID;"
    "CREATE TABLE days (start INTEGER NOT NULL, program INTEGER NOT NULL REFERENCES programs,"
    " sent INTEGER NOT NULL, received INTEGER NOT NULL, PRIMARY KEY (start, program))"
    " WITHOUT ROWID;",
};

// Increments, never replacements: what another program added meanwhile stays.
constexpr std::string_view kAddHour =
    "INSERT INTO hours (start, program, sent, received) VALUES (?1, ?2, ?3, ?4)"
    " ON CONFLICT (start, program) DO UPDATE"
    " SET sent = sent + excluded.sent, received = received + excluded.received";
// kAddDay adds to days the same way kAddHour adds to hours.
constexpr std::string_view kAddDay =
    "INSERT INTO days (start, program, sent, received) VALUES (?1, ?2, ?3, ?4)"
    " ON CONFLICT (start, program) DO UPDATE"
    " SET sent = sent + excluded.sent, received = received + excluded.received";

// A file whose schema is newer than this program's.
struct NewerSchema {
    std::int64_t version;
};

std::filesystem::path NativePath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// SQLite integers are signed 64-bit, so larger counts are clamped to the largest one.
std::int64_t StoredBytes(std::uint64_t bytes) {
    constexpr auto kMost = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(std::min(bytes, kMost));
}

// A negative stored value reads as zero.
std::uint64_t ReadBytes(std::int64_t stored) {
    return stored < 0 ? 0 : static_cast<std::uint64_t>(stored);
}

bool IsDamage(int primaryCode) {
    return primaryCode == SQLITE_CORRUPT || primaryCode == SQLITE_NOTADB;
}

// The local date as YYYY-MM-DD, used in the name of a file moved aside.
std::string LocalDateText(std::time_t moment) {
    const std::tm local = LocalTime(moment);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return text;
}

}  // namespace

// Empty when the user data folder is unknown; else verbrauch.sqlite in a konnexa folder inside it.
std::string DefaultUsageDatabasePath() {
    const std::string folder = UserDataFolder();
    if (folder.empty()) {
        return {};
    }
    return IncludeBackslash(IncludeBackslash(folder) + "konnexa") + "verbrauch.sqlite";
}

UsageStore::UsageStore(UsageStoreOptions options) : options_(std::move(options)) {
    Open();
}

UsageStore::~UsageStore() = default;

bool UsageStore::Open() {
    database_.reset();
    missing_ = false;
    std::error_code error;
    const std::filesystem::path path = NativePath(options_.path);
    // Only a writer creates the folder; a reader of a missing file is Open with missing_ set, so
    // reads give an empty history.
    if (options_.readOnly) {
        if (!std::filesystem::exists(path, error)) {
            // Nothing recorded yet: an empty history, and no file made by reading.
            missing_ = true;
            state_ = UsageStoreState::Open;
            return true;
        }
    } else if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), error);
        if (error) {
            state_ = UsageStoreState::Closed;
            message_ = texts::UsageFolderNotCreated(Utf8Path(path.parent_path()), error.message());
            return false;
        }
    }
    try {
        try {
            // A damaged file, in writing mode only, is moved aside and a fresh one opened once; a
            // second failure goes to the outer handlers.
            OpenDatabase();
        } catch (const SqliteError& damage) {
            if (options_.readOnly || !IsDamage(damage.PrimaryCode())) {
                throw;
            }
            database_.reset();
            if (!MoveDamagedAside()) {
                return false;
            }
            OpenDatabase();
        }
    } catch (const NewerSchema& newer) {
        database_.reset();
        state_ = UsageStoreState::Closed;
        message_ = texts::UsageDatabaseNewer(options_.path, std::to_string(newer.version),
                                             std::to_string(kSchemaVersion));
        return false;
    } catch (const SqliteError& failure) {
        database_.reset();
        // Busy, full and other failures go through Fail, which leaves database_ null so a later
        // Write or read opens again.
        return Fail(failure.what(), failure.PrimaryCode(), !options_.readOnly);
    }
    state_ = UsageStoreState::Open;
    return true;
}

void UsageStore::OpenDatabase() {
    database_ = std::make_unique<SqliteDatabase>(options_.path, options_.readOnly, true);
    // sqlite3_busy_timeout takes milliseconds: how long a statement waits for another program's
    // lock before failing as busy.
    sqlite3_busy_timeout(database_->Handle(), static_cast<int>(options_.busyTimeout.count()));
    // The first read of the file: a file that is no database fails here.
    const std::int64_t version = database_->QueryNumber("PRAGMA user_version");
    if (version > kSchemaVersion) {
        throw NewerSchema{version};
    }
    if (options_.readOnly) {
        // A file with no schema yet holds no history and is read as missing.
        missing_ = version == 0;
        return;
    }
    {
        // quick_check(1) reports "ok" or its first problem; a problem is thrown as SQLITE_CORRUPT
        // so that Open moves the file aside.
        SqliteStatement check(*database_, "PRAGMA quick_check(1)");
        if (check.Step() && check.Text(0) != "ok") {
            throw SqliteError(SQLITE_CORRUPT, check.Text(0));
        }
    }
    // Readers never wait for the writer with a write-ahead log, and a commit need not reach
    // the disk at once: a killed program loses nothing committed, a power cut at most the last
    // write. A file system without shared memory keeps the rollback journal, which works too.
    try {
        database_->Execute("PRAGMA journal_mode = WAL");
    } catch (const SqliteError& error) {
        // Other failures to switch the journal mode are ignored and the file keeps its journal.
        if (IsDamage(error.PrimaryCode())) {
            throw;
        }
    }
    database_->Execute("PRAGMA synchronous = NORMAL");
    Migrate();
}

void UsageStore::Migrate() {
    // The quick check outside a transaction keeps an up-to-date file from taking the write lock at
    // each open.
    if (database_->QueryNumber("PRAGMA user_version") == kSchemaVersion) {
        return;
    }
    SqliteTransaction transaction(*database_);
    // Read again under the write lock: another program may have brought the file up meanwhile.
    const std::int64_t version = database_->QueryNumber("PRAGMA user_version");
    if (version > kSchemaVersion) {
        throw NewerSchema{version};
    }
    // Runs each missing step in turn: a file at version 0 gets step 0 only, while kSchemaVersion
    // is 1.
    for (std::int64_t step = version; step < kSchemaVersion; ++step) {
        database_->Execute(kSchemaSteps[step]);
    }
    database_->Execute(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
    transaction.Commit();
}

bool UsageStore::MoveDamagedAside() {
    const std::filesystem::path path = NativePath(options_.path);
    // For example verbrauch.sqlite.defekt-2024-03-05, then -2, -3 and so on while such a file
    // exists.
    const std::string stem = options_.path + ".defekt-" + LocalDateText(std::time(nullptr));
    std::string aside = stem;
    std::error_code error;
    for (int number = 2; std::filesystem::exists(NativePath(aside), error); ++number) {
        aside = stem + "-" + std::to_string(number);
    }
    std::filesystem::rename(path, NativePath(aside), error);
    if (error) {
        state_ = UsageStoreState::Closed;
        message_ = texts::UsageDatabaseNotMovedAside(options_.path, error.message());
        return false;
    }
    // The log and journal belong to the damaged file's contents and go with it.
    for (const char* suffix : {"-wal", "-journal"}) {
        const std::filesystem::path companion = NativePath(options_.path + suffix);
        if (std::filesystem::exists(companion, error)) {
            std::filesystem::rename(companion, NativePath(aside + suffix), error);
        }
    }
    message_ = texts::UsageDatabaseMovedAside(options_.path, aside);
    return true;
}

// Sorts a failure into a passing one (Unavailable: busy, locked, full, other) or damage (Closed);
// always returns false so callers can return it directly.
bool UsageStore::Fail(const std::string& what, int primaryCode, bool writing) {
    if (primaryCode == SQLITE_BUSY || primaryCode == SQLITE_LOCKED) {
        state_ = UsageStoreState::Unavailable;
        message_ = texts::UsageDatabaseLocked(options_.path);
    } else if (IsDamage(primaryCode)) {
        // Moved aside when it is next opened for writing, never while it is in use.
        state_ = UsageStoreState::Closed;
        // Damage drops the connection at once, so no further statement runs on the file.
        database_.reset();
        message_ = texts::UsageDatabaseDamaged(options_.path, what);
    } else if (primaryCode == SQLITE_FULL) {
        state_ = UsageStoreState::Unavailable;
        message_ = texts::UsageDatabaseDiskFull(options_.path);
    } else {
        state_ = UsageStoreState::Unavailable;
        message_ = writing ? texts::UsageDatabaseUnwritable(options_.path, what)
                           : texts::UsageDatabaseUnreadable(options_.path, what);
    }
    return false;
}

// Looks in the committed cache, then among ids made in the running transaction, then inserts the
// path if it is new and reads its id; 0 when no row is found.
std::int64_t UsageStore::ProgramId(const std::string& program,
                                   std::map<std::string, std::int64_t>& added) {
    if (const auto known = programIds_.find(program); known != programIds_.end()) {
        return known->second;
    }
    if (const auto known = added.find(program); known != added.end()) {
        return known->second;
    }
    SqliteStatement insert(*database_,
                           "INSERT INTO programs (path) VALUES (?1) ON CONFLICT (path) DO NOTHING");
    insert.Bind(1, program).Run();
    SqliteStatement select(*database_, "SELECT id FROM programs WHERE path = ?1");
    select.Bind(1, program);
    const std::int64_t id = select.Step() ? select.Number(0) : 0;
    added.emplace(program, id);
    return id;
}

bool UsageStore::Write(std::span<const UsageBucket> buckets, UsageMoment now) {
    // A read-only or closed store takes nothing; the recorder then drops its pending figures when
    // the state is Closed.
    if (state_ == UsageStoreState::Closed || options_.readOnly) {
        return false;
    }
    if (database_ == nullptr && !Open()) {
        return false;
    }
    try {
        // An id is cached only once the transaction that made it is committed: a rolled-back
        // one may be given to another program later.
        std::map<std::string, std::int64_t> added;
        // All buckets and the daily maintenance commit together or not at all, so a failed write
        // leaves the file as it was and the recorder keeps its pending figures.
        SqliteTransaction transaction(*database_);
        SqliteStatement add(*database_, kAddHour);
        for (const UsageBucket& bucket : buckets) {
            add.Bind(1, bucket.hourStart)
                .Bind(2, ProgramId(bucket.program, added))
                .Bind(3, StoredBytes(bucket.bytesSent))
                .Bind(4, StoredBytes(bucket.bytesReceived))
                .Run();
        }
        const UsageMoment today = LocalDayStart(now);
        // Maintenance runs on the first write of each local day; maintainedDay_ is set only after
        // the commit, so a failed commit repeats it next time.
        const bool maintain = maintainedDay_ != today;
        if (maintain) {
            Maintain(now);
        }
        transaction.Commit();
        // Ids made in this transaction join the cache only now, after the commit.
        programIds_.merge(added);
        if (maintain) {
            maintainedDay_ = today;
        }
    } catch (const SqliteError& failure) {
        return Fail(failure.what(), failure.PrimaryCode(), true);
    }
    // A good write clears an earlier failure's message and state.
    state_ = UsageStoreState::Open;
    message_.clear();
    return true;
}

void UsageStore::Maintain(UsageMoment now) {
    // Hours before the local midnight kUsageHourlyDays days ago become days.
    const UsageMoment hourlyFrom = LocalDayStartBefore(now, kUsageHourlyDays);
    {
        SqliteStatement old(*database_,
                            "SELECT start, program, sent, received FROM hours WHERE start < ?1");
        SqliteStatement add(*database_, kAddDay);
        old.Bind(1, hourlyFrom);
        while (old.Step()) {
            // Each old hour adds to the row of its local day, keyed by that day's midnight.
            add.Bind(1, LocalDayStart(old.Number(0)))
                .Bind(2, old.Number(1))
                .Bind(3, old.Number(2))
                .Bind(4, old.Number(3))
                .Run();
        }
        // The reading statement is finished before the same rows are deleted.
        old.Reset();
        SqliteStatement drop(*database_, "DELETE FROM hours WHERE start < ?1");
        drop.Bind(1, hourlyFrom).Run();
    }
    // Rows of both tables older than keepDays days are dropped.
    const UsageMoment keptFrom = LocalDayStartBefore(now, options_.keepDays);
    for (const char* sql :
         {"DELETE FROM days WHERE start < ?1", "DELETE FROM hours WHERE start < ?1"}) {
        SqliteStatement drop(*database_, sql);
        drop.Bind(1, keptFrom).Run();
    }
}

// Sums rows with since <= start < until per program, either per local hour, day or month of their
// start or, without grouping, all under since.
std::optional<std::vector<UsageTotal>> UsageStore::Totals(UsageMoment since, UsageMoment until,
                                                          std::optional<UsageGrouping> grouping) {
    if (state_ == UsageStoreState::Closed) {
        return std::nullopt;
    }
    // A missing file skips opening and gives an empty list.
    if (!missing_ && database_ == nullptr && !Open()) {
        return std::nullopt;
    }
    std::map<std::pair<UsageMoment, std::string>, UsageAmount> sums;
    if (!missing_) {
        try {
            SqliteStatement rows(*database_,
                                 "SELECT t.start, p.path, t.sent, t.received FROM"
                                 " (SELECT start, program, sent, received FROM hours WHERE start "
                                 ">= ?1 AND start < ?2"
                                 "  UNION ALL"
                                 "  SELECT start, program, sent, received FROM days WHERE start >= "
                                 "?1 AND start < ?2)"
                                 " AS t JOIN programs AS p ON p.id = t.program");
            rows.Bind(1, since).Bind(2, until);
            while (rows.Step()) {
                // Day rows start at local midnight, so grouping by hour puts each day row under
                // its midnight hour.
                const UsageMoment start =
                    grouping ? LocalPeriodStart(rows.Number(0), *grouping) : since;
                UsageAmount& sum = sums[{start, rows.Text(1)}];
                sum.bytesSent += ReadBytes(rows.Number(2));
                sum.bytesReceived += ReadBytes(rows.Number(3));
            }
        } catch (const SqliteError& failure) {
            Fail(failure.what(), failure.PrimaryCode(), false);
            return std::nullopt;
        }
    }
    std::vector<UsageTotal> totals;
    totals.reserve(sums.size());
    for (auto& [key, amount] : sums) {
        totals.push_back({key.first, key.second, amount});
    }
    // By start ascending, then by total bytes descending within a start; rows that tie keep the
    // order of their paths.
    std::stable_sort(totals.begin(), totals.end(), [](const UsageTotal& a, const UsageTotal& b) {
        const std::uint64_t aBytes = a.amount.bytesSent + a.amount.bytesReceived;
        const std::uint64_t bBytes = b.amount.bytesSent + b.amount.bytesReceived;
        return std::tie(a.start, bBytes) < std::tie(b.start, aBytes);
    });
    return totals;
}

// Each program's bytes of today, this week and this month, largest month first.
std::optional<std::vector<ProgramPeriodUsage>> UsageStore::Summary(UsageMoment now) {
    if (state_ == UsageStoreState::Closed) {
        return std::nullopt;
    }
    if (!missing_ && database_ == nullptr && !Open()) {
        return std::nullopt;
    }
    std::vector<ProgramPeriodUsage> programs;
    if (missing_) {
        return programs;
    }
    const UsageMoment today = LocalDayStart(now);
    const UsageMoment week = LocalWeekStart(now);
    const UsageMoment month = LocalMonthStart(now);
    try {
        SqliteStatement rows(
            *database_,
            "SELECT p.path,"
            " SUM(CASE WHEN t.start >= ?1 THEN t.sent ELSE 0 END),"
            " SUM(CASE WHEN t.start >= ?1 THEN t.received ELSE 0 END),"
            " SUM(CASE WHEN t.start >= ?2 THEN t.sent ELSE 0 END),"
            " SUM(CASE WHEN t.start >= ?2 THEN t.received ELSE 0 END),"
            " SUM(CASE WHEN t.start >= ?3 THEN t.sent ELSE 0 END),"
            " SUM(CASE WHEN t.start >= ?3 THEN t.received ELSE 0 END) FROM"
            " (SELECT start, program, sent, received FROM hours WHERE start >= ?4"
            "  UNION ALL SELECT start, program, sent, received FROM days WHERE start >= ?4) AS t"
            " JOIN programs AS p ON p.id = t.program GROUP BY t.program");
        // A week can begin before the month (a month that starts on a Wednesday) or after it, so
        // rows are read from the earlier of the two starts.
        rows.Bind(1, today).Bind(2, week).Bind(3, month).Bind(4, std::min(week, month));
        while (rows.Step()) {
            programs.push_back({rows.Text(0),
                                {ReadBytes(rows.Number(1)), ReadBytes(rows.Number(2))},
                                {ReadBytes(rows.Number(3)), ReadBytes(rows.Number(4))},
                                {ReadBytes(rows.Number(5)), ReadBytes(rows.Number(6))}});
        }
    } catch (const SqliteError& failure) {
        // A failed read sets the state and message but does not close a damaged file's connection
        // here any differently from Totals.
        Fail(failure.what(), failure.PrimaryCode(), false);
        return std::nullopt;
    }
    // Stable, so programs with equal monthly totals keep the order the query gave them.
    std::stable_sort(programs.begin(), programs.end(),
                     [](const ProgramPeriodUsage& a, const ProgramPeriodUsage& b) {
                         return a.month.bytesSent + a.month.bytesReceived >
                                b.month.bytesSent + b.month.bytesReceived;
                     });
    return programs;
}

}  // namespace konnexa
