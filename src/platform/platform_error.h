#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace konnexa {

// The program's one error type: a failed platform call with the system's text for its code.
// It is caught where a command or event handler is entered and shown by the standard error
// display.
class PlatformError : public std::runtime_error {
public:
    PlatformError(std::uint32_t code, const std::string& message)
        : std::runtime_error(message), code_(code) {}

    std::uint32_t Code() const { return code_; }

private:
    std::uint32_t code_;
};

// The system's text for an error code, without trailing blanks, control characters and
// periods; empty when the system has no text for it.
std::string SystemErrorText(std::uint32_t code);

// Does nothing for 0; raises PlatformError with the system's text for any other code.
void CheckPlatformResult(std::uint32_t code);

}  // namespace konnexa
