#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace konnexa {

// What the system tells of a running process: its executable's file name and, where it can be
// read, the executable's full path (empty otherwise).
struct ProcessImage {
    std::string fileName;
    std::string fullPath;

    friend bool operator==(const ProcessImage&, const ProcessImage&) = default;
};

class ProcessSource {
public:
    virtual ~ProcessSource() = default;

    // Nothing when no process has this id.
    virtual std::optional<ProcessImage> ProcessImageOf(std::uint32_t pid) = 0;
};

}  // namespace konnexa
