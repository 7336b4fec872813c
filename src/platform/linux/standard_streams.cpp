#include "platform/standard_streams.h"

#include <csignal>

namespace konnexa {

void PrepareStandardOutput() {
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace konnexa
