#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "usage/usage_periods.h"
#include "usage/usage_totals.h"

namespace konnexa {

class SqliteDatabase;

inline constexpr int kDefaultUsageKeepDays = 400;
// Hours older than this many days are kept as whole days.
inline constexpr int kUsageHourlyDays = 60;

// The database file in the user's data folder ("konnexa/verbrauch.sqlite" there); empty when
// the system names no such folder.
std::string DefaultUsageDatabasePath();

struct UsageStoreOptions {
    std::string path;  // UTF-8; its folder is made when the store is opened for writing
    int keepDays = kDefaultUsageKeepDays;
    // How long a write waits for another program that holds the database, the window and a
    // recording konnexa-log of the same user sharing one file.
    std::chrono::milliseconds busyTimeout{2000};
    // Only read: a missing file is an empty history, a damaged one is left where it is.
    bool readOnly = false;
};

// The bytes one program moved within one local hour.
struct UsageBucket {
    std::string program;
    UsageMoment hourStart = 0;  // LocalHourStart of the moment
    std::uint64_t bytesSent = 0;
    std::uint64_t bytesReceived = 0;
};

enum class UsageStoreState {
    Open,         // reads and writes
    Unavailable,  // the last call failed for a passing reason (locked, disk full): try again
    Closed,       // cannot be used in this run (newer schema, damaged, no folder)
};

// The per-program usage kept in an SQLite file: one row per program and local hour, hours
// older than kUsageHourlyDays summed into local days, rows older than keepDays deleted. Every
// write is one transaction whose figures are added to what the file holds, so that several
// programs may write one file and none loses another's bytes. No call throws; a failure sets
// the state and a German message, and the user's file is never deleted or overwritten: a
// damaged one is moved aside (write mode) and a new one started.
class UsageStore {
public:
    explicit UsageStore(UsageStoreOptions options);
    ~UsageStore();
    UsageStore(const UsageStore&) = delete;
    UsageStore& operator=(const UsageStore&) = delete;

    UsageStoreState State() const { return state_; }
    // What went wrong last (or what was done about a damaged file); empty when nothing.
    const std::string& Message() const { return message_; }
    const std::string& Path() const { return options_.path; }

    // Adds the buckets to the file in one transaction; also sums old hours into days and deletes
    // what is past keeping, once per local day of now. False when nothing was written.
    bool Write(std::span<const UsageBucket> buckets, UsageMoment now);

    // Each program's bytes in [since, until), summed per local period of grouping, or over the
    // whole span without one (then every total starts at since). Days kept only as days count
    // where their midnight falls. Ordered by period, then by bytes (most first), then program.
    std::optional<std::vector<UsageTotal>> Totals(UsageMoment since, UsageMoment until,
                                                  std::optional<UsageGrouping> grouping);

    // Each program's bytes today, this week and this month, as the local calendar has them at
    // now; ordered by this month's bytes, most first.
    std::optional<std::vector<ProgramPeriodUsage>> Summary(UsageMoment now);

private:
    bool Open();
    void OpenDatabase();
    bool MoveDamagedAside();
    void Migrate();
    void Maintain(UsageMoment now);
    std::int64_t ProgramId(const std::string& program, std::map<std::string, std::int64_t>& added);
    bool Fail(const std::string& what, int primaryCode, bool writing);

    UsageStoreOptions options_;
    std::unique_ptr<SqliteDatabase> database_;
    UsageStoreState state_ = UsageStoreState::Unavailable;
    std::string message_;
    // Program ids once a transaction that made or read them is committed.
    std::map<std::string, std::int64_t> programIds_;
    std::optional<UsageMoment> maintainedDay_;
    bool missing_ = false;  // read-only, and no file yet
};

}  // namespace konnexa
