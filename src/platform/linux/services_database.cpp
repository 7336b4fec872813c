/*
 * Looks up service names by port and protocol in a services file, parsed on the first lookup into
 * a hash map keyed by port and lower-cased protocol. Load sets loaded_ before reading, so a
 * missing file is never retried and gives no names.
 */
#include "platform/linux/services_database.h"

#include <fstream>
#include <functional>
#include <utility>

#include "platform/linux/proc_text_file.h"

namespace konnexa {

namespace {

// Only ASCII letters are folded, so "TCP" and "tcp" find the same entry.
std::string LowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Cuts the next blank-separated word off the front of line.
std::string_view NextWord(std::string_view& line) {
    // Skips leading blanks, then takes everything up to the next blank; a line of only blanks
    // leaves both the word and the line empty.
    std::size_t start = 0;
    while (start < line.size() && IsBlank(line[start])) {
        ++start;
    }
    std::size_t end = start;
    while (end < line.size() && !IsBlank(line[end])) {
        ++end;
    }
    const auto word = line.substr(start, end - start);
    line.remove_prefix(end);
    return word;
}

}  // namespace

std::size_t ServicesDatabase::KeyHash::operator()(const Key& key) const {
    // Mixes the protocol's hash with the port; equal keys always hash alike, which is all the map
    // needs.
    return std::hash<std::string>()(key.protocol) * 31 + key.port;
}

ServicesDatabase::ServicesDatabase(std::filesystem::path path) : path_(std::move(path)) {}

std::optional<std::string> ServicesDatabase::ServiceName(std::uint16_t port,
                                                         std::string_view protocol) {
    if (!loaded_) {
        Load();
    }
    const auto found = names_.find(Key{port, LowerCase(protocol)});
    if (found == names_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void ServicesDatabase::Load() {
    loaded_ = true;
    std::ifstream file(path_);
    std::string text;
    while (std::getline(file, text)) {
        std::string_view line(text);
        line = line.substr(0, line.find('#'));
        const auto name = NextWord(line);
        const auto portAndProtocol = NextWord(line);
        const auto slash = portAndProtocol.find('/');
        // Skips lines without a name, without a slash, or with nothing after it, such as "http 80"
        // or "http 80/".
        if (name.empty() || slash == std::string_view::npos ||
            slash + 1 == portAndProtocol.size()) {
            continue;
        }
        // A port above 65535 or with any non-digit, like "80x/tcp", does not parse and the line is
        // skipped.
        const auto port = ParseWholeNumber<std::uint16_t>(portAndProtocol.substr(0, slash));
        if (!port) {
            continue;
        }
        // try_emplace keeps the first line for a port and protocol.
        names_.try_emplace(Key{*port, LowerCase(portAndProtocol.substr(slash + 1))},
                           std::string(name));
    }
}

}  // namespace konnexa
