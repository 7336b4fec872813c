#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace konnexa::testing {

// CAP_NET_ADMIN of the calling thread, which closing other programs' connections needs.
// Capabilities belong to threads: switching it here leaves the process's other threads alone.
class NetAdmin {
public:
    static bool Has() {
        Sets sets;
        return sets.Read() && (sets.data[kWord].effective & kBit) != 0;
    }

    // Takes the capability out of the effective set; forGood takes it out of the permitted set
    // too, so that it cannot come back.
    static bool Drop(bool forGood) {
        Sets sets;
        if (!sets.Read()) {
            return false;
        }
        sets.data[kWord].effective &= ~kBit;
        if (forGood) {
            sets.data[kWord].permitted &= ~kBit;
        }
        return sets.Write();
    }

    // Puts the capability back into the effective set; false when it is not permitted.
    static bool Raise() {
        Sets sets;
        if (!sets.Read() || (sets.data[kWord].permitted & kBit) == 0) {
            return false;
        }
        sets.data[kWord].effective |= kBit;
        return sets.Write();
    }

private:
    static constexpr unsigned kWord = CAP_NET_ADMIN / 32;
    static constexpr std::uint32_t kBit = 1u << (CAP_NET_ADMIN % 32);

    struct Sets {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};

        bool Read() { return ::syscall(SYS_capget, &header, data) == 0; }
        bool Write() { return ::syscall(SYS_capset, &header, data) == 0; }
    };
};

}  // namespace konnexa::testing
