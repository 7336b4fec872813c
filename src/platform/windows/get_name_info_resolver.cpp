/*
 * Reverse-resolves IPv4 and IPv6 addresses to host names through GetNameInfoW, builds a lookup
 * worker pool over such a lookup, and can forward each answer of the pool to a window as a posted
 * message. Each lookup fills a zeroed wide buffer and converts the name to UTF-8 only on success,
 * so name is left unchanged on any error.
 */
#include "platform/windows/get_name_info_resolver.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format on

#include <cstring>
#include <cwchar>

#include "platform/windows/wide_text.h"

namespace konnexa {

int SystemReverseLookup(std::uint32_t address, std::string& name) {
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    // The address is stored unchanged, so it must already be in network byte order.
    socketAddress.sin_addr.s_addr = address;
    wchar_t host[NI_MAXHOST] = {};
    const int result =
        GetNameInfoW(reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress, host,
                     NI_MAXHOST, nullptr, 0, NI_NAMEREQD);
    if (result != 0) {
        return result;  // the socket layer's error code
    }
    // wcsnlen keeps the length within the buffer even if no terminator is found.
    name = Utf8FromWide(std::wstring_view(host, wcsnlen(host, NI_MAXHOST)));
    return 0;
}

int SystemReverseLookup6(const Ipv6Address& address, std::string& name) {
    sockaddr_in6 socketAddress{};
    socketAddress.sin6_family = AF_INET6;
    std::memcpy(&socketAddress.sin6_addr, address.bytes.data(), address.bytes.size());
    // The scope id carries the zone that a link-local address needs to resolve.
    socketAddress.sin6_scope_id = address.scopeId;
    wchar_t host[NI_MAXHOST] = {};
    const int result =
        GetNameInfoW(reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress, host,
                     NI_MAXHOST, nullptr, 0, NI_NAMEREQD);
    if (result != 0) {
        return result;
    }
    name = Utf8FromWide(std::wstring_view(host, wcsnlen(host, NI_MAXHOST)));
    return 0;
}

std::unique_ptr<LookupWorkerPool> MakeGetNameInfoResolver(ReverseLookup lookup,
                                                          std::size_t threadCount,
                                                          LookupWorkerPool::OnShutdown onShutdown) {
    return std::make_unique<LookupWorkerPool>(
        std::move(lookup), LookupWorkerPool::ErrorCodes{WSAHOST_NOT_FOUND, WSANO_RECOVERY},
        threadCount, LookupWorkerPool::kDefaultMaxQueued, onShutdown);
}

void PostAnswersTo(LookupWorkerPool& pool, HWND window) {
    // An empty hook clears the previous one, so no further messages are posted.
    if (window == nullptr) {
        pool.SetAnswerHook({});
        return;
    }
    pool.SetAnswerHook([window](const LookupAnswer& answer) {
        const auto error = static_cast<WORD>(answer.error);
        // MAKELPARAM puts the error, cut to 16 bits, in the high word and leaves the low word
        // zero.
        PostMessageW(window, kHostNameReplyMessage, answer.handle, MAKELPARAM(0, error));
    });
}

}  // namespace konnexa
