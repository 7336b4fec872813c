// Holds a number of established loopback TCP connections open until its standard input closes
// or it is told to stop, so that benchmarks have a large socket table to read.
//
//   hold_connections ADDRESS COUNT
//
// Listens on ADDRESS (an address of 127.0.0.0/8) and connects COUNT clients to itself. Prints
// "ready" once every connection is established.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "hold_connections: %s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: hold_connections ADDRESS COUNT\n");
        return 2;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (inet_pton(AF_INET, argv[1], &address.sin_addr) != 1 ||
        (ntohl(address.sin_addr.s_addr) >> 24) != 127) {
        std::fprintf(stderr, "hold_connections: %s is not a loopback address\n", argv[1]);
        return 2;
    }
    const long count = std::strtol(argv[2], nullptr, 10);
    if (count <= 0) {
        std::fprintf(stderr, "hold_connections: bad count %s\n", argv[2]);
        return 2;
    }

    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    if (static_cast<rlim_t>(2 * count + 16) > limit.rlim_cur) {
        std::fprintf(stderr, "hold_connections: %ld connections need more than %lu files\n",
                     count, static_cast<unsigned long>(limit.rlim_cur));
        return 1;
    }

    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 ||
        listen(listener, 4096) < 0) {
        Fail("listen");
    }
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

    // Connect in batches no larger than the listen backlog and accept each batch at once.
    std::vector<int> sockets;
    sockets.reserve(static_cast<std::size_t>(2 * count));
    for (long done = 0; done < count;) {
        const long batch = std::min(count - done, 1000L);
        for (long i = 0; i < batch; ++i) {
            const int client = socket(AF_INET, SOCK_STREAM, 0);
            if (client < 0 ||
                connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
                Fail("connect");
            }
            sockets.push_back(client);
        }
        for (long i = 0; i < batch; ++i) {
            const int server = accept(listener, nullptr, nullptr);
            if (server < 0) {
                Fail("accept");
            }
            sockets.push_back(server);
        }
        done += batch;
    }

    std::printf("ready\n");
    std::fflush(stdout);

    char buffer[64];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    return 0;
}
