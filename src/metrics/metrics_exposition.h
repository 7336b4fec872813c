#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "metrics/endpoint_tally.h"
#include "usage/usage_counter.h"

namespace konnexa {

// The default number of programs that get figures of their own.
inline constexpr std::size_t kDefaultMetricsPrograms = 20;

// What one refresh gives the exported figures.
struct MetricsRefresh {
    EndpointTally endpoints;
    // What each program moved over TCP since the counting began; nothing where the system gives
    // no byte figures, so that the byte metrics are left out rather than shown as 0.
    std::optional<std::vector<ProgramUsage>> traffic;
    std::uint64_t refreshes = 0;
    double refreshSeconds = 0;  // the last refresh's duration
    // Ends of connections the system dropped; nothing where it tells no ends.
    std::optional<std::uint64_t> lostEnds;
    std::string version;
};

// Writes each refresh's figures in the collectors' text exposition format (version 0.0.4).
// The topPrograms programs that moved most over TCP (ties: most endpoints, then the name) have
// labels of their own, the rest are summed under "other"; no label ever holds a process id, an
// address or a port. The byte counters of "other" only grow: a program counts into them only
// what it moved while it was not among the top ones.
class MetricsExposition {
public:
    explicit MetricsExposition(std::size_t topPrograms = kDefaultMetricsPrograms);

    std::string Text(const MetricsRefresh& refresh);

private:
    struct Moved {
        std::uint64_t sent = 0;
        std::uint64_t received = 0;
    };

    std::size_t topPrograms_;
    // What each program had moved at the last refresh, and what "other" has summed.
    std::unordered_map<std::string, Moved> lastMoved_;
    Moved otherMoved_;
    // Once a program has been summed under "other", its series stays.
    bool otherShown_ = false;
};

}  // namespace konnexa
