#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

namespace konnexa::testing {

// A folder of its own for one test under the system's temporary folder, removed afterwards
// with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder() {
        static std::atomic<int> counter{0};
        const ::testing::UnitTest& tests = *::testing::UnitTest::GetInstance();
        const ::testing::TestInfo* test = tests.current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                ("konnexa-test-" + std::to_string(tests.random_seed()) + "-" +
                 std::to_string(counter++) + "-" + (test != nullptr ? test->name() : "none"));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The path of a file in the folder as UTF-8 text with "/" separators.
    std::string File(const std::string& name) const { return (path_ / name).generic_string(); }

private:
    std::filesystem::path path_;
};

}  // namespace konnexa::testing
