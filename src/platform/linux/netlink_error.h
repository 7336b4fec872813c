#pragma once

namespace konnexa {

// The errno of an error or status code in a netlink answer. The kernel sends a negated errno;
// a positive one is taken as it is, and 0 stays 0. A code beyond the range of errno values
// (the most negative int among them, which cannot be negated) is no answer the kernel gives
// and reads as EBADMSG.
int NetlinkErrno(int code);

}  // namespace konnexa
