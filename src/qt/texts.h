#pragma once

#include <QString>

#include <string_view>

#include "shell/shell_texts.h"

namespace konnexa {

// A text of the shell or the core, which are UTF-8, as the window shows it.
inline QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace konnexa

namespace konnexa::texts {

// The program's own texts that only the Qt window shows; the shell's are in shell_texts.
inline QString ApplicationTitle() {
    return FromUtf8(shell_texts::kApplicationTitle);
}
// The designed caption; "[x]" becomes the version.
inline QString DesignedCaption() {
    return FromUtf8(shell_texts::kDesignedCaption);
}

}  // namespace konnexa::texts
