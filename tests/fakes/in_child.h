#pragma once

#include <sys/wait.h>
#include <unistd.h>

namespace konnexa::testing {

// What a check returns from InChild when the child could not set up what it needs (a limit, a
// mount), so that the test is skipped rather than failed.
inline constexpr int kChildSkipped = 77;

// Runs check in a child process and returns its exit status, or 128 and the signal that ended
// it; the child's own steps (limits, mounts, ignored signals) stay its own.
template <typename Check>
int InChild(Check check) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(check());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace konnexa::testing
