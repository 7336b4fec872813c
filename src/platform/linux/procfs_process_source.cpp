#include "platform/linux/procfs_process_source.h"

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace konnexa {

namespace {

constexpr std::string_view kDeletedMark = " (deleted)";

// The kernel marks the target of a deleted executable. A file whose name really ends so still
// has links, which tells the two apart; in a captured tree the link leads nowhere.
std::string ExecutablePath(const std::filesystem::path& exeLink, std::string target) {
    if (!target.ends_with(kDeletedMark)) {
        return target;
    }
    struct stat status {};
    if (stat(exeLink.c_str(), &status) == 0 && status.st_nlink > 0) {
        return target;
    }
    target.resize(target.size() - kDeletedMark.size());
    return target;
}

std::optional<std::string> ReadComm(const std::filesystem::path& path) {
    // comm holds at most 15 characters; a bound keeps a strange file from being read whole.
    constexpr std::streamsize kMaxLength = 256;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::string text(kMaxLength, '\0');
    file.read(text.data(), kMaxLength);
    if (file.bad()) {
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (text.ends_with('\n')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

ProcfsProcessSource::ProcfsProcessSource(std::filesystem::path root)
    : proc_(std::move(root) / "proc") {}

std::optional<ProcessImage> ProcfsProcessSource::ProcessImageOf(std::uint32_t pid) {
    if (pid == 0) {
        return std::nullopt;  // the scheduler has no entry in /proc
    }
    const auto folder = proc_ / std::to_string(pid);
    const auto exeLink = folder / "exe";
    std::error_code error;
    auto target = std::filesystem::read_symlink(exeLink, error);
    if (!error && !target.empty()) {
        ProcessImage image;
        image.fullPath = ExecutablePath(exeLink, target.string());
        image.fileName = image.fullPath.substr(image.fullPath.rfind('/') + 1);
        return image;
    }
    if (auto comm = ReadComm(folder / "comm")) {
        return ProcessImage{std::move(*comm), {}};
    }
    return std::nullopt;
}

}  // namespace konnexa
