#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "platform/network_table_rows.h"

namespace konnexa {

// Bytes per second of one direction pair, between two readings of the adapter counters.
struct ThroughputSample {
    std::int64_t takenAt = 0;  // milliseconds of the sampler's clock, at the later reading
    double receivedPerSecond = 0;
    double sentPerSecond = 0;
};

// A fixed ring of the latest samples: it never grows, the oldest sample gives way.
class ThroughputRing {
public:
    static constexpr std::size_t kCapacity = 300;  // five minutes at one sample a second

    void Add(const ThroughputSample& sample);
    std::size_t Size() const { return size_; }
    // The samples, oldest first.
    std::vector<ThroughputSample> Samples() const;
    const ThroughputSample* Latest() const;

private:
    std::array<ThroughputSample, kCapacity> samples_{};
    std::size_t next_ = 0;
    std::size_t size_ = 0;
};

// The traffic of the machine's adapters over the last minutes, from their byte counters read
// once a second: for all adapters together and for each one. The counters are 32-bit and may
// wrap; a counter that wrapped counts on, one that went back (the adapter was reset or made
// anew under its index) and a reading after a long pause start afresh, so that neither shows
// as a spike. An adapter that is gone takes its history with it and leaves the sum at once.
class ThroughputHistory {
public:
    // Readings further apart than this are not turned into a rate (the window was hidden, the
    // machine slept): the next reading starts afresh.
    static constexpr std::int64_t kLongestGap = 5000;

    // Takes the adapters' counters, read at now (milliseconds of a steady clock).
    void Take(std::span<const MibIfRow> adapters, std::int64_t now);
    // Forgets the last reading, so that the next one starts afresh (after a pause of sampling).
    void Pause();

    const ThroughputRing& Total() const { return total_; }
    // The history of one adapter; null for an index with none.
    const ThroughputRing* Adapter(std::uint32_t index) const;
    // The current rates of all adapters together; none before two readings in a row.
    std::optional<ThroughputSample> Current() const;

private:
    struct AdapterState {
        std::uint32_t inOctets = 0;
        std::uint32_t outOctets = 0;
        std::int64_t readAt = 0;
        bool counting = false;  // the last reading can be compared with the next
        ThroughputRing ring;
    };

    std::map<std::uint32_t, AdapterState> adapters_;
    ThroughputRing total_;
    bool totalCurrent_ = false;
};

}  // namespace konnexa
