// konnexa-log's refresh period, over the fake platform and a clock of the test's own: each read
// of the TCP table takes as long as the case says, and the times the reads start are compared
// with the period.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/log_command.h"
#include "fakes/fake_platform.h"
#include "monitor/connection_monitor.h"

namespace konnexa {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;
using testing::FakeEndpointSource;
using testing::FakeHostSystem;
using testing::FakeProcessSource;
using testing::FakeReverseResolver;
using testing::FakeServiceNames;

// A clock that moves only when the program waits or a refresh takes its time.
struct FakeClock {
    Clock::time_point now = Clock::time_point{} + 1000s;

    LogTiming Timing() {
        return {[this] { return now; },
                [this](std::span<const Notification* const>, Millis timeout) {
                    now += timeout;
                    return std::optional<std::size_t>();
                }};
    }
};

// A TCP table whose reads take the scripted durations (the last one again once they run out)
// and note when they started.
class SlowEndpointSource : public FakeEndpointSource {
public:
    SlowEndpointSource(FakeClock& clock, std::vector<Millis> costs)
        : clock_(clock), costs_(std::move(costs)) {
        PushTcp(TcpEndpointSnapshot{{}, true});
        PushUdp(UdpEndpointSnapshot{{}, true});
    }

    std::optional<TcpEndpointSnapshot> ReadTcpEndpoints() override {
        starts.push_back(std::chrono::duration_cast<Millis>(clock_.now - Clock::time_point{}) -
                         1000s);
        clock_.now += costs_[std::min(starts.size(), costs_.size()) - 1];
        return FakeEndpointSource::ReadTcpEndpoints();
    }

    std::vector<Millis> starts;  // since the clock's start

private:
    FakeClock& clock_;
    std::vector<Millis> costs_;
};

struct PeriodCase {
    const char* what;
    double intervalSeconds;
    std::vector<Millis> costs;
    std::vector<Millis> starts;

    friend void PrintTo(const PeriodCase& c, std::ostream* out) { *out << c.what; }
};

class LogPeriod : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(LogPeriod, RefreshesStartOnAFixedPeriodWithoutCatchingUp) {
    const PeriodCase& c = GetParam();
    FakeClock clock;
    SlowEndpointSource endpoints(clock, c.costs);
    FakeReverseResolver resolver;
    FakeServiceNames services;
    FakeProcessSource processes;
    FakeHostSystem host;
    ConnectionMonitor monitor({endpoints, resolver, services, processes});

    LogCommandOptions options;
    options.numeric = true;
    options.intervalSeconds = c.intervalSeconds;
    options.count = static_cast<long>(c.starts.size());
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), &std::fclose);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> err(std::tmpfile(), &std::fclose);
    ASSERT_EQ(RunLogCommand(options, monitor, resolver, host, out.get(), err.get(), nullptr,
                            clock.Timing()),
              0);

    EXPECT_EQ(endpoints.starts, c.starts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogPeriod,
    ::testing::Values(
        // A refresh's own time does not lengthen the period.
        PeriodCase{"quick", 1.0, {300ms}, {0ms, 1000ms, 2000ms, 3000ms, 4000ms}},
        PeriodCase{"varying",
                   0.2,
                   {10ms, 150ms, 40ms, 199ms, 0ms},
                   {0ms, 200ms, 400ms, 600ms, 800ms, 1000ms}},
        PeriodCase{"a whole period", 0.5, {500ms}, {0ms, 500ms, 1000ms, 1500ms}},
        // A refresh longer than the interval is followed at once; the period then goes on from
        // there, without a burst of refreshes to make up for the missed ones.
        PeriodCase{"one slow", 1.0, {300ms, 2500ms, 300ms}, {0ms, 1000ms, 3500ms, 4500ms, 5500ms}},
        PeriodCase{"all slow", 0.1, {250ms}, {0ms, 250ms, 500ms, 750ms}}),
    [](const ::testing::TestParamInfo<PeriodCase>& param) {
        std::string name = param.param.what;
        for (char& ch : name) {
            if (ch == ' ') {
                ch = '_';
            }
        }
        return name;
    });

}  // namespace
}  // namespace konnexa
