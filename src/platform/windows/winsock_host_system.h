#pragma once

#include "platform/host_system.h"

namespace konnexa {

// The socket layer (Windows Sockets 1.1), the host name and the process token's privileges.
class WinsockHostSystem : public HostSystem {
public:
    ~WinsockHostSystem() override;

    std::string HostName() override;
    bool StartSocketLayer() override;
    void StopSocketLayer() override;
    bool EnablePrivilege(std::string_view name, bool enable) override;

private:
    int starts_ = 0;  // successful starts not yet stopped
};

}  // namespace konnexa
