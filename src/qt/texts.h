#pragma once

#include <QString>

#include "shell/shell_texts.h"

namespace konnexa::texts {

// The program's own texts that only the Qt window shows; the shell's are in shell_texts.
inline QString ApplicationTitle() {
    const std::string_view title = shell_texts::kApplicationTitle;
    return QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
}
// The designed caption; "[x]" becomes the version.
inline QString DesignedCaption() {
    const std::string_view caption = shell_texts::kDesignedCaption;
    return QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
}

}  // namespace konnexa::texts
