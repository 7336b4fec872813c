/*
 * Path helpers for the log file name: the folder part, trimmed typed text, a path from UTF-8 text
 * and a trailing separator. Separators come from the given PathSyntax, the native one by default.
 */
#include "shell/log_file_names.h"

namespace konnexa {

std::string FolderPart(std::string_view fileName, PathSyntax syntax) {
    // Any of the syntax's separators counts. With '\\' among them, "C:\logs\a.txt" gives
    // "C:\logs\", and a bare name gives an empty text.
    const std::size_t separator = fileName.find_last_of(syntax.separators);
    return separator == std::string_view::npos ? std::string()
                                               : std::string(fileName.substr(0, separator + 1));
}

std::string TrimBlanksAndControls(std::string_view text) {
    // Every byte up to 32 (space and the ASCII controls) is blank; bytes of UTF-8 multibyte
    // characters are all above 127, so those characters are never trimmed.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && blank(text[first])) {
        ++first;
    }
    while (last > first && blank(text[last - 1])) {
        --last;
    }
    return std::string(text.substr(first, last - first));
}

std::filesystem::path Utf8Path(std::string_view path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string WithSeparator(std::string folder, PathSyntax syntax) {
    if (!folder.empty() && syntax.separators.find(folder.back()) == std::string_view::npos) {
        folder += syntax.separator;
    }
    return folder;
}

}  // namespace konnexa
