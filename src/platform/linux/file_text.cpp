#include "platform/file_text.h"

namespace konnexa {

// Linux text files are UTF-8, like the program's texts.
std::string FileText(std::string_view utf8) {
    return std::string(utf8);
}

std::string TextFromFile(std::string_view bytes) {
    return std::string(bytes);
}

}  // namespace konnexa
