#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/service_names.h"

namespace konnexa {

// The services database file ("name port/protocol aliases... # comment" lines), read once on
// the first lookup. Ports are given in host byte order (80 for http). Where the file names a
// port and protocol twice, the first line counts, as with getservbyport. Lines that do not
// parse are skipped; a missing file gives no names. Meant for one thread (the window's): the
// first lookup fills the table without a lock.
class ServicesDatabase : public ServiceNameSource {
public:
    explicit ServicesDatabase(std::filesystem::path path = "/etc/services");

    std::optional<std::string> ServiceName(std::uint16_t port, std::string_view protocol) override;

private:
    struct Key {
        std::uint16_t port;
        std::string protocol;  // lower case

        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };

    void Load();

    std::filesystem::path path_;
    bool loaded_ = false;
    std::unordered_map<Key, std::string, KeyHash> names_;
};

}  // namespace konnexa
