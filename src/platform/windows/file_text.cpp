#include "platform/file_text.h"

#include "support/utf8_text.h"

namespace konnexa {

// Windows text files are single-byte Windows-1252, so that fixed columns count bytes.
std::string FileText(std::string_view utf8) {
    return Utf8ToWindows1252(utf8);
}

std::string TextFromFile(std::string_view bytes) {
    return Windows1252ToUtf8(bytes);
}

}  // namespace konnexa
