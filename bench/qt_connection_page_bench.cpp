// The Qt window's connection page over 100,000 connections on the offscreen platform: the
// steady refresh with change highlighting on and off in turn (2,000 connections change their
// state at each), without a filter and with one that lets a fifth of the rows through, each
// until the window has handled what followed it; and one step of the marks' fade. A plain
// program that prints its figures:
//
//   QT_QPA_PLATFORM=offscreen build/bin/qt_connection_page_bench [rounds]

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_machine.h"
#include "qt/app_test_support.h"
#include "qt/connection_extras.h"
#include "shell/command_ids.h"
#include "shell/main_shell.h"

namespace konnexa {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kConnections = 100'000;
constexpr std::size_t kChangeEvery = 50;

double MillisecondsSince(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

class PageBench {
public:
    PageBench()
        : tables_{bench::BusyTable(kConnections, kChangeEvery, false),
                  bench::BusyTable(kConnections, kChangeEvery, true)},
          form_(harness_.Create()) {
        form_.show();
        Parts(form_).actByName->setChecked(false);  // numbers: no lookups that never answer
        harness_.endpoints->PushUdp(UdpEndpointSnapshot{{}, true});
        harness_.endpoints->PushTcp(tables_[0]);
        const auto start = Clock::now();
        Parts(form_).Execute(Parts(form_).actRefresh);
        Settle();
        std::printf("first fill of %d connections: %.1f ms\n",
                    Parts(form_).ListView->model()->rowCount(), MillisecondsSince(start));
    }

    // Sets the filter field's text as a keystroke does, until the window has drawn the rows;
    // returns how long that took.
    double SetFilter(const char* text) {
        const auto start = Clock::now();
        Parts(form_).Extras().FilterField()->setText(QString::fromUtf8(text));
        Settle();  // the list's paint among the events
        return MillisecondsSince(start);
    }
    void SetHighlight(bool on) {
        QAction* command = Parts(form_).Command(CommandId::HighlightChanges);
        if (command->isChecked() != on) {
            command->trigger();
            Settle();
        }
    }
    // A refresh that flips the state of the changing connections, until the window is idle.
    double Refresh() {
        phase_ = !phase_;
        harness_.endpoints->PushTcp(tables_[phase_ ? 1 : 0]);
        const auto start = Clock::now();
        Parts(form_).Execute(Parts(form_).actRefresh);
        Settle();
        return MillisecondsSince(start);
    }
    double FadeStep() {
        const auto start = Clock::now();
        Parts(form_).Shell().FadeTimerFired();
        Settle();
        return MillisecondsSince(start);
    }
    int Shown() const { return Parts(form_).ListView->model()->rowCount(); }
    // The keyboard focus into the filter field, as a click or the shortcut puts it there before
    // the first keystroke; returns how long the window took.
    double EnterFilter() {
        const auto start = Clock::now();
        QApplication::setActiveWindow(&form_);
        Parts(form_).Extras().FilterField()->setFocus(Qt::MouseFocusReason);
        Settle();
        return MillisecondsSince(start);
    }

private:
    // The events the refresh posted, the paints among them.
    static void Settle() {
        QApplication::processEvents();
        QApplication::processEvents();
    }

    testing::FormHarness harness_;
    TcpEndpointSnapshot tables_[2];
    TMainForm& form_;
    bool phase_ = false;
};

}  // namespace
}  // namespace konnexa

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    konnexa::PageBench bench;
    // The filter field typed into key by key, over the whole list: each keystroke until the
    // list on the screen shows the rows it lets through.
    std::printf("focus into the filter field: %.1f ms\n", bench.EnterFilter());
    for (const std::string typed : {"93.0.1", "zzz"}) {
        std::string text;
        std::string times;
        for (const char key : typed) {
            text += key;
            const double milliseconds = bench.SetFilter(text.c_str());
            char figure[64];
            std::snprintf(figure, sizeof figure, " \"%s\" %.1f ms (%d rows);", text.c_str(),
                          milliseconds, bench.Shown());
            times += figure;
        }
        std::printf("keystrokes:%s cleared %.1f ms\n", times.c_str(), bench.SetFilter(""));
        std::fflush(stdout);
    }
    for (const char* filter : {"", "93.0.2"}) {
        bench.SetFilter(filter);
        std::vector<double> on;
        std::vector<double> off;
        std::vector<double> fade;
        for (int round = 0; round < rounds; ++round) {
            for (const bool highlight : {true, false}) {
                bench.SetHighlight(highlight);
                (highlight ? on : off).push_back(bench.Refresh());
                if (highlight) {
                    fade.push_back(bench.FadeStep());
                }
            }
        }
        std::printf(
            "filter \"%s\" (%d rows shown), median of %d: refresh with highlighting on %.1f ms, "
            "off %.1f ms, on / off %.3f; one step of the fade %.2f ms\n",
            filter, bench.Shown(), rounds, konnexa::Median(on), konnexa::Median(off),
            konnexa::Median(on) / konnexa::Median(off), konnexa::Median(fade));
        std::fflush(stdout);
    }
    return 0;
}
