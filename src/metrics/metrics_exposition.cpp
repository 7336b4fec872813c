/*
 * Turns one refresh's endpoint tally and per-program byte totals into the collectors' text
 * exposition. Text merges both sources into one entry per program key, ranks the entries, labels
 * them, keeps the first topPrograms_ under their labels and folds the rest into "other". It then
 * writes the endpoint, TCP state, per-program, refresh and build families in a fixed order. Across
 * calls the object keeps each key's highest byte totals and the running bytes of "other", so the
 * "other" counters only grow as long as calls come from one counting.
 */
#include "metrics/metrics_exposition.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <string_view>
#include <unordered_set>

#include "metrics/metric_names.h"
#include "platform/path_syntax.h"
#include "support/utf8_text.h"
#include "usage/usage_delta.h"

namespace konnexa {

namespace {

// The TCP states by their number, as the collectors' label values spell them.
constexpr std::array<std::string_view, 12> kStateLabels = {
    "",           "closed",     "listen",     "syn_sent", "syn_received", "established",
    "fin_wait_1", "fin_wait_2", "close_wait", "closing",  "last_ack",     "time_wait"};

// A label value as the text format quotes it: backslash, double quote and line feed escaped.
// Control characters and bytes that are not UTF-8 (a file name may hold any) are made visible
// first, so that the value is the UTF-8 the format asks for.
std::string Quoted(std::string_view value) {
    std::string quoted = "\"";
    for (const char c : DisplaySafeText(value)) {
        if (c == '\\' || c == '"') {
            quoted += '\\';
        }
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

void AppendNumber(std::string& out, std::uint64_t value) {
    // 24 characters hold the 20 digits of the largest 64-bit value.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void AppendNumber(std::string& out, double value) {
    // to_chars with no format gives the shortest text that reads back to the same double, e.g.
    // 0.25 for a quarter second.
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void AppendHeader(std::string& out, const metrics::MetricName& metric) {
    out.append("# HELP ").append(metric.name).append(" ").append(metric.help).append("\n");
    out.append("# TYPE ").append(metric.name).append(" ").append(metric.type).append("\n");
}

template <typename Number>
void AppendSample(std::string& out, const metrics::MetricName& metric, std::string_view labels,
                  Number value) {
    out.append(metric.name);
    if (!labels.empty()) {
        out.append("{").append(labels).append("}");
    }
    out += ' ';
    AppendNumber(out, value);
    out += '\n';
}

// One program's figures under its label.
struct ProgramFigures {
    std::uint64_t tcpConnections = 0;
    std::uint64_t tcpListeners = 0;
    std::uint64_t udpEndpoints = 0;
    std::uint64_t sent = 0;
    std::uint64_t received = 0;
};

// What ranks the programs: most traffic first, then most endpoints, then the key.
struct Ranked {
    std::string key;
    ProgramFigures figures;

    std::uint64_t Traffic() const { return figures.sent + figures.received; }
    std::uint64_t Endpoints() const {
        return figures.tcpConnections + figures.tcpListeners + figures.udpEndpoints;
    }
};

// Program keys are unique after the merge in Text, so no two entries compare equal and the
// unstable sort still gives one order. E.g. two programs at 500 bytes with 3 and 1 endpoints: the
// one with 3 comes first.
bool RanksBefore(const Ranked& a, const Ranked& b) {
    if (a.Traffic() != b.Traffic()) {
        return a.Traffic() > b.Traffic();
    }
    if (a.Endpoints() != b.Endpoints()) {
        return a.Endpoints() > b.Endpoints();
    }
    return a.key < b.key;
}

bool IsReservedLabel(std::string_view name) {
    return name == metrics::kProgramOther || name == metrics::kProgramSystem ||
           name == metrics::kProgramUnassigned;
}

// The label of each program: its file name, or its key where another program of the refresh
// has the same file name or the name is one the exporter gives itself.
std::vector<std::string> ProgramLabels(const std::vector<Ranked>& programs) {
    std::unordered_map<std::string, std::size_t> nameCount;
    std::vector<std::string> names;
    names.reserve(programs.size());
    for (const Ranked& program : programs) {
        std::string name;
        if (program.key == kUsageProgramSystem) {
            name = metrics::kProgramSystem;
        } else if (program.key == kUsageProgramUnassigned) {
            name = metrics::kProgramUnassigned;
        } else {
            const std::string_view key = program.key;
            // find_last_of gives npos when there is no separator, and npos + 1 wraps to 0, so a
            // bare file name is kept whole. A key that ends in a separator gives an empty name.
            name = key.substr(key.find_last_of(kNativePaths.separators) + 1);
            // An empty name or one of the exporter's own labels would be mistaken for a summed
            // series, so the whole key stands in.
            if (name.empty() || IsReservedLabel(name)) {
                name = program.key;
            }
        }
        ++nameCount[name];
        names.push_back(std::move(name));
    }
    // Runs after every name has been counted. A name held by more than one program reverts to each
    // program's key, e.g. two paths ending in the same file name both show their paths. System and
    // unassigned keep their fixed labels.
    for (std::size_t i = 0; i < programs.size(); ++i) {
        const bool special =
            programs[i].key == kUsageProgramSystem || programs[i].key == kUsageProgramUnassigned;
        if (!special && nameCount[names[i]] > 1) {
            names[i] = programs[i].key;
        }
    }
    return names;
}

}  // namespace

MetricsExposition::MetricsExposition(std::size_t topPrograms) : topPrograms_(topPrograms) {}

std::string MetricsExposition::Text(const MetricsRefresh& refresh) {
    const EndpointTally& tally = refresh.endpoints;
    const bool bytesKnown = refresh.traffic.has_value();

    // Every program that has endpoints now or has moved bytes since the counting began.
    std::vector<Ranked> programs;
    std::unordered_map<std::string, std::size_t> index;
    // Returns the figures of a key, appending a zeroed entry the first time. The index holds
    // positions rather than references because push_back may move the vector's elements.
    const auto entry = [&](const std::string& key) -> ProgramFigures& {
        const auto [found, added] = index.try_emplace(key, programs.size());
        if (added) {
            programs.push_back({key, {}});
        }
        return programs[found->second].figures;
    };
    for (const ProgramEndpoints& program : tally.programs) {
        ProgramFigures& figures = entry(program.program);
        figures.tcpConnections = program.tcpConnections;
        figures.tcpListeners = program.tcpListeners;
        figures.udpEndpoints = program.udpEndpoints;
    }
    // Without byte figures every sent and received stays 0, so the ranking falls back to endpoints
    // and then keys.
    if (bytesKnown) {
        for (const ProgramUsage& usage : *refresh.traffic) {
            ProgramFigures& figures = entry(usage.program);
            figures.sent = usage.bytesSent;
            figures.received = usage.bytesReceived;
        }
    }
    std::sort(programs.begin(), programs.end(), RanksBefore);
    const std::vector<std::string> labels = ProgramLabels(programs);

    // The top ones by their labels (two keys that look alike once made fit to show share one),
    // the rest into "other", whose bytes grow by what each of them moved since the refresh before.
    std::map<std::string, ProgramFigures> shown;
    ProgramFigures other;
    bool otherNow = false;
    for (std::size_t i = 0; i < programs.size(); ++i) {
        const Ranked& program = programs[i];
        // An entry is made for every program of every refresh, the top ones included. A program
        // that later drops out of the top counts into "other" only what it moves beyond its totals
        // at that point.
        Moved& last = lastMoved_[program.key];
        if (i < topPrograms_) {
            // Programs with different keys can get the same label, and then their figures add up
            // in one series.
            ProgramFigures& figures = shown[labels[i]];
            figures.tcpConnections += program.figures.tcpConnections;
            figures.tcpListeners += program.figures.tcpListeners;
            figures.udpEndpoints += program.figures.udpEndpoints;
            figures.sent += program.figures.sent;
            figures.received += program.figures.received;
        } else {
            otherNow = true;
            other.tcpConnections += program.figures.tcpConnections;
            other.tcpListeners += program.figures.tcpListeners;
            other.udpEndpoints += program.figures.udpEndpoints;
            // Only growth since the last refresh is added, and min stops a total that went down
            // from wrapping. E.g. last 1000 and now 1500 adds 500; now 800 adds 0.
            otherMoved_.sent += program.figures.sent - std::min(last.sent, program.figures.sent);
            otherMoved_.received +=
                program.figures.received - std::min(last.received, program.figures.received);
        }
        // max keeps the mark from falling. After a drop from 1500 to 200, nothing counts into
        // "other" until the total passes 1500 again.
        last.sent = std::max(last.sent, program.figures.sent);
        last.received = std::max(last.received, program.figures.received);
    }
    // Sticky: once "other" has appeared, its series stays in every later output, even when all
    // programs fit the top.
    otherShown_ = otherShown_ || otherNow;

    std::string out;
    out.reserve(4096 + shown.size() * 512);

    bool anyTable = false;
    for (const auto& protocol : tally.endpoints) {
        for (const auto& count : protocol) {
            anyTable = anyTable || count.has_value();
        }
    }
    // The endpoint family is written only when some table was read, and then only the read tables'
    // samples. A table that failed is thus absent rather than 0.
    if (anyTable) {
        AppendHeader(out, metrics::kEndpoints);
        static constexpr std::string_view kProtocols[] = {"tcp", "udp"};
        static constexpr std::string_view kFamilies[] = {"ipv4", "ipv6"};
        for (std::size_t p = 0; p < 2; ++p) {
            for (std::size_t f = 0; f < 2; ++f) {
                if (const auto& count = tally.endpoints[p][f]) {
                    const std::string labelText = "protocol=\"" + std::string(kProtocols[p]) +
                                                  "\",family=\"" + std::string(kFamilies[f]) + "\"";
                    AppendSample(out, metrics::kEndpoints, labelText, *count);
                }
            }
        }
    }
    if (tally.tcpRead) {
        AppendHeader(out, metrics::kTcpConnections);
        // Starts at 1 to skip the empty label at index 0. Every state in the label table is
        // written, even when its count is 0.
        for (std::size_t state = 1; state < kStateLabels.size(); ++state) {
            AppendSample(out, metrics::kTcpConnections,
                         "state=\"" + std::string(kStateLabels[state]) + "\"",
                         tally.tcpStates[state]);
        }
    }

    // The per-program families, each with its programs and then "other".
    const auto perProgram = [&](const metrics::MetricName& metric, auto field,
                                std::uint64_t otherValue) {
        AppendHeader(out, metric);
        for (const auto& [label, figures] : shown) {
            AppendSample(out, metric, "program=" + Quoted(label), field(figures));
        }
        if (otherShown_) {
            AppendSample(out, metric, "program=\"" + std::string(metrics::kProgramOther) + "\"",
                         otherValue);
        }
    };
    // Each family lists the shown labels in std::map order, sorted by label rather than by rank,
    // then "other" once it has ever appeared.
    perProgram(
        metrics::kProgramTcpConnections, [](const ProgramFigures& f) { return f.tcpConnections; },
        other.tcpConnections);
    perProgram(
        metrics::kProgramTcpListeners, [](const ProgramFigures& f) { return f.tcpListeners; },
        other.tcpListeners);
    perProgram(
        metrics::kProgramUdpEndpoints, [](const ProgramFigures& f) { return f.udpEndpoints; },
        other.udpEndpoints);
    // Byte families appear only when the refresh carries byte figures, so they are missing instead
    // of 0 where the system gives none.
    if (bytesKnown) {
        perProgram(
            metrics::kProgramTcpSentBytes, [](const ProgramFigures& f) { return f.sent; },
            otherMoved_.sent);
        perProgram(
            metrics::kProgramTcpReceivedBytes, [](const ProgramFigures& f) { return f.received; },
            otherMoved_.received);
    }

    AppendHeader(out, metrics::kRefreshes);
    AppendSample(out, metrics::kRefreshes, {}, refresh.refreshes);
    AppendHeader(out, metrics::kRefreshDuration);
    AppendSample(out, metrics::kRefreshDuration, {}, refresh.refreshSeconds);
    // Written only when the refresh reports lost ends at all.
    if (refresh.lostEnds) {
        AppendHeader(out, metrics::kLostDestroyNotifications);
        AppendSample(out, metrics::kLostDestroyNotifications, {}, *refresh.lostEnds);
    }
    AppendHeader(out, metrics::kBuildInfo);
    // The version is quoted like a program label, since it goes into a label value.
    AppendSample(out, metrics::kBuildInfo, "version=" + Quoted(refresh.version), std::uint64_t{1});
    return out;
}

}  // namespace konnexa
