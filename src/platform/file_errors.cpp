/*
 * Gives FileError values their own error category, so MakeFileError's codes read as the program's
 * texts and the two refusals of another user's link or file match std::errc::permission_denied.
 */
#include "platform/file_errors.h"

#include <string>

#include "texts/system_messages.h"

namespace konnexa {

namespace {

class FileErrorCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "konnexa-file"; }

    std::string message(int code) const override {
        switch (static_cast<FileError>(code)) {
            case FileError::NotARegularFile:
                return std::string(texts::kNotARegularFile);
            case FileError::TooLarge:
                // The limit is shown in mebibytes: 16 * 1024 * 1024 bytes reads as "16".
                return texts::LargerThan(std::to_string(kLargestReadFile / (1024 * 1024)));
            case FileError::ForeignLinkInSharedFolder:
                return std::string(texts::kForeignLinkInSharedFolder);
            case FileError::OwnedByAnotherUser:
                return std::string(texts::kOwnedByAnotherUser);
        }
        // A value outside the enum falls out of the switch to the unknown-error text.
        return std::string(texts::kUnknownError);
    }

    std::error_condition default_error_condition(int code) const noexcept override {
        switch (static_cast<FileError>(code)) {
            case FileError::ForeignLinkInSharedFolder:
            case FileError::OwnedByAnotherUser:
                return std::errc::permission_denied;
            default:
                // Every other code keeps a condition of this category, equal only to itself.
                return {code, *this};
        }
    }
};

}  // namespace

std::error_code MakeFileError(FileError error) {
    static const FileErrorCategory category;
    return {static_cast<int>(error), category};
}

}  // namespace konnexa
