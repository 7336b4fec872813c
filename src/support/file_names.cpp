/*
 * Builds and splits path texts by the separators of a given PathSyntax, and puts double quotes
 * around a text that contains a blank.
 */
#include "support/file_names.h"

namespace konnexa {

std::string FileBaseName(std::string_view path, PathSyntax syntax) {
    // Any separator of the syntax counts. The name is cut at its first dot, so "archive.tar.gz"
    // gives "archive".
    const auto slash = path.find_last_of(syntax.separators);
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.find('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(0, dot));
}

std::string IncludeBackslash(std::string_view path, PathSyntax syntax) {
    std::string result(path);
    // A drive's name ("C:") is no folder's end: "C:" becomes "C:\", the drive's root.
    if (result.empty() || result.back() == ':' ||
        syntax.separators.find(result.back()) == std::string_view::npos) {
        result += syntax.separator;
    }
    return result;
}

std::string QuoteIfSpaced(std::string_view text) {
    if (text.find(' ') == std::string_view::npos) {
        return std::string(text);
    }
    std::string quoted;
    // Two extra characters are reserved for the quotes.
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

}  // namespace konnexa
