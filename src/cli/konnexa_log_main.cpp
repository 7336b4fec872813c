// konnexa-log: writes the machine's connection list as log blocks, one after each refresh.

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/log_command.h"
#include "cli/log_command_options.h"
#include "cli/metrics_export.h"
#include "cli/metrics_server.h"
#include "cli/usage_command.h"
#include "platform/command_line.h"
#include "platform/platform.h"
#include "platform/standard_streams.h"
#include "platform/termination_requests.h"
#include "support/version.h"
#include "texts/log_command.h"

int main(int argc, char** argv) {
    using namespace konnexa;
    // Before anything is opened, so that no file or descriptor of the program's own becomes
    // its standard output.
    const MissingStandardStreams missing = OpenMissingStandardStreams();

    const std::vector<std::string> words = CommandLineArguments(argc, argv);
    const std::vector<std::string_view> arguments(words.begin(), words.end());
    const auto parsed = ParseLogCommandLine(arguments);
    if (const auto* error = std::get_if<LogCommandError>(&parsed)) {
        WriteMessage(stderr, std::string(texts::kLogCommandPrefix) + error->message + "\n\n" +
                                 LogCommandUsage());
        return 2;
    }
    const auto& options = std::get<LogCommandOptions>(parsed);
    // Started with its standard output closed (">&-"): what is meant for it would go nowhere.
    if (missing.output && (options.help || options.version || options.outputFile.empty())) {
        WriteMessage(stderr, std::string(texts::kLogCommandPrefix) +
                                 texts::StandardOutputFailed(texts::kStandardOutputClosed) + "\n");
        return 1;
    }
    if (options.help) {
        WriteMessage(stdout, LogCommandUsage());
        return 0;
    }
    if (options.version) {
        std::printf("konnexa-log %s\n", VersionText(4).c_str());
        return 0;
    }

    if (options.usage) {
        // A report of the kept usage reads the database alone: no network, no monitor.
        PrepareStandardOutput();
        const int result = RunUsageCommand(options, stdout, stderr, std::time(nullptr));
        std::fflush(stdout);
        return result;
    }

    // The system's termination requests (SIGINT and SIGTERM; on Windows Ctrl+C and the
    // console's close) end the run after the block being written. Where they cannot be watched
    // they keep their default action rather than being lost.
    const auto stopRequests = WatchTerminationRequests();
    PrepareStandardOutput();

    Platform platform = MakeSystemPlatform();
    // Names are asked for only once the socket layer runs.
    if (!platform.host->StartSocketLayer()) {
        std::fputs(
            (std::string(texts::kLogCommandPrefix) + std::string(texts::kNetworkLayerFailed) + "\n")
                .c_str(),
            stderr);
        return 1;
    }
    const bool metrics = options.metricsListen || !options.metricsFile.empty();
    // The server listens before the first refresh, so that a port that is taken ends the run
    // at once.
    std::unique_ptr<MetricsServer> server;
    if (options.metricsListen) {
        const std::string address = ListenAddressText(*options.metricsListen);
        if (address.starts_with('[') && !MetricsServer::ServesIpv6()) {
            WriteMessage(stderr, std::string(texts::kLogCommandPrefix) +
                                     std::string(texts::kMetricsNoIpv6) + "\n");
            return 1;
        }
        server = MetricsServer::Start(*options.metricsListen);
        if (!server) {
            WriteMessage(stderr, std::string(texts::kLogCommandPrefix) +
                                     texts::MetricsListenFailed(address) + "\n");
            return 1;
        }
        if (!options.metricsListen->loopback) {
            WriteMessage(stderr, std::string(texts::kLogCommandPrefix) +
                                     texts::MetricsReadableByAnyone(address) + "\n");
        }
    }
    // The exported figures are tallied from the tables the monitor reads, on their way to it.
    std::unique_ptr<TallyingEndpointSource> tally;
    EndpointTableSource* endpoints = platform.endpoints.get();
    if (metrics) {
        tally = std::make_unique<TallyingEndpointSource>(*platform.endpoints, *platform.processes);
        endpoints = tally.get();
    }
    // The sums per process, and the usage counting, carry the traffic of the TCP connections
    // where the system gives it.
    if (options.byProcess || options.record || metrics) {
        platform.endpoints->SetTrafficWanted(true);
    }
    const auto monitor = std::make_unique<ConnectionMonitor>(
        MonitorSeams{*endpoints, *platform.resolver, *platform.services, *platform.processes});
    std::unique_ptr<UsageRecording> recording;
    if (options.record) {
        recording = std::make_unique<UsageRecording>(
            *monitor, *platform.endpoints, *platform.connectionEnds, *platform.processes,
            options.databaseFile, options.keepDays, stderr);
    }
    // The exported bytes are the usage counting's, the recording's where there is one.
    std::unique_ptr<LiveUsageCounting> counting;
    std::unique_ptr<MetricsExport> metricsExport;
    if (metrics) {
        if (!recording) {
            counting = std::make_unique<LiveUsageCounting>(
                *monitor, *platform.endpoints, *platform.connectionEnds, *platform.processes);
        }
        metricsExport = std::make_unique<MetricsExport>(
            options, *tally, recording ? &recording->Counting() : counting.get(), std::move(server),
            stderr);
    }
    const int result = RunLogCommand(options, *monitor, *platform.resolver, *platform.host, stdout,
                                     stderr, stopRequests->Notifier(), SystemLogTiming(),
                                     recording.get(), metricsExport.get());

    // The database is closed properly, so that no journal of it stays beside the file.
    recording.reset();
    // The process ends right after its last block: tearing down a list of a hundred thousand
    // rows and the resolver's threads would only delay that.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(result);
}
