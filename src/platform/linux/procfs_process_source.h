#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/process_source.h"

namespace konnexa {

// Processes as /proc shows them: the executable from the link /proc/<pid>/exe, or only the
// name in /proc/<pid>/comm where the link cannot be read (kernel threads, zombies, other
// users' processes without the right to trace them). An executable that was deleted while
// the process runs is given by the path it was started from, without the kernel's
// " (deleted)" mark.
class ProcfsProcessSource : public ProcessSource {
public:
    // root is the folder that holds proc/, "/" for the running system.
    explicit ProcfsProcessSource(std::filesystem::path root = "/");

    std::optional<ProcessImage> ProcessImageOf(std::uint32_t pid) override;

private:
    std::filesystem::path proc_;
};

}  // namespace konnexa
