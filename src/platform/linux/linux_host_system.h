#pragma once

#include <string>
#include <string_view>

#include "platform/host_system.h"

namespace konnexa {

// The local system on Linux: the host name from gethostname. Linux needs no socket layer to be
// started and knows no privileges to switch, so those calls succeed without doing anything.
class LinuxHostSystem : public HostSystem {
public:
    // socketLayerStarts false makes StartSocketLayer fail, to show the program's start-up
    // warning.
    explicit LinuxHostSystem(bool socketLayerStarts = true);

    std::string HostName() override;
    bool StartSocketLayer() override;
    void StopSocketLayer() override;
    bool EnablePrivilege(std::string_view name, bool enable) override;

private:
    bool socketLayerStarts_;
};

}  // namespace konnexa
