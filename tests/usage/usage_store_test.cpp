// The usage store against real SQLite files in a folder of the test's own.

#include "usage/usage_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "fakes/temporary_folder.h"
#include "usage/sqlite_database.h"
#include "usage/usage_delta.h"

namespace konnexa {
namespace {

using namespace std::chrono_literals;
using testing::TemporaryFolder;

// A moment in the middle of a day, far from any change of summer time.
constexpr UsageMoment kNow = 1797422400;  // 2026-12-16 12:00 UTC

// Reads a whole file as raw bytes, to show that a file was left exactly as it was.
std::string ReadBytesOf(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Options for a writable store. The 200 ms busy timeout bounds how long a write waits on a locked
// file before giving up.
UsageStoreOptions Options(const std::string& path) {
    UsageStoreOptions options;
    options.path = path;
    options.busyTimeout = 200ms;
    return options;
}

UsageStoreOptions ReadOnly(const std::string& path) {
    UsageStoreOptions options = Options(path);
    options.readOnly = true;
    return options;
}

// Adds up one program's two counts across all rows of any period, for checks where the rows may be
// split over hours.
UsageAmount Sum(const std::vector<UsageTotal>& totals, const std::string& program) {
    UsageAmount sum;
    for (const UsageTotal& total : totals) {
        if (total.program == program) {
            sum.bytesSent += total.amount.bytesSent;
            sum.bytesReceived += total.amount.bytesReceived;
        }
    }
    return sum;
}

// Every program's bytes the file holds, whenever they were counted.
std::vector<UsageTotal> Everything(const std::string& path) {
    // With no grouping, Totals returns one row per program for the whole span from 0 to twice
    // kNow, which takes in every moment these tests write. A failed read marks the test as failed
    // and yields an empty list, so later checks fail rather than crash.
    UsageStore store(ReadOnly(path));
    auto totals = store.Totals(0, kNow * 2, std::nullopt);
    EXPECT_TRUE(totals) << store.Message();
    return totals.value_or(std::vector<UsageTotal>{});
}

class UsageStoreTest : public ::testing::Test {
protected:
    TemporaryFolder folder_;
    // The subfolder does not exist yet, so opening a writable store must create it.
    std::string path_ = folder_.File("daten/verbrauch.sqlite");
};

TEST_F(UsageStoreTest, KeepsBytesPerProgramAndHourAndSumsThemPerPeriod) {
    // Hour rows are keyed by the start of the local hour.
    const UsageMoment hour = LocalHourStart(kNow);
    {
        UsageStore store(Options(path_));
        ASSERT_EQ(store.State(), UsageStoreState::Open) << store.Message();
        const UsageBucket buckets[] = {
            {"/usr/bin/browser", hour, 1000, 50000},
            {"/usr/bin/browser", hour - 3600, 10, 20},
            {"/usr/bin/mail", hour, 5, 7},
            {std::string(kUsageProgramSystem), hour, 1, 2},
        };
        ASSERT_TRUE(store.Write(buckets, kNow)) << store.Message();
    }
    // A later run adds to the hour, never replaces it.
    {
        UsageStore store(Options(path_));
        const UsageBucket more[] = {{"/usr/bin/browser", hour, 1, 1}};
        ASSERT_TRUE(store.Write(more, kNow)) << store.Message();
    }

    UsageStore store(ReadOnly(path_));
    const auto byHour = store.Totals(hour - 3600, hour + 3600, UsageGrouping::Hour);
    ASSERT_TRUE(byHour) << store.Message();
    // Rows come in order of their start. The browser's current hour holds both runs: 1000 + 1 and
    // 50000 + 1.
    const std::vector<UsageTotal> expected = {
        {hour - 3600, "/usr/bin/browser", {10, 20}},
        {hour, "/usr/bin/browser", {1001, 50001}},
        {hour, "/usr/bin/mail", {5, 7}},
        {hour, std::string(kUsageProgramSystem), {1, 2}},
    };
    EXPECT_EQ(*byHour, expected);

    // Without a grouping the whole span is one period. The browser sums to 10 + 1001 and 20 +
    // 50001, and its row is dated at the start of the span.
    const auto whole = store.Totals(hour - 3600, hour + 3600, std::nullopt);
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->size(), 3u);
    EXPECT_EQ((*whole)[0], (UsageTotal{hour - 3600, "/usr/bin/browser", {1011, 50021}}));

    // The span asked for is half open: the hour at its end is not in it.
    const auto earlier = store.Totals(hour - 3600, hour, UsageGrouping::Day);
    ASSERT_TRUE(earlier);
    ASSERT_EQ(earlier->size(), 1u);
    // Grouped by day, the row is dated at the local start of that day rather than at the hour.
    EXPECT_EQ((*earlier)[0].start, LocalDayStart(hour - 3600));
    EXPECT_EQ((*earlier)[0].amount, (UsageAmount{10, 20}));
}

// The names hold SQL text, quotes, backslashes and non-ASCII letters. Each must come back as its
// own program with exactly its own bytes.
TEST_F(UsageStoreTest, ProgramNamesAreDataWhateverTheyHold) {
    const std::vector<std::string> names = {
        "/opt/x'); DROP TABLE hours; --",
        "C:\\Programme\\Grüße \"quoted\"\\app.exe",
        std::string(kUsageProgramUnassigned),
    };
    UsageStore store(Options(path_));
    std::vector<UsageBucket> buckets;
    for (const std::string& name : names) {
        buckets.push_back({name, LocalHourStart(kNow), 3, 4});
    }
    ASSERT_TRUE(store.Write(buckets, kNow)) << store.Message();
    const auto totals = Everything(path_);
    // One row per name shows that no name was merged, dropped or split.
    ASSERT_EQ(totals.size(), names.size());
    for (const std::string& name : names) {
        EXPECT_EQ(Sum(totals, name), (UsageAmount{3, 4})) << name;
    }
}

TEST_F(UsageStoreTest, SummaryHasTodayThisWeekAndThisMonthPerProgram) {
    const UsageMoment today = LocalDayStart(kNow);
    const UsageMoment week = LocalWeekStart(kNow);
    const UsageMoment month = LocalMonthStart(kNow);
    UsageStore store(Options(path_));
    // One bucket each for this hour, yesterday, last week and last month, plus /bin/b at the very
    // start of this week.
    const UsageBucket buckets[] = {
        {"/bin/a", LocalHourStart(kNow), 1, 10},
        {"/bin/a", today - 3600, 100, 1000},  // yesterday
        {"/bin/a", week - 3600, 10000, 0},    // last week, still this month
        {"/bin/a", month - 3600, 500000, 0},  // last month
        {"/bin/b", week, 7, 7},
    };
    // The expectations rely on yesterday lying in this week and on last week's last hour lying in
    // this month. These checks stop the test if the fixed moment did not meet that.
    ASSERT_GT(today - 3600, week) << "the fixed moment is a Wednesday";
    ASSERT_GT(week - 3600, month);
    ASSERT_TRUE(store.Write(buckets, kNow)) << store.Message();

    const auto summary = store.Summary(kNow);
    ASSERT_TRUE(summary) << store.Message();
    // Each row holds today, this week and this month. /bin/a has {1, 10} today; the week adds
    // yesterday for {101, 1010}; the month adds last week for {10101, 1010}; last month counts
    // nowhere. /bin/b has nothing today, and {7, 7} for both the week and the month.
    const std::vector<ProgramPeriodUsage> expected = {
        {"/bin/a", {1, 10}, {101, 1010}, {10101, 1010}},
        {"/bin/b", {0, 0}, {7, 7}, {7, 7}},
    };
    EXPECT_EQ(*summary, expected);
}

TEST_F(UsageStoreTest, OldHoursBecomeDaysAndWhatIsPastKeepingGoes) {
    // oldDay lies beyond the days kept by the hour, recent lies just inside them, and ancient lies
    // beyond a keeping of 400 days.
    const UsageMoment oldDay = LocalDayStartBefore(kNow, kUsageHourlyDays + 10);
    const UsageMoment recent = LocalDayStartBefore(kNow, kUsageHourlyDays - 1);
    const UsageMoment ancient = LocalDayStartBefore(kNow, 500);
    {
        // Written as a run of long ago would have written them, before anything was old.
        UsageStore store(Options(path_));
        const UsageBucket buckets[] = {
            {"/bin/a", oldDay + 3 * 3600, 1, 2},  {"/bin/a", oldDay + 15 * 3600, 10, 20},
            {"/bin/b", oldDay + 23 * 3600, 5, 5}, {"/bin/a", recent + 3600, 7, 7},
            {"/bin/a", ancient, 99, 99},
        };
        // Passing ancient as the current moment means nothing counts as old yet, so all five rows
        // are stored by the hour.
        ASSERT_TRUE(store.Write(buckets, ancient)) << store.Message();
    }
    UsageStoreOptions options = Options(path_);
    options.keepDays = 400;
    UsageStore store(options);
    // A write with no buckets is enough to fold old hours into days and delete what is past
    // keeping.
    ASSERT_TRUE(store.Write({}, kNow)) << store.Message();

    const auto byHour = store.Totals(0, kNow * 2, UsageGrouping::Hour);
    ASSERT_TRUE(byHour) << store.Message();
    // The three hours of oldDay fold into one row at its day start: /bin/a has 1 + 10 and 2 + 20,
    // and /bin/b stands alone. The recent hour stays, and the 500-day-old row is gone.
    const std::vector<UsageTotal> expected = {
        {oldDay, "/bin/a", {11, 22}},
        {oldDay, "/bin/b", {5, 5}},
        {recent + 3600, "/bin/a", {7, 7}},
    };
    EXPECT_EQ(*byHour, expected);

    // A shorter keeping deletes days and hours alike.
    options.keepDays = 30;
    UsageStore shorter(options);
    ASSERT_TRUE(shorter.Write({}, kNow + 86400)) << shorter.Message();
    EXPECT_TRUE(Everything(path_).empty());
}

TEST_F(UsageStoreTest, TwoWritersOnOneFileLoseNoByte) {
    constexpr int kWrites = 200;
    const UsageMoment hour = LocalHourStart(kNow);
    std::atomic<int> failures{0};
    // Each thread opens its own store on the same file. The 10 s busy timeout lets a write wait
    // out the other thread's transaction instead of failing.
    const auto writer = [&](const std::string& own) {
        UsageStoreOptions options = Options(path_);
        options.busyTimeout = 10s;
        UsageStore store(options);
        for (int i = 0; i < kWrites; ++i) {
            const UsageBucket buckets[] = {{"/bin/shared", hour, 1, 2}, {own, hour, 1, 0}};
            if (!store.Write(buckets, kNow)) {
                ++failures;
            }
        }
    };
    std::thread first(writer, "/bin/first");
    std::thread second(writer, "/bin/second");
    first.join();
    second.join();
    ASSERT_EQ(failures, 0);
    const auto totals = Everything(path_);
    // Each of the 2 × 200 writes adds {1, 2} to the shared program, so a lost update would show up
    // as a smaller sum.
    EXPECT_EQ(Sum(totals, "/bin/shared"), (UsageAmount{2 * kWrites, 4 * kWrites}));
    EXPECT_EQ(Sum(totals, "/bin/first"), (UsageAmount{kWrites, 0}));
    EXPECT_EQ(Sum(totals, "/bin/second"), (UsageAmount{kWrites, 0}));
}

TEST_F(UsageStoreTest, ALockedFileIsReportedAndWrittenOnceItIsFree) {
    UsageStore store(Options(path_));
    ASSERT_EQ(store.State(), UsageStoreState::Open) << store.Message();
    const UsageBucket buckets[] = {{"/bin/a", LocalHourStart(kNow), 1, 1}};
    {
        // Another connection's exclusive transaction blocks the store for longer than its 200 ms
        // busy timeout.
        SqliteDatabase other(path_, false, false);
        other.Execute("BEGIN EXCLUSIVE");
        // The failed write leaves the store Unavailable, and later lines show this state can
        // recover.
        EXPECT_FALSE(store.Write(buckets, kNow));
        EXPECT_EQ(store.State(), UsageStoreState::Unavailable);
        EXPECT_EQ(store.Message(), "Die Verbrauchsdatenbank \"" + path_ +
                                       "\" ist von einem anderen Programm gesperrt.");
        other.Execute("ROLLBACK");
    }
    // Once the file is free, the next write succeeds, the state returns to Open and the message is
    // cleared.
    EXPECT_TRUE(store.Write(buckets, kNow)) << store.Message();
    EXPECT_EQ(store.State(), UsageStoreState::Open);
    EXPECT_EQ(store.Message(), "");
    // The total is {1, 1} rather than {2, 2}, because the store did not keep the failed write's
    // buckets.
    EXPECT_EQ(Sum(Everything(path_), "/bin/a"), (UsageAmount{1, 1}));
}

TEST_F(UsageStoreTest, ADamagedFileIsMovedAsideAndANewOneStarted) {
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
    // Ten thousand bytes of one letter do not make a SQLite database.
    const std::string garbage(10000, 'x');
    std::ofstream(path_, std::ios::binary) << garbage;

    // Reading alone reports it and leaves it where it is.
    {
        // A read-only store reports the damage, stays Closed and leaves the bytes as they were.
        UsageStore reader(ReadOnly(path_));
        EXPECT_EQ(reader.State(), UsageStoreState::Closed);
        EXPECT_NE(reader.Message().find("ist beschädigt"), std::string::npos) << reader.Message();
        EXPECT_FALSE(reader.Totals(0, kNow, std::nullopt));
        EXPECT_EQ(ReadBytesOf(path_), garbage);
    }

    std::vector<std::filesystem::path> aside;
    {
        // A writable store moves the damaged file aside, under a name that starts with the
        // database's name followed by ".defekt-", then starts a new file and says where the old
        // one now lies.
        UsageStore store(Options(path_));
        ASSERT_EQ(store.State(), UsageStoreState::Open) << store.Message();
        for (const auto& entry : std::filesystem::directory_iterator(folder_.Path() / "daten")) {
            if (entry.path().filename().string().starts_with("verbrauch.sqlite.defekt-")) {
                aside.push_back(entry.path());
            }
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadBytesOf(aside[0]), garbage);
        // The path in the message uses the generic form, with forward slashes.
        EXPECT_NE(store.Message().find("war beschädigt und liegt jetzt unter \"" +
                                       aside[0].generic_string() + "\""),
                  std::string::npos)
            << store.Message();

        const UsageBucket buckets[] = {{"/bin/a", LocalHourStart(kNow), 1, 1}};
        EXPECT_TRUE(store.Write(buckets, kNow)) << store.Message();
        EXPECT_EQ(Sum(Everything(path_), "/bin/a"), (UsageAmount{1, 1}));
    }

    // A second damaged file of the same day gets a name of its own.
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << garbage;
    // The name the first damaged file took is already in use, so the new one gets "-2" appended,
    // and the first keeps its bytes.
    UsageStore again(Options(path_));
    EXPECT_EQ(again.State(), UsageStoreState::Open) << again.Message();
    EXPECT_EQ(ReadBytesOf(aside[0]), garbage);
    EXPECT_EQ(ReadBytesOf(aside[0].string() + "-2"), garbage);
}

TEST_F(UsageStoreTest, AFileOfANewerSchemaIsLeftUntouched) {
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
    {
        SqliteDatabase newer(path_, false, true);
        // An extra table and user_version 7 make a file of a schema above the one this code knows,
        // which the message gives as 1.
        newer.Execute("CREATE TABLE future (x); PRAGMA user_version = 7;");
    }
    const std::string before = ReadBytesOf(path_);
    // A writable store and a read-only store must both refuse the file in the same way.
    for (const bool readOnly : {false, true}) {
        UsageStoreOptions options = Options(path_);
        options.readOnly = readOnly;
        UsageStore store(options);
        EXPECT_EQ(store.State(), UsageStoreState::Closed);
        EXPECT_EQ(store.Message(), "Die Verbrauchsdatenbank \"" + path_ +
                                       "\" stammt von einer neueren Version von Konnexa (Schema 7, "
                                       "diese Version kennt Schema 1) und bleibt unverändert.");
        const UsageBucket buckets[] = {{"/bin/a", LocalHourStart(kNow), 1, 1}};
        EXPECT_FALSE(store.Write(buckets, kNow));
        EXPECT_FALSE(store.Summary(kNow));
    }
    // Byte-for-byte equality shows that the writable open neither migrated nor touched the file.
    EXPECT_EQ(ReadBytesOf(path_), before);
}

TEST_F(UsageStoreTest, ReadingAMissingFileIsAnEmptyHistoryAndMakesNoFile) {
    // A missing file opened read-only counts as an empty history: the store is Open and has no
    // rows.
    UsageStore store(ReadOnly(path_));
    EXPECT_EQ(store.State(), UsageStoreState::Open);
    const auto totals = store.Totals(0, kNow, UsageGrouping::Day);
    ASSERT_TRUE(totals);
    EXPECT_TRUE(totals->empty());
    const auto summary = store.Summary(kNow);
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->empty());
    // Reading does not create even the folder.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(path_).parent_path()));
}

TEST_F(UsageStoreTest, AFolderThatCannotBeMadeIsReported) {
    // A file stands where the folder should be.
    std::ofstream(folder_.File("daten"), std::ios::binary) << "x";
    // The store cannot create its folder where a file stands, so it stays Closed and says why.
    UsageStore store(Options(path_));
    EXPECT_EQ(store.State(), UsageStoreState::Closed);
    EXPECT_NE(store.Message().find("für die Verbrauchsdatenbank kann nicht angelegt werden"),
              std::string::npos)
        << store.Message();
    // The blocking file is left as it was.
    EXPECT_EQ(ReadBytesOf(folder_.File("daten")), "x");
}

#ifndef _WIN32
// Sets an environment variable for one test, or removes it, and puts the old value back.
class Environment {
public:
    // Saves the current value, if there is one, before setting or removing the variable.
    Environment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        Set(value);
    }
    // Puts the saved value back, or removes the variable if it had none before.
    ~Environment() { Set(old_ ? old_->c_str() : nullptr); }
    // Not copyable, so the old value is put back exactly once.
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    void Set(const char* value) {
        if (value != nullptr) {
            setenv(name_, value, 1);
        } else {
            unsetenv(name_);
        }
    }
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(UsageDatabasePath, LivesInTheUsersDataFolder) {
    // A fixed HOME makes the fallback path predictable.
    const Environment home("HOME", "/home/anna");
    // Each case gives XDG_DATA_HOME, or nullptr to remove it, together with the expected path. An
    // absolute data home is used as it is; an unset, empty or relative one falls back to
    // .local/share under HOME.
    const struct {
        const char* dataHome;
        const char* path;
    } cases[] = {
        {"/var/lib/daten", "/var/lib/daten/konnexa/verbrauch.sqlite"},
        {nullptr, "/home/anna/.local/share/konnexa/verbrauch.sqlite"},
        {"", "/home/anna/.local/share/konnexa/verbrauch.sqlite"},
        // A relative folder is not a valid data home.
        {"daten", "/home/anna/.local/share/konnexa/verbrauch.sqlite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataHome != nullptr ? c.dataHome : "unset");
        // Set inside the loop, so each case's value is undone before the next case runs.
        const Environment dataHome("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(DefaultUsageDatabasePath(), c.path);
    }
}

TEST_F(UsageStoreTest, TwoProgramsWritingOneFileLoseNoByte) {
    constexpr int kWrites = 150;
    const UsageMoment hour = LocalHourStart(kNow);
    { UsageStore first(Options(path_)); }  // made before either starts
    // Separate processes rather than threads, so the two writers meet only through the file.
    std::vector<pid_t> children;
    for (const char* own : {"/bin/window", "/bin/recorder"}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child does its own writes and reports through its exit code. _exit skips atexit
        // handlers and static destructors that belong to the parent's test run.
        if (child == 0) {
            UsageStoreOptions options = Options(path_);
            options.busyTimeout = 10s;
            UsageStore store(options);
            int failures = 0;
            for (int i = 0; i < kWrites; ++i) {
                const UsageBucket buckets[] = {{"/bin/shared", hour, 1, 2}, {own, hour, 1, 0}};
                failures += store.Write(buckets, kNow) ? 0 : 1;
            }
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        // An exit status of 0 from a child means all of its writes succeeded.
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
    }
    const auto totals = Everything(path_);
    // 2 × 150 writes of {1, 2} to the shared program give {300, 600}.
    EXPECT_EQ(Sum(totals, "/bin/shared"), (UsageAmount{2 * kWrites, 4 * kWrites}));
    EXPECT_EQ(Sum(totals, "/bin/window"), (UsageAmount{kWrites, 0}));
    EXPECT_EQ(Sum(totals, "/bin/recorder"), (UsageAmount{kWrites, 0}));
}

TEST_F(UsageStoreTest, OnAFullDiskAWriteFailsWholeAndEarlierFiguresStay) {
    const UsageMoment hour = LocalHourStart(kNow);
    {
        UsageStore store(Options(path_));
        const UsageBucket buckets[] = {{"/bin/a", hour, 1, 2}};
        ASSERT_TRUE(store.Write(buckets, kNow)) << store.Message();
    }
    // A child whose files may not grow past 64 KiB writes far more than that.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // If SIGXFSZ were not ignored, growing the file past the limit would kill the child; with
        // it ignored, the write call fails and SQLite gets an error instead.
        signal(SIGXFSZ, SIG_IGN);
        // Both the soft and the hard limit are 64 KiB.
        const rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        UsageStore store(Options(path_));
        std::vector<UsageBucket> buckets;
        // Twenty thousand distinct programs make one write far larger than the limit.
        for (int i = 0; i < 20000; ++i) {
            buckets.push_back({"/opt/program-" + std::to_string(i), hour, 1, 1});
        }
        const bool written = store.Write(buckets, kNow);
        const bool told = store.Message().starts_with("Die Verbrauchsdatenbank \"" + path_ +
                                                      "\" kann nicht geschrieben werden: ") &&
                          store.State() == UsageStoreState::Unavailable;
        // The child exits with 0 only if the write failed, the message starts with the
        // cannot-be-written text and the state is Unavailable.
        _exit(!written && told ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write must fail with a message";

    const auto totals = Everything(path_);
    // A single row with the first write's {1, 2} shows that none of the 20000 buckets survived:
    // the failed write left no part of itself behind.
    EXPECT_EQ(totals.size(), 1u);
    EXPECT_EQ(Sum(totals, "/bin/a"), (UsageAmount{1, 2}));
    // SQLite's integrity check reports "ok" only when the file's structure is sound after the
    // failed write.
    SqliteDatabase check(path_, true, false);
    SqliteStatement integrity(check, "PRAGMA integrity_check");
    ASSERT_TRUE(integrity.Step());
    EXPECT_EQ(integrity.Text(0), "ok");
}
#endif

}  // namespace
}  // namespace konnexa
