// Holds a given number of established TCP connections on loopback addresses, spread over
// several processes (a process may hold only so many descriptors), until its standard input
// closes or it is told to stop. Gives the endpoint benchmarks and the comparisons with ss a
// large socket table: worker k listens on 127.0.10.(k+1) and connects to itself; with "6"
// every worker listens on a port of its own on ::1 and its connections are IPv6 ones.
//
//   loopback_connections COUNT [PROCESSES [6]]
//
// It prints one line "ready: COUNT connections in PROCESSES processes: PID PID ..." when all
// connections stand.

#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

namespace {

constexpr int kBatch = 1000;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "loopback_connections: %s: %s\n", what, std::strerror(errno));
    ::_exit(1);
}

int ParseCount(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && value > 0 ? value : 0;
}

// How many ephemeral ports one destination can be connected from.
int LocalPortCount() {
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    int low = 0;
    int high = 0;
    return range >> low >> high && high >= low ? high - low + 1 : 0;
}

void RaiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// The address worker index listens on, port 0 for the kernel's choice.
sockaddr_storage ListenAddress(int index, bool ipv6, socklen_t& length) {
    sockaddr_storage storage{};
    if (ipv6) {
        auto* address = reinterpret_cast<sockaddr_in6*>(&storage);
        address->sin6_family = AF_INET6;
        address->sin6_addr = in6addr_loopback;
        length = sizeof(sockaddr_in6);
    } else {
        auto* address = reinterpret_cast<sockaddr_in*>(&storage);
        address->sin_family = AF_INET;
        address->sin_addr.s_addr =
            htonl((127u << 24) | (10u << 8) | static_cast<unsigned>(index + 1));
        length = sizeof(sockaddr_in);
    }
    return storage;
}

// Opens count connections to its own listener, keeps them and reports when they stand.
[[noreturn]] void RunWorker(int index, int count, bool ipv6, int readyFd) {
    // Ends on SIGTERM, and with the parent however the parent ends.
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    RaiseDescriptorLimit();
    const int family = ipv6 ? AF_INET6 : AF_INET;
    socklen_t size = 0;
    sockaddr_storage address = ListenAddress(index, ipv6, size);
    const int listener = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t length = size;
    if (listener < 0 || ::bind(listener, reinterpret_cast<const sockaddr*>(&address), size) != 0 ||
        ::listen(listener, kBatch) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        Fail("listen");
    }
    for (int done = 0; done < count;) {
        const int batch = std::min(kBatch, count - done);
        for (int i = 0; i < batch; ++i) {
            const int client = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (client < 0 ||
                ::connect(client, reinterpret_cast<const sockaddr*>(&address), size)) {
                Fail("connect");
            }
        }
        for (int i = 0; i < batch; ++i) {
            if (::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) < 0) {
                Fail("accept");
            }
        }
        done += batch;
    }
    const char ready = 1;
    if (::write(readyFd, &ready, 1) != 1) {
        Fail("report");
    }
    for (;;) {
        ::pause();
    }
}

void StopReading(int) {}

}  // namespace

int main(int argc, char** argv) {
    const int total = argc > 1 ? ParseCount(argv[1]) : 0;
    const int processes = argc > 2 ? ParseCount(argv[2]) : 6;
    const bool ipv6 = argc > 3 && std::string_view(argv[3]) == "6";
    if (total == 0 || processes == 0 || processes > 250 ||
        (argc > 3 && !ipv6 && std::string_view(argv[3]) != "4")) {
        std::fprintf(stderr, "usage: loopback_connections COUNT [PROCESSES (1-250) [4|6]]\n");
        return 2;
    }
    const int perProcess = (total + processes - 1) / processes;
    if (perProcess > LocalPortCount()) {
        std::fprintf(stderr,
                     "loopback_connections: %d connections per process exceed the local "
                     "port range; use more processes\n",
                     perProcess);
        return 2;
    }
    RaiseDescriptorLimit();
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    if (static_cast<rlim_t>(perProcess) * 2 + 16 > limit.rlim_cur) {
        std::fprintf(stderr,
                     "loopback_connections: %d connections need %d descriptors per "
                     "process, more than the limit of %llu; use more processes\n",
                     perProcess, perProcess * 2 + 16,
                     static_cast<unsigned long long>(limit.rlim_cur));
        return 2;
    }

    // SIGTERM and SIGINT interrupt the wait below, so that the workers are ended too.
    struct sigaction stop {};
    stop.sa_handler = StopReading;
    ::sigaction(SIGTERM, &stop, nullptr);
    ::sigaction(SIGINT, &stop, nullptr);

    int ready[2];
    if (::pipe(ready) != 0) {
        Fail("pipe");
    }
    std::vector<pid_t> workers;
    for (int k = 0; k < processes; ++k) {
        const int count = total / processes + (k < total % processes ? 1 : 0);
        const pid_t pid = ::fork();
        if (pid < 0) {
            Fail("fork");
        }
        if (pid == 0) {
            ::close(ready[0]);
            RunWorker(k, count, ipv6, ready[1]);
        }
        workers.push_back(pid);
    }
    ::close(ready[1]);

    int standing = 0;
    char byte = 0;
    while (standing < processes && ::read(ready[0], &byte, 1) == 1) {
        ++standing;
    }
    if (standing == processes) {
        std::printf("ready: %d connections in %d processes:", total, processes);
        for (const pid_t pid : workers) {
            std::printf(" %d", static_cast<int>(pid));
        }
        std::printf("\n");
        std::fflush(stdout);
        // Holds until standard input closes, or until SIGTERM or SIGINT ends this process.
        char input[256];
        while (::read(STDIN_FILENO, input, sizeof input) > 0) {
        }
    }
    for (const pid_t pid : workers) {
        ::kill(pid, SIGTERM);
    }
    for (const pid_t pid : workers) {
        ::waitpid(pid, nullptr, 0);
    }
    return standing == processes ? 0 : 1;
}
