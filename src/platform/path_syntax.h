#pragma once

#include <string_view>

namespace konnexa {

// How a system writes paths: the separator it puts between folders, and every character that
// ends a folder's name when a path is read.
struct PathSyntax {
    char separator;
    std::string_view separators;
};

inline constexpr PathSyntax kPosixPaths{'/', "/"};
// Windows reads "/" like "\" and ends a drive's name with ":".
inline constexpr PathSyntax kWindowsPaths{'\\', "\\/:"};

#ifdef _WIN32
inline constexpr PathSyntax kNativePaths = kWindowsPaths;
#else
inline constexpr PathSyntax kNativePaths = kPosixPaths;
#endif

}  // namespace konnexa
