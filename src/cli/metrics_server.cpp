#include "cli/metrics_server.h"

#include <civetweb.h>

#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "metrics/metric_names.h"

namespace konnexa {

namespace {

// A few connections are served at once and a few more wait in line, each accepted one within a
// time limit and with a bounded request (a scrape is one short line and a few headers); more
// wait in the system's queue of the listening socket. A connection is closed after its answer,
// so that an idle collector holds no thread: a client that stalls holds one for two seconds at
// most.
constexpr const char* kServingThreads = "8";
constexpr const char* kWaitingConnections = "32";
constexpr const char* kLargestRequest = "8192";
constexpr const char* kRequestTimeoutMs = "2000";

void Respond(mg_connection* connection, int status, std::string_view reason,
             std::string_view contentType, std::string_view extraHeaders, std::string_view body,
             bool withBody) {
    std::string header = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
                         "\r\nContent-Type: " + std::string(contentType) +
                         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
                         std::string(extraHeaders) + "\r\n";
    mg_write(connection, header.data(), header.size());
    if (withBody && !body.empty()) {
        mg_write(connection, body.data(), body.size());
    }
}

}  // namespace

class MetricsServer::Impl {
public:
    ~Impl() {
        if (context_) {
            mg_stop(context_);
        }
    }

    bool Start(const MetricsListenAddress& address) {
        if (address.host.find(':') != std::string::npos && !ServesIpv6()) {
            return false;
        }
        const std::string port = ListenAddressText(address);
        const char* options[] = {"listening_ports",
                                 port.c_str(),
                                 "num_threads",
                                 kServingThreads,
                                 "connection_queue",
                                 kWaitingConnections,
                                 "max_request_size",
                                 kLargestRequest,
                                 "request_timeout_ms",
                                 kRequestTimeoutMs,
                                 "enable_keep_alive",
                                 "no",
                                 nullptr};
        mg_callbacks callbacks{};
        callbacks.begin_request = [](mg_connection* connection) {
            auto* self = static_cast<Impl*>(mg_get_user_data(mg_get_context(connection)));
            return self->Answer(connection);
        };
        // The library's own messages (a port that is taken) are not the program's: the caller
        // tells what failed.
        callbacks.log_message = [](const mg_connection*, const char*) { return 1; };
        context_ = mg_start(&callbacks, this, options);
        return context_ != nullptr;
    }

    void Publish(std::string text) {
        auto shared = std::make_shared<const std::string>(std::move(text));
        std::lock_guard lock(mutex_);
        text_ = std::move(shared);
    }

private:
    // Answers every request itself, so that the library serves no file and lists no folder.
    // Returns the status code, which tells the library the request was handled.
    int Answer(mg_connection* connection) {
        const mg_request_info* request = mg_get_request_info(connection);
        const std::string_view method = request->request_method ? request->request_method : "";
        const std::string_view path = request->local_uri ? request->local_uri : "";
        const bool head = method == "HEAD";
        constexpr std::string_view kPlain = "text/plain; charset=utf-8";
        if (path != "/metrics") {
            Respond(connection, 404, "Not Found", kPlain, {}, "Not Found\n", !head);
            return 404;
        }
        if (method != "GET" && !head) {
            Respond(connection, 405, "Method Not Allowed", kPlain, "Allow: GET, HEAD\r\n",
                    "Method Not Allowed\n", true);
            return 405;
        }
        std::shared_ptr<const std::string> text;
        {
            std::lock_guard lock(mutex_);
            text = text_;
        }
        if (!text) {
            // Before the first refresh there is nothing to tell yet.
            Respond(connection, 503, "Service Unavailable", kPlain, {}, "Service Unavailable\n",
                    !head);
            return 503;
        }
        Respond(connection, 200, "OK", metrics::kContentType, {}, *text, !head);
        return 200;
    }

    mg_context* context_ = nullptr;
    std::mutex mutex_;
    std::shared_ptr<const std::string> text_;
};

MetricsServer::MetricsServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

MetricsServer::~MetricsServer() = default;

std::unique_ptr<MetricsServer> MetricsServer::Start(const MetricsListenAddress& address) {
    auto impl = std::make_unique<Impl>();
    if (!impl->Start(address)) {
        return nullptr;
    }
    return std::unique_ptr<MetricsServer>(new MetricsServer(std::move(impl)));
}

bool MetricsServer::ServesIpv6() {
    // The library may have been built without IPv6 (Debian's is).
    constexpr unsigned kIpv6Feature = 8;
    return mg_check_feature(kIpv6Feature) != 0;
}

void MetricsServer::Publish(std::string text) {
    impl_->Publish(std::move(text));
}

std::string ListenAddressText(const MetricsListenAddress& address) {
    const bool ipv6 = address.host.find(':') != std::string::npos;
    return (ipv6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(address.port);
}

}  // namespace konnexa
