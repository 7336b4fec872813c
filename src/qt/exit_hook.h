#pragma once

#include <functional>
#include <thread>

namespace konnexa {

// Runs a job when the process is ended through exit() while this object lives, which skips
// every destructor on the stack. The toolkit ends the program that way when the connection to
// the display breaks (the X server died, the session ended). The job runs at most once, only
// when exit() was called on the thread that made this object, and never after it is gone.
// There is one at a time.
class ExitHook {
public:
    explicit ExitHook(std::function<void()> job);
    ~ExitHook();

    ExitHook(const ExitHook&) = delete;
    ExitHook& operator=(const ExitHook&) = delete;

private:
    static void RunArmed();

    std::function<void()> job_;
    std::thread::id thread_;
};

}  // namespace konnexa
