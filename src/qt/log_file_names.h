#pragma once

#include <QString>

namespace konnexa {

// Replaces "%mydocuments%" by the user's documents folder and "%appdata%" by the per-user
// config folder, each with a trailing "/"; the placeholders are matched without regard to case.
QString ExpandPathPlaceholders(const QString& path);

// The folder part of a file name: everything up to and including its last "/"; empty when it
// has none.
QString FolderPart(const QString& fileName);

// The text without leading and trailing blanks and control characters.
QString TrimBlanksAndControls(const QString& text);

}  // namespace konnexa
