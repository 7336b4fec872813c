#include "cli/metrics_server.h"

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "metrics/metric_names.h"
#include "platform/listening_socket.h"

namespace konnexa {

namespace {

// A few connections are served at once, a few more wait in line; beyond that the accepting
// thread waits, and new connections wait in the listening socket's queue of the system.
constexpr std::size_t kServingThreads = 4;
constexpr std::size_t kWaitingConnections = 16;
// A scrape is a short request: headers beyond a few kilobytes, a body, or a client that stays
// silent for seconds are no collector's.
constexpr time_t kReadTimeoutSeconds = 5;
constexpr time_t kWriteTimeoutSeconds = 5;
constexpr time_t kKeepAliveSeconds = 5;
constexpr std::size_t kKeepAliveRequests = 20;
constexpr std::size_t kLargestBody = 0;

// The connections' work for a fixed number of threads, with a bounded line of waiting ones.
class BoundedThreadPool final : public httplib::TaskQueue {
public:
    BoundedThreadPool() {
        for (std::size_t i = 0; i < kServingThreads; ++i) {
            threads_.emplace_back([this] { Work(); });
        }
    }

    void enqueue(std::function<void()> job) override {
        std::unique_lock lock(mutex_);
        spaceLeft_.wait(lock, [this] { return jobs_.size() < kWaitingConnections; });
        jobs_.push_back(std::move(job));
        jobWaiting_.notify_one();
    }

    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        jobWaiting_.notify_all();
        for (std::thread& thread : threads_) {
            thread.join();
        }
    }

private:
    void Work() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                jobWaiting_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty()) {
                    return;  // stopping, and every accepted connection has been served
                }
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            spaceLeft_.notify_one();
            job();
        }
    }

    std::mutex mutex_;
    std::condition_variable jobWaiting_;
    std::condition_variable spaceLeft_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace

class MetricsServer::Impl {
public:
    Impl() {
        server_.new_task_queue = [] { return new BoundedThreadPool; };
        server_.set_socket_options([](socket_t socket) {
            MakeListeningSocketExclusive(static_cast<std::uintptr_t>(socket));
        });
        server_.set_read_timeout(kReadTimeoutSeconds);
        server_.set_write_timeout(kWriteTimeoutSeconds);
        server_.set_keep_alive_timeout(kKeepAliveSeconds);
        server_.set_keep_alive_max_count(kKeepAliveRequests);
        server_.set_payload_max_length(kLargestBody);
        // Every request is answered here, before the library's own routing.
        server_.set_pre_routing_handler([this](const httplib::Request& request,
                                               httplib::Response& response) {
            Answer(request, response);
            return httplib::Server::HandlerResponse::Handled;
        });
    }

    bool Bind(const MetricsListenAddress& address) {
        return server_.bind_to_port(address.host, address.port);
    }

    void Run() {
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }

    void Stop() {
        server_.stop();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    void Publish(std::string text) {
        auto shared = std::make_shared<const std::string>(std::move(text));
        std::lock_guard lock(mutex_);
        text_ = std::move(shared);
    }

private:
    void Answer(const httplib::Request& request, httplib::Response& response) {
        if (request.path != "/metrics") {
            response.status = 404;
            response.set_content("Not Found\n", "text/plain; charset=utf-8");
            return;
        }
        if (request.method != "GET" && request.method != "HEAD") {
            response.status = 405;
            response.set_header("Allow", "GET, HEAD");
            response.set_content("Method Not Allowed\n", "text/plain; charset=utf-8");
            return;
        }
        std::shared_ptr<const std::string> text;
        {
            std::lock_guard lock(mutex_);
            text = text_;
        }
        if (!text) {
            // Before the first refresh there is nothing to tell yet.
            response.status = 503;
            response.set_content("Service Unavailable\n", "text/plain; charset=utf-8");
            return;
        }
        response.status = 200;
        response.set_content(*text, std::string(metrics::kContentType));
    }

    httplib::Server server_;
    std::thread thread_;
    std::mutex mutex_;
    std::shared_ptr<const std::string> text_;
};

MetricsServer::MetricsServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

MetricsServer::~MetricsServer() {
    impl_->Stop();
}

std::unique_ptr<MetricsServer> MetricsServer::Start(const MetricsListenAddress& address) {
    auto impl = std::make_unique<Impl>();
    if (!impl->Bind(address)) {
        return nullptr;
    }
    impl->Run();
    return std::unique_ptr<MetricsServer>(new MetricsServer(std::move(impl)));
}

void MetricsServer::Publish(std::string text) {
    impl_->Publish(std::move(text));
}

std::string ListenAddressText(const MetricsListenAddress& address) {
    const bool ipv6 = address.host.find(':') != std::string::npos;
    return (ipv6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(address.port);
}

}  // namespace konnexa
