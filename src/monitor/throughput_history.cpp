#include "monitor/throughput_history.h"

#include <set>

namespace konnexa {
namespace {

// What a 32-bit counter grew by between two readings, or none when it went back. A counter
// read a few seconds apart can only have wrapped from the top quarter of its range into the
// bottom quarter; any other step back is a reset (the adapter was made anew), which must not
// count as four billion bytes.
std::optional<std::uint32_t> Growth(std::uint32_t before, std::uint32_t after) {
    if (after >= before) {
        return after - before;
    }
    constexpr std::uint32_t kQuarter = 0x40000000u;
    if (before >= 3 * kQuarter && after < kQuarter) {
        return after - before;  // modulo 2^32
    }
    return std::nullopt;
}

}  // namespace

void ThroughputRing::Add(const ThroughputSample& sample) {
    samples_[next_] = sample;
    next_ = (next_ + 1) % kCapacity;
    if (size_ < kCapacity) {
        ++size_;
    }
}

std::vector<ThroughputSample> ThroughputRing::Samples() const {
    std::vector<ThroughputSample> ordered;
    ordered.reserve(size_);
    const std::size_t first = (next_ + kCapacity - size_) % kCapacity;
    for (std::size_t i = 0; i < size_; ++i) {
        ordered.push_back(samples_[(first + i) % kCapacity]);
    }
    return ordered;
}

const ThroughputSample* ThroughputRing::Latest() const {
    return size_ == 0 ? nullptr : &samples_[(next_ + kCapacity - 1) % kCapacity];
}

void ThroughputHistory::Take(std::span<const MibIfRow> adapters, std::int64_t now) {
    ThroughputSample total{now, 0, 0};
    bool anyRate = false;
    std::set<std::uint32_t> present;
    for (const MibIfRow& row : adapters) {
        if (!present.insert(row.dwIndex).second) {
            continue;  // an index listed twice counts once
        }
        AdapterState& state = adapters_[row.dwIndex];
        const std::int64_t elapsed = now - state.readAt;
        if (state.counting && elapsed > 0 && elapsed <= kLongestGap) {
            const auto in = Growth(state.inOctets, row.dwInOctets);
            const auto out = Growth(state.outOctets, row.dwOutOctets);
            if (in && out) {
                const double seconds = static_cast<double>(elapsed) / 1000.0;
                const ThroughputSample sample{now, *in / seconds, *out / seconds};
                state.ring.Add(sample);
                total.receivedPerSecond += sample.receivedPerSecond;
                total.sentPerSecond += sample.sentPerSecond;
                anyRate = true;
            }
        }
        state.inOctets = row.dwInOctets;
        state.outOctets = row.dwOutOctets;
        state.readAt = now;
        state.counting = true;
    }
    std::erase_if(adapters_, [&](const auto& entry) { return !present.contains(entry.first); });
    totalCurrent_ = anyRate;
    if (anyRate) {
        total_.Add(total);
    }
}

void ThroughputHistory::Pause() {
    for (auto& [index, state] : adapters_) {
        state.counting = false;
    }
    totalCurrent_ = false;
}

const ThroughputRing* ThroughputHistory::Adapter(std::uint32_t index) const {
    const auto found = adapters_.find(index);
    return found == adapters_.end() ? nullptr : &found->second.ring;
}

std::optional<ThroughputSample> ThroughputHistory::Current() const {
    if (!totalCurrent_) {
        return std::nullopt;
    }
    return *total_.Latest();
}

}  // namespace konnexa
