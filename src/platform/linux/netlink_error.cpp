#include "platform/linux/netlink_error.h"

#include <cerrno>

namespace konnexa {

namespace {
// The largest errno the kernel hands out (its MAX_ERRNO).
constexpr int kMaxErrno = 4095;
}  // namespace

int NetlinkErrno(int code) {
    if (code == 0) {
        return 0;
    }
    if (code < 0 && code >= -kMaxErrno) {
        return -code;
    }
    if (code > 0 && code <= kMaxErrno) {
        return code;
    }
    return EBADMSG;
}

}  // namespace konnexa
