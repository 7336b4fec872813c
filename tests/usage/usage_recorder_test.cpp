/*
 * Drives UsageRecorder over a UsageStore whose file lives in a temporary folder, feeding it
 * refreshes of per-program byte counts at chosen moments. The recorder sums each refresh into
 * buckets per program and local hour. It writes them all at once when a minute has passed since
 * the first pending figures. When the store cannot be used it hands back a message, without
 * repeating it while the trouble lasts. The tests read the file through a second, read-only store
 * and cover locks, a newer schema, two recorders sharing one file, and a lock file or folder that
 * cannot be made.
 */
#include "usage/usage_recorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "fakes/temporary_folder.h"
#include "usage/sqlite_database.h"

namespace konnexa {
namespace {

using namespace std::chrono_literals;
using Clock = UsageRecorder::Clock;
using testing::TemporaryFolder;

constexpr UsageMoment kStart = 1797422400;  // 2026-12-16 12:00 UTC

// Turns a moment in seconds into the recorder's clock type, so each refresh can be placed on an
// exact second.
Clock::time_point At(UsageMoment moment) {
    return Clock::from_time_t(static_cast<std::time_t>(moment));
}

class UsageRecorderTest : public ::testing::Test {
protected:
    // A short busy timeout keeps the tests against a locked file quick.
    UsageStoreOptions Options() const {
        UsageStoreOptions options;
        options.path = path_;
        options.busyTimeout = 100ms;
        return options;
    }

    // What the file holds now, by hour.
    std::vector<UsageTotal> Stored() const {
        UsageStoreOptions options = Options();
        options.readOnly = true;
        UsageStore reader(options);
        return reader.Totals(0, kStart * 2, UsageGrouping::Hour).value();
    }

    TemporaryFolder folder_;
    std::string path_ = folder_.File("verbrauch.sqlite");
};

TEST_F(UsageRecorderTest, WritesOnceAMinuteSummedPerProgramAndHour) {
    UsageStore store(Options());
    UsageRecorder recorder(store);
    const UsageMoment hour = LocalHourStart(kStart);
    const UsageMoment lastSecond = hour + 3599;
    // /bin/c counts nothing in either direction, so it must get no bucket.
    const std::vector<UsageDelta> refresh = {
        {"/bin/a", 100, 1}, {"/bin/b", 0, 5}, {"/bin/c", 0, 0}};

    // Add returns a message only when there is one, so false here means all went quietly.
    EXPECT_FALSE(recorder.Add(At(lastSecond - 30), refresh));
    EXPECT_FALSE(recorder.Add(At(lastSecond), refresh));
    // The next hour's first refresh, less than a minute after the first: nothing written yet.
    EXPECT_FALSE(recorder.Add(At(lastSecond + 20), refresh));
    EXPECT_TRUE(Stored().empty());
    EXPECT_EQ(recorder.PendingBuckets(), 4u) << "two programs in two hours; nothing for /bin/c";

    // A minute after the first figures all of them are written in one go.
    EXPECT_FALSE(recorder.Add(At(lastSecond + 30), refresh));
    // The last hour got the refreshes at 30 seconds before its end and at its last second. The
    // next hour got the ones 20 and 30 seconds later. Two refreshes of {100, 1} give {200, 2}.
    const std::vector<UsageTotal> expected = {
        {hour, "/bin/a", {200, 2}},
        {hour, "/bin/b", {0, 10}},
        {hour + 3600, "/bin/a", {200, 2}},
        {hour + 3600, "/bin/b", {0, 10}},
    };
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(recorder.PendingBuckets(), 0u);

    // Finishing writes what came since.
    EXPECT_FALSE(recorder.Add(At(lastSecond + 40), refresh));
    EXPECT_FALSE(recorder.Finish(At(lastSecond + 41)));
    // Index 2 is the next hour's /bin/a, which now holds a third refresh: {300, 3}.
    EXPECT_EQ(Stored()[2].amount, (UsageAmount{300, 3}));
}

TEST_F(UsageRecorderTest, KeepsFiguresWhileTheFileIsLockedAndTellsItOnce) {
    UsageStore store(Options());
    UsageRecorder recorder(store);
    const std::vector<UsageDelta> refresh = {{"/bin/a", 1, 2}};
    EXPECT_FALSE(recorder.Add(At(kStart), refresh));
    {
        // A second connection holding an exclusive transaction keeps the store from writing until
        // the rollback.
        SqliteDatabase other(path_, false, false);
        other.Execute("BEGIN EXCLUSIVE");
        // Sixty seconds after the first figures the recorder tries to write, runs into the lock
        // and reports it.
        const auto message = recorder.Add(At(kStart + 60), refresh);
        ASSERT_TRUE(message);
        EXPECT_EQ(*message, "Die Verbrauchsdatenbank \"" + path_ +
                                "\" ist von einem anderen Programm gesperrt. Die Zahlen werden "
                                "behalten und später geschrieben.");
        // Still locked a minute later: not told again.
        EXPECT_FALSE(recorder.Add(At(kStart + 120), refresh));
        other.Execute("ROLLBACK");
    }
    // After the rollback, Finish writes all three refreshes in one go, summing to {3, 6} in a
    // single hour row.
    EXPECT_FALSE(recorder.Finish(At(kStart + 130)));
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].amount, (UsageAmount{3, 6}));
}

TEST_F(UsageRecorderTest, AStoreThatCannotBeUsedIsToldOnceAndTheProgramGoesOn) {
    {
        SqliteDatabase newer(path_, false, true);
        // A user_version above the schema this code knows makes the store refuse the file.
        newer.Execute("PRAGMA user_version = 9");
    }
    UsageStore store(Options());
    UsageRecorder recorder(store);
    const std::vector<UsageDelta> refresh = {{"/bin/a", 1, 2}};
    const auto message = recorder.Add(At(kStart), refresh);
    ASSERT_TRUE(message);
    EXPECT_NE(message->find("neueren Version"), std::string::npos) << *message;
    EXPECT_NE(message->find("Der Verbrauch wird bis zum Ende des Programms nicht gespeichert."),
              std::string::npos)
        << *message;
    // The message is not given a second time.
    EXPECT_FALSE(recorder.Add(At(kStart + 60), refresh));
    EXPECT_FALSE(recorder.Finish(At(kStart + 61)));
    // Unlike a lock, this refusal lasts, so the recorder drops its figures instead of piling them
    // up.
    EXPECT_EQ(recorder.PendingBuckets(), 0u);
}

TEST_F(UsageRecorderTest, ProgramsSharingADatabaseWriteEachRefreshOnceAndHandOver) {
    const UsageMoment hour = LocalHourStart(kStart);
    const std::vector<UsageDelta> refresh = {{"/bin/a", 10, 1}};
    // The optionals let the test end this recorder and its store partway through. The recorder is
    // reset before the store it was built on.
    std::optional<UsageStore> secondStore(std::in_place, Options());
    std::optional<UsageRecorder> second(std::in_place, *secondStore);
    UsageStore firstStore(Options());
    UsageRecorder first(firstStore);

    // Both count the same connections each second; the one that came first writes.
    for (int second_ = 0; second_ <= 60; ++second_) {
        // This recorder is made first and adds first each second, so it becomes the writer and the
        // other keeps nothing.
        second->Add(At(hour + second_), refresh);
        first.Add(At(hour + second_), refresh);
    }
    EXPECT_TRUE(second->Recording());
    EXPECT_FALSE(first.Recording());
    EXPECT_EQ(first.PendingBuckets(), 0u) << "a program that does not write keeps nothing";
    ASSERT_EQ(Stored().size(), 1u);
    // Sixty-one refreshes of {10, 1}, for seconds 0 to 60.
    EXPECT_EQ(Stored()[0].amount, (UsageAmount{610, 61}));

    // The writer ends; the other takes over at its next refresh and writes from the one after.
    second->Add(At(hour + 61), refresh);
    second->Finish(At(hour + 61));
    second.reset();
    secondStore.reset();
    // This refresh only hands over, because the writer had already counted it. The writer counted
    // seconds 0 to 61, which is 62 refreshes or {620, 62}. This recorder then adds the nine
    // refreshes of seconds 62 to 70, for a total of {710, 71}.
    first.Add(At(hour + 61), refresh);
    EXPECT_TRUE(first.Recording());
    for (int second_ = 62; second_ <= 70; ++second_) {
        first.Add(At(hour + second_), refresh);
    }
    first.Finish(At(hour + 70));
    ASSERT_EQ(Stored().size(), 1u);
    EXPECT_EQ(Stored()[0].amount, (UsageAmount{710, 71}))
        << "every second's figures once: none twice, none lost";
}

TEST_F(UsageRecorderTest, ALockFileThatCannotBeMadeIsToldAndNothingIsWritten) {
    // A folder stands where the lock file belongs.
    std::filesystem::create_directory(path_ + ".lock");
    // The lock file sits beside the database, with ".lock" appended to its name, so the directory
    // blocks it.
    UsageStore store(Options());
    UsageRecorder recorder(store);
    const std::vector<UsageDelta> refresh = {{"/bin/a", 1, 2}};
    const auto message = recorder.Add(At(kStart), refresh);
    ASSERT_TRUE(message);
    EXPECT_NE(message->find("Sperrdatei"), std::string::npos) << *message;
    EXPECT_FALSE(recorder.Add(At(kStart + 60), refresh)) << "told once";
    EXPECT_FALSE(recorder.Recording());
    EXPECT_FALSE(recorder.Finish(At(kStart + 61)));
    // Without the lock nothing reaches the file, not even at Finish.
    EXPECT_TRUE(Stored().empty());
}

TEST_F(UsageRecorderTest, AFolderThatCannotBeMadeIsToldRatherThanTheLockBesideIt) {
    // A file stands where the database's folder belongs.
    { std::ofstream(folder_.File("belegt")) << "x"; }
    UsageStoreOptions options = Options();
    // The database's folder would have to lie under a plain file, so it cannot be made.
    options.path = folder_.File("belegt/verbrauch.sqlite");
    UsageStore store(options);
    UsageRecorder recorder(store);
    const auto message = recorder.Add(At(kStart), std::vector<UsageDelta>{{"/bin/a", 1, 2}});
    ASSERT_TRUE(message);
    EXPECT_NE(message->find("Ordner"), std::string::npos) << *message;
    // The lock file lies in that same folder and would fail as a result, so only the folder is
    // named.
    EXPECT_EQ(message->find("Sperrdatei"), std::string::npos) << *message;
}

}  // namespace
}  // namespace konnexa
