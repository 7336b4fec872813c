#include "cli/log_command.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>

#include "log/connection_log.h"
#include "monitor/connection_monitor.h"
#include "platform/file_text.h"
#include "platform/notification.h"

namespace konnexa {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The title line's status text: the hint of the connection page's refresh command.
constexpr std::string_view kStatusText = "Verbindungs Tabelle";

// Waits until the deadline, handing host-name answers to the monitor as they arrive. Returns
// false when the stop notification was raised. With untilResolved, returns early once no
// lookup is pending.
bool WaitAndResolve(ConnectionMonitor& monitor, ReverseResolver& resolver, const Notification* stop,
                    Clock::time_point deadline, bool untilResolved) {
    for (;;) {
        monitor.DrainLookupAnswers();
        if (untilResolved && monitor.PendingLookups() == 0) {
            return true;
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            return true;
        }
        const Notification* const watched[] = {stop, resolver.Notifier()};
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        const auto ready =
            WaitForNotification(watched, std::min<std::chrono::milliseconds>(left, 60'000ms));
        if (ready == 0u) {
            return false;
        }
    }
}

// Milliseconds with one decimal, written with a decimal comma like every number of the program.
std::string FormatMilliseconds(double milliseconds) {
    const auto tenths = static_cast<long long>(std::llround(milliseconds * 10.0));
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
}

// Waits longer than about thirty years are cut to that, so that the time point stays within
// what the clock can count (a larger one would overflow and the wait would end at once).
constexpr double kLongestWaitSeconds = 1e9;

Clock::time_point After(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                              std::min(seconds, kLongestWaitSeconds)));
}

}  // namespace

int RunLogCommand(const LogCommandOptions& options, ConnectionMonitor& monitor,
                  ReverseResolver& resolver, HostSystem& host, std::FILE* out, std::FILE* err,
                  const Notification* stop) {
    monitor.switches.allEndpoints = !options.established;
    monitor.switches.showUdp = !options.noUdp;
    monitor.switches.byName = !options.numeric;
    monitor.LocalHostName = host.HostName();

    bool stopping = false;
    for (long block = 1; options.count == 0 || block <= options.count; ++block) {
        if (block > 1 &&
            !WaitAndResolve(monitor, resolver, stop, After(options.intervalSeconds), false)) {
            break;
        }

        const auto started = Clock::now();
        monitor.UpdateConnectionList(monitor.List().Empty());
        const std::chrono::duration<double, std::milli> took = Clock::now() - started;

        if (options.stats) {
            const RefreshFigures figures = monitor.LastRefresh();
            std::fprintf(err, "Aktualisierung %ld: %s ms, %zu Zeilen, %zu neu, %zu entfernt\n",
                         block, FormatMilliseconds(took.count()).c_str(), figures.rows,
                         figures.added, figures.removed);
            std::fflush(err);
        }

        if (options.resolveWaitSeconds > 0 && monitor.switches.byName) {
            stopping =
                !WaitAndResolve(monitor, resolver, stop, After(options.resolveWaitSeconds), true);
        }

        const std::string dateTime = LocalLogDateTime(std::time(nullptr));
        if (options.outputFile.empty()) {
            const std::string text =
                FileText(ConnectionLogBlock(monitor.List(), kStatusText, dateTime));
            if (std::fwrite(text.data(), 1, text.size(), out) != text.size() ||
                std::fflush(out) != 0) {
                // A reader that has gone (a pipe into head) needs no message.
                if (errno != EPIPE) {
                    std::fprintf(err,
                                 "konnexa-log: Die Standardausgabe kann nicht geschrieben "
                                 "werden: %s\n",
                                 std::strerror(errno));
                }
                return 1;
            }
        } else if (const std::error_code error =
                       WriteConnectionLog(monitor.List(), kStatusText, 0, options.outputFile,
                                          !options.replace, dateTime)) {
            const std::string message = "konnexa-log: Die Datei \"" + options.outputFile +
                                        "\" kann nicht geschrieben werden: " + error.message() +
                                        "\n";
            std::fputs(FileText(message).c_str(), err);
            return 1;
        }

        if (stopping) {
            break;
        }
    }
    return 0;
}

}  // namespace konnexa
