#pragma once

#include <QString>

#include <string_view>

#include "texts/window.h"

namespace konnexa {

// A text of the shell or the core, which are UTF-8, as the window shows it.
inline QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace konnexa

namespace konnexa::texts {

// The catalogue's texts (src/texts) that the Qt window asks for often, as it shows them.
inline QString ApplicationTitle() {
    return FromUtf8(kApplicationTitle);
}
// The designed caption; "[x]" becomes the version.
inline QString DesignedCaption() {
    return FromUtf8(kDesignedCaption);
}

}  // namespace konnexa::texts
