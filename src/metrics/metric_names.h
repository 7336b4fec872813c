#pragma once

#include <string_view>

// The names of the figures konnexa-log exports and what each means, after the collectors'
// conventions: one prefix, base units, "_total" on counters. Help texts are English, as every
// collector's are.
namespace konnexa::metrics {

struct MetricName {
    std::string_view name;
    std::string_view type;  // "gauge" or "counter"
    std::string_view help;
};

inline constexpr MetricName kEndpoints{
    "konnexa_endpoints", "gauge",
    "Endpoints in the system's socket tables, by protocol and address family."};
inline constexpr MetricName kTcpConnections{
    "konnexa_tcp_connections", "gauge",
    "TCP endpoints of both address families, by state (listening ones included)."};
inline constexpr MetricName kProgramTcpConnections{
    "konnexa_program_tcp_connections", "gauge",
    "TCP endpoints of a program in any state but listening."};
inline constexpr MetricName kProgramTcpListeners{"konnexa_program_tcp_listeners", "gauge",
                                                 "Listening TCP endpoints of a program."};
inline constexpr MetricName kProgramUdpEndpoints{"konnexa_program_udp_endpoints", "gauge",
                                                 "UDP endpoints of a program."};
inline constexpr MetricName kProgramTcpSentBytes{
    "konnexa_program_tcp_sent_bytes_total", "counter",
    "TCP payload a program sent since counting began; closed connections keep counting."};
inline constexpr MetricName kProgramTcpReceivedBytes{
    "konnexa_program_tcp_received_bytes_total", "counter",
    "TCP payload a program received since counting began; closed connections keep counting."};
inline constexpr MetricName kRefreshes{"konnexa_refreshes_total", "counter",
                                       "Refreshes of the socket tables since the start."};
inline constexpr MetricName kRefreshDuration{"konnexa_refresh_duration_seconds", "gauge",
                                             "Duration of the last refresh of the socket tables."};
inline constexpr MetricName kLostDestroyNotifications{
    "konnexa_destroy_notifications_lost_total", "counter",
    "Notifications of closed TCP connections the system dropped; those connections count with "
    "their last read figures."};
inline constexpr MetricName kBuildInfo{"konnexa_build_info", "gauge",
                                       "Always 1; the label version is the program's version."};

// Label values. A program is named by its executable's file name, or by its path where two
// programs share a name or the name is one of these.
inline constexpr std::string_view kProgramOther = "other";
inline constexpr std::string_view kProgramSystem = "system";
inline constexpr std::string_view kProgramUnassigned = "unassigned";

// The collectors' media type of the text format.
inline constexpr std::string_view kContentType = "text/plain; version=0.0.4; charset=utf-8";

}  // namespace konnexa::metrics
