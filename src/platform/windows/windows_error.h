#pragma once

#include <cstdint>
#include <system_error>

namespace konnexa {

// Windows error codes (GetLastError, the IP Helper results) as error codes whose message is
// the system's text for them.
const std::error_category& WindowsErrorCategory();

std::error_code WindowsError(std::uint32_t code);

// The calling thread's last error.
std::error_code LastWindowsError();

}  // namespace konnexa
