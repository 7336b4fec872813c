#include "platform/linux/linux_host_system.h"

#include <unistd.h>

#include <cstring>

namespace konnexa {

LinuxHostSystem::LinuxHostSystem(bool socketLayerStarts) : socketLayerStarts_(socketLayerStarts) {}

std::string LinuxHostSystem::HostName() {
    // The window keeps 256 characters of it; the last byte stays 0 even if the name is cut.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return std::string(name, strnlen(name, sizeof name));
}

bool LinuxHostSystem::StartSocketLayer() {
    return socketLayerStarts_;
}

void LinuxHostSystem::StopSocketLayer() {}

bool LinuxHostSystem::EnablePrivilege(std::string_view /*name*/, bool /*enable*/) {
    return true;
}

}  // namespace konnexa
