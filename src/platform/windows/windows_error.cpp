/*
 * Makes Windows error numbers into std::error_code values of a category named "windows", whose
 * message is the system's text for the code.
 */
#include "platform/windows/windows_error.h"

#include <windows.h>

#include <string>

#include "platform/platform_error.h"
#include "texts/system_messages.h"

namespace konnexa {
namespace {

class Category : public std::error_category {
public:
    const char* name() const noexcept override { return "windows"; }

    std::string message(int code) const override {
        std::string text = SystemErrorText(static_cast<std::uint32_t>(code));
        // When the system has no text for the code, the message is the unsigned number passed
        // through texts::ErrorNumber.
        return text.empty() ? texts::ErrorNumber(std::to_string(static_cast<std::uint32_t>(code)))
                            : text;
    }
};

}  // namespace

const std::error_category& WindowsErrorCategory() {
    // A function-local static gives one category object, and error codes compare their categories
    // by identity.
    static const Category category;
    return category;
}

std::error_code WindowsError(std::uint32_t code) {
    // The unsigned code is stored as int; message casts it back, so codes above INT_MAX still show
    // their unsigned value.
    return {static_cast<int>(code), WindowsErrorCategory()};
}

std::error_code LastWindowsError() {
    return WindowsError(GetLastError());
}

}  // namespace konnexa
