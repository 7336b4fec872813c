#pragma once

#include <string>
#include <string_view>

namespace konnexa {

// Facts and switches of the local system that the window's creation needs.
class HostSystem {
public:
    virtual ~HostSystem() = default;

    // The machine's host name, empty when it cannot be read.
    virtual std::string HostName() = 0;

    // Starts the socket layer; false when it cannot be started.
    virtual bool StartSocketLayer() = 0;
    virtual void StopSocketLayer() = 0;

    // Switches a named privilege of the process; true when the system reported no error.
    virtual bool EnablePrivilege(std::string_view name, bool enable) = 0;
};

}  // namespace konnexa
