// A server for the exactness test of the usage counting, a program of its own so that its
// connections have an owner the test can name. It listens on 127.0.0.1, writes its port (a
// 32-bit value in host order) to standard output, and serves one connection after another:
// it reads two 64-bit sizes (its answer's, then the request's that follows), reads the request,
// writes the answer, and closes once the client has finished.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace {

bool ReadAll(int fd, void* data, std::size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::recv(fd, bytes, size, 0);
        if (n <= 0) {
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void Serve(int fd) {
    std::uint64_t sizes[2] = {};
    if (!ReadAll(fd, sizes, sizeof sizes)) {
        return;
    }
    std::vector<char> buffer(65536);
    for (std::uint64_t left = sizes[1]; left > 0;) {
        const std::size_t part =
            left < buffer.size() ? static_cast<std::size_t>(left) : buffer.size();
        if (!ReadAll(fd, buffer.data(), part)) {
            return;
        }
        left -= part;
    }
    std::vector<char> answer(65536, 'a');
    for (std::uint64_t left = sizes[0]; left > 0;) {
        const std::size_t part =
            left < answer.size() ? static_cast<std::size_t>(left) : answer.size();
        if (!WriteAll(fd, answer.data(), part)) {
            return;
        }
        left -= part;
    }
    // Waits for the client's end of the stream, then closes.
    char byte;
    while (::recv(fd, &byte, 1, 0) > 0) {
    }
}

}  // namespace

int main() {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 ||
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 64) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return 1;
    }
    const std::uint32_t port = ntohs(address.sin_port);
    if (::write(1, &port, sizeof port) != static_cast<ssize_t>(sizeof port)) {
        return 1;
    }
    for (;;) {
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            continue;
        }
        Serve(connection);
        ::close(connection);
    }
}
