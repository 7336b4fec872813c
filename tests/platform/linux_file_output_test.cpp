// Writing and replacing files against the real kernel, in a folder of the test's own: links and
// files of other users, pipes behind /dev/fd, and new files whose first text does not fit.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fakes/in_child.h"
#include "fakes/temporary_folder.h"
#include "platform/file_errors.h"
#include "platform/file_output.h"

namespace konnexa {
namespace {

// An unprivileged user other than the test's own ("nobody" on Debian).
constexpr uid_t kOtherUser = 65534;

std::string Contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ino_t InodeOf(const std::string& name) {
    struct stat status {};
    return ::lstat(name.c_str(), &status) == 0 ? status.st_ino : 0;
}

bool IsLink(const std::string& name) {
    struct stat status {};
    return ::lstat(name.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

using testing::InChild;
constexpr int kSkip = testing::kChildSkipped;

class FileOutputTest : public ::testing::Test {
protected:
    std::string In(const std::string& name) const { return folder_.File(name); }

    // A folder that everyone may write to, with the sticky bit, as /tmp is.
    std::string SharedFolder(const std::string& name, uid_t owner) const {
        const std::string shared = In(name);
        EXPECT_EQ(::mkdir(shared.c_str(), 0777), 0);
        EXPECT_EQ(::chmod(shared.c_str(), 01777), 0);
        EXPECT_EQ(::chown(shared.c_str(), owner, owner), 0);
        return shared;
    }

    testing::TemporaryFolder folder_;
};

// Only root may give a link or a file to another user.
bool CanGiveAway() {
    return ::geteuid() == 0;
}

using Replace = std::error_code (*)(const std::string&, std::string_view);

const struct {
    const char* name;
    Replace replace;
} kReplacements[] = {
    {"ReplaceFileContent", ReplaceFileContent},
    {"OverwriteFile", OverwriteFile},
};

// Another user's link in a shared folder could lead the name to any file of this user; it is
// not followed, and the file it leads to stays as it was, down to its inode.
TEST_F(FileOutputTest, AnotherUsersLinkInASharedFolderIsNotFollowed) {
    if (!CanGiveAway()) {
        GTEST_SKIP() << "only root may give a link to another user";
    }
    const std::string secret = In("geheim");
    std::ofstream(secret, std::ios::binary) << "nur für root\n";
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    const ino_t secretInode = InodeOf(secret);
    const std::string shared = SharedFolder("gemeinsam", 0);
    const std::string link = shared + "/konnexa.log";
    ASSERT_EQ(::symlink(secret.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), kOtherUser, kOtherUser), 0);

    for (const auto& c : kReplacements) {
        SCOPED_TRACE(c.name);
        const std::error_code error = c.replace(link, "Verbindungen\r\n");
        EXPECT_EQ(error, std::errc::permission_denied) << error.message();
        EXPECT_EQ(error, MakeFileError(FileError::ForeignLinkInSharedFolder)) << error.message();
        EXPECT_NE(error.message().find("anderen Benutzer"), std::string::npos);
        EXPECT_EQ(Contents(secret), "nur für root\n");
        EXPECT_EQ(InodeOf(secret), secretInode);
        EXPECT_TRUE(IsLink(link));
    }
    // Nothing new beside the link or the file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shared),
                            std::filesystem::directory_iterator()),
              1);
}

// The links the kernel itself follows in such places stay followed: the user's own, the
// folder owner's, and any link outside a shared folder.
TEST_F(FileOutputTest, LinksTheKernelWouldFollowAreFollowed) {
    if (!CanGiveAway()) {
        GTEST_SKIP() << "only root may give a link or a folder to another user";
    }
    const struct {
        const char* what;
        std::string folder;
        uid_t linkOwner;
    } cases[] = {
        {"own link in a shared folder", SharedFolder("geteilt", 0), 0},
        {"the folder owner's link", SharedFolder("fremd", kOtherUser), kOtherUser},
        {"another user's link in a private folder", In("privat"), kOtherUser},
    };
    ASSERT_EQ(::mkdir(In("privat").c_str(), 0755), 0);
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = In("ziel-" + std::to_string(++number));
        std::ofstream(target, std::ios::binary) << "alt\n";
        const std::string link = c.folder + "/konnexa.log";
        ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        for (const auto& replacement : kReplacements) {
            const std::string text = std::string("neu durch ") + replacement.name + "\n";
            EXPECT_FALSE(replacement.replace(link, text)) << replacement.name;
            EXPECT_EQ(Contents(target), text);
            EXPECT_TRUE(IsLink(link));
        }
    }
}

// A new file in the place of another user's would take the file from its owner (root could
// give it back, but would write what that user set up): it is refused and left as it was.
TEST_F(FileOutputTest, AnotherUsersFileIsNotReplaced) {
    if (!CanGiveAway()) {
        GTEST_SKIP() << "only root may give a file to another user";
    }
    const struct {
        const char* what;
        std::string folder;
    } cases[] = {
        {"private folder", folder_.Path().string()},
        {"shared folder", SharedFolder("gemeinsam", 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = c.folder + "/fremd.log";
        std::ofstream(file, std::ios::binary) << "gehört nobody\n";
        ASSERT_EQ(::chown(file.c_str(), kOtherUser, kOtherUser), 0);
        const ino_t inode = InodeOf(file);
        for (const auto& replacement : kReplacements) {
            const std::error_code error = replacement.replace(file, "neu\n");
            EXPECT_EQ(error, std::errc::permission_denied) << replacement.name;
            EXPECT_EQ(error, MakeFileError(FileError::OwnedByAnotherUser)) << error.message();
            EXPECT_EQ(InodeOf(file), inode) << replacement.name;
            EXPECT_EQ(Contents(file), "gehört nobody\n") << replacement.name;
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(c.folder),
                                std::filesystem::directory_iterator()),
                  c.folder == folder_.Path().string() ? 2 : 1)
            << "no new file is left beside it";
    }
}

// A pipe reached through the links of /dev/fd or /proc/self/fd has no name to replace: it gets
// the text, as it does when the text is added.
TEST_F(FileOutputTest, APipeBehindADescriptorLinkGetsTheText) {
    int ends[2];
    // A read that finds nothing fails instead of waiting.
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        const std::string name = prefix + std::to_string(ends[1]);
        const std::string text = "über " + prefix + "\r\n";
        EXPECT_FALSE(OverwriteFile(name, text)) << name;
        std::string got(text.size() + 1, '\0');
        EXPECT_EQ(::read(ends[0], got.data(), got.size()), static_cast<ssize_t>(text.size()));
        got.resize(text.size());
        EXPECT_EQ(got, text);
    }
    // A replacement in one step has nothing to put in a pipe's place.
    EXPECT_EQ(ReplaceFileContent("/dev/fd/" + std::to_string(ends[1]), "x"),
              std::errc::invalid_argument);
    ::close(ends[0]);
    ::close(ends[1]);
}

// A first text that cannot be written takes away the file it would have started; a file that
// was there before stays, empty as it was.
TEST_F(FileOutputTest, ANewFileWhoseFirstTextFailsIsRemoved) {
    const std::string text(1000, 'x');
    const std::string existing = In("leer.log");
    std::ofstream(existing, std::ios::binary).flush();
    const int limited = InChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return kSkip;
        }
        const bool newRefused = AppendToFile(In("neu.log"), text) == std::errc::file_too_large;
        const bool oldRefused = AppendToFile(existing, text) == std::errc::file_too_large;
        return newRefused && oldRefused ? 0 : 1;
    });
    ASSERT_NE(limited, kSkip);
    EXPECT_EQ(limited, 0) << "the writes did not fail with EFBIG";
    EXPECT_FALSE(std::filesystem::exists(In("neu.log")));
    EXPECT_TRUE(std::filesystem::exists(existing));
    EXPECT_EQ(Contents(existing), "");

    // A full disk: a file system of two pages in a mount namespace of the child's own.
    const int full = InChild([&]() -> int {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("konnexa-test", folder_.Path().c_str(), "tmpfs", 0, "size=8k") != 0) {
            return kSkip;
        }
        if (AppendToFile(In("voll.log"), std::string(20000, 'x')) !=
            std::errc::no_space_on_device) {
            return 2;
        }
        if (std::filesystem::exists(In("voll.log"))) {
            return 3;
        }
        return AppendToFile(In("voll.log"), "passt\n") || Contents(In("voll.log")) != "passt\n" ? 4
                                                                                                : 0;
    });
    if (full == kSkip) {
        GTEST_SKIP() << "a small file system cannot be mounted here (needs root)";
    }
    EXPECT_EQ(full, 0) << "2: no ENOSPC, 3: the new file stayed, 4: a text that fits failed";
}

}  // namespace
}  // namespace konnexa
