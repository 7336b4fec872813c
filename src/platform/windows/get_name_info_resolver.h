#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/lookup_worker_pool.h"

namespace konnexa {

// The window message that carries a lookup's answer (WM_USER + 1): wParam is the request's
// handle, the high 16 bits of lParam its error code (0 on success). The receiver takes the
// answers themselves with TakeAnswers.
inline constexpr UINT kHostNameReplyMessage = WM_USER + 1;

// The socket layer's reverse lookup: GetNameInfoW with NI_NAMEREQD. Returns 0 and sets name,
// or the socket layer's error code.
int SystemReverseLookup(std::uint32_t address, std::string& name);
// The same for an IPv6 address, its zone in the scope id.
int SystemReverseLookup6(const Ipv6Address& address, std::string& name);

// The worker pool over GetNameInfoW, answering with the socket layer's codes.
std::unique_ptr<LookupWorkerPool> MakeGetNameInfoResolver(
    ReverseLookup lookup = SystemReverseLookup,
    std::size_t threadCount = LookupWorkerPool::kDefaultThreadCount,
    LookupWorkerPool::OnShutdown onShutdown = LookupWorkerPool::OnShutdown::WaitForLookups);

// Posts kHostNameReplyMessage to window for every answer from now on, besides raising the
// pool's notification. A null window stops the messages.
void PostAnswersTo(LookupWorkerPool& pool, HWND window);

}  // namespace konnexa
