/*
 * Tests OpenFileLock. Two locks opened on one path exclude each other: while one holds, the
 * other's TryHold fails, and calling TryHold again on the holder still succeeds. Destroying the
 * holder frees the lock for the other. A lock file that cannot be created gives no lock and a
 * non-empty problem text.
 */
#include "platform/file_lock.h"

#include <gtest/gtest.h>

#include <optional>

#include "fakes/temporary_folder.h"

namespace konnexa {
namespace {

TEST(FileLock, OneHolderAtATimeUntilItsLockGoes) {
    const testing::TemporaryFolder folder;
    const std::string path = folder.File("verbrauch.sqlite.lock");
    FileLockOpening first = OpenFileLock(path);
    FileLockOpening second = OpenFileLock(path);
    ASSERT_TRUE(first.lock) << first.problem;
    ASSERT_TRUE(second.lock) << second.problem;

    EXPECT_TRUE(first.lock->TryHold());
    EXPECT_FALSE(second.lock->TryHold());
    EXPECT_TRUE(first.lock->TryHold()) << "held already";
    EXPECT_FALSE(second.lock->TryHold()) << "tried again, still held";

    // Resetting the first lock destroys it and ends its hold. The second lock can then take it,
    // and a third lock opened afterwards finds the lock held by the second.
    first.lock.reset();
    EXPECT_TRUE(second.lock->TryHold());
    FileLockOpening third = OpenFileLock(path);
    ASSERT_TRUE(third.lock);
    EXPECT_FALSE(third.lock->TryHold());
}

TEST(FileLock, AFileThatCannotBeMadeSaysWhy) {
    const testing::TemporaryFolder folder;
    // The subfolder "fehlt" is never created, so the lock file cannot be made inside it.
    const FileLockOpening opening = OpenFileLock(folder.File("fehlt/verbrauch.sqlite.lock"));
    EXPECT_FALSE(opening.lock);
    EXPECT_FALSE(opening.problem.empty());
}

}  // namespace
}  // namespace konnexa
