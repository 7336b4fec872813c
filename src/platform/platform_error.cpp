/*
 * Throws a PlatformError with the system's text for any nonzero result code.
 */
#include "platform/platform_error.h"

namespace konnexa {

void CheckPlatformResult(std::uint32_t code) {
    if (code != 0) {
        throw PlatformError(code, SystemErrorText(code));
    }
}

}  // namespace konnexa
