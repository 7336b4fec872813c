#include "platform/file_errors.h"

#include <string>

namespace konnexa {

namespace {

class FileErrorCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "konnexa-file"; }

    std::string message(int code) const override {
        switch (static_cast<FileError>(code)) {
            case FileError::NotARegularFile:
                return "keine gewöhnliche Datei";
            case FileError::TooLarge:
                return "größer als " + std::to_string(kLargestReadFile / (1024 * 1024)) + " MiB";
            case FileError::ForeignLinkInSharedFolder:
                return "die Verknüpfung gehört einem anderen Benutzer und liegt in einem Ordner, "
                       "in den alle schreiben dürfen; ihr wird nicht gefolgt";
            case FileError::OwnedByAnotherUser:
                return "die Datei gehört einem anderen Benutzer und wird nicht ersetzt";
        }
        return "unbekannter Fehler";
    }

    std::error_condition default_error_condition(int code) const noexcept override {
        switch (static_cast<FileError>(code)) {
            case FileError::ForeignLinkInSharedFolder:
            case FileError::OwnedByAnotherUser:
                return std::errc::permission_denied;
            default:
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
