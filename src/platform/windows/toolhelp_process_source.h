#pragma once

#include "platform/process_source.h"

namespace konnexa {

// Process names from ToolHelp snapshots: the executable's file name from the process list, its
// full path from the module list of the process (the module named like the executable). Where
// the modules cannot be read (another user's or a 64-bit process), the path comes from
// QueryFullProcessImageNameW when the process can be opened for that.
class ToolhelpProcessSource : public ProcessSource {
public:
    std::optional<ProcessImage> ProcessImageOf(std::uint32_t pid) override;
};

}  // namespace konnexa
