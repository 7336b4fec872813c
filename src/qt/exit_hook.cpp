#include "qt/exit_hook.h"

#include <atomic>
#include <cstdlib>

namespace konnexa {

namespace {

std::atomic<ExitHook*> armed{nullptr};

}  // namespace

ExitHook::ExitHook(std::function<void()> job)
    : job_(std::move(job)), thread_(std::this_thread::get_id()) {
    // Registered now, late, so that it runs before the exit handlers of everything the program
    // set up earlier; atexit cannot take a handler back, so a disarmed one does nothing.
    static const bool registered = std::atexit(&ExitHook::RunArmed) == 0;
    if (registered) {
        armed.store(this);
    }
}

ExitHook::~ExitHook() {
    ExitHook* self = this;
    armed.compare_exchange_strong(self, nullptr);
}

void ExitHook::RunArmed() {
    ExitHook* hook = armed.exchange(nullptr);
    // From another thread the job would race the window thread, which goes on running.
    if (hook != nullptr && hook->thread_ == std::this_thread::get_id()) {
        hook->job_();
    }
}

}  // namespace konnexa
