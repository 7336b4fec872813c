#pragma once

#include <memory>
#include <string>

#include "cli/log_command_options.h"

namespace konnexa {

// Serves the figures of the last refresh at GET and HEAD /metrics, on threads of its own: a
// scrape copies the text that Publish put in place and never reads the system, and a slow or
// stalled client never holds up a refresh. Any other path is 404, any other method 405.
// Connections are served a few at a time, each within read and write time limits and a
// bounded request; more wait in the system's queue of the listening socket.
class MetricsServer {
public:
    // Listens on the address; null when it cannot be bound (the port taken, an address that is
    // not this machine's, an IPv6 address where the HTTP library has no IPv6).
    static std::unique_ptr<MetricsServer> Start(const MetricsListenAddress& address);
    // Whether an IPv6 address can be listened on: the HTTP library may lack IPv6.
    static bool ServesIpv6();
    // Stops listening and waits for the connections being served.
    ~MetricsServer();
    MetricsServer(const MetricsServer&) = delete;
    MetricsServer& operator=(const MetricsServer&) = delete;

    // The text the next scrapes answer with.
    void Publish(std::string text);

    class Impl;

private:
    explicit MetricsServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The address as a text for messages: 127.0.0.1:9100, [::1]:9100.
std::string ListenAddressText(const MetricsListenAddress& address);

}  // namespace konnexa
