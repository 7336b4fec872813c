#include "platform/windows/tcp_connection_traffic.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <tcpestats.h>
// clang-format on

#include <cstring>

namespace konnexa {
namespace {

// The states in which a connection has data to count: from the first handshake on, until
// it closes. A listener and a closed connection have none.
bool IsConnected(std::uint32_t state) {
    return state >= kTcpStateSynSent && state <= kTcpStateLastAck;
}

MIB_TCPROW MibRowOf(const TcpEndpointRow& row) {
    MIB_TCPROW mib;
    std::memset(&mib, 0, sizeof mib);
    mib.dwState = row.dwState;
    mib.dwLocalAddr = row.dwLocalAddr;
    mib.dwLocalPort = row.dwLocalPort;
    mib.dwRemoteAddr = row.dwRemoteAddr;
    mib.dwRemotePort = row.dwRemotePort;
    return mib;
}

UCHAR* BytesOf(void* structure) {
    return static_cast<UCHAR*>(structure);
}

}  // namespace

std::size_t TcpConnectionTraffic::KeyHash::operator()(const Key& key) const {
    const std::uint64_t local = (std::uint64_t{key.localAddr} << 16) ^ key.localPort;
    const std::uint64_t remote = (std::uint64_t{key.remoteAddr} << 16) ^ key.remotePort;
    return std::hash<std::uint64_t>{}(local * 0x9E3779B97F4A7C15ull ^ remote);
}

TcpConnectionTraffic::TcpConnectionTraffic(const TcpStatisticsFunctions& functions)
    : functions_(functions) {
    if (functions_.GetPerTcpConnectionEStats == nullptr ||
        functions_.SetPerTcpConnectionEStats == nullptr) {
        availability_ = TrafficAvailability::NotSupported;
    }
}

void TcpConnectionTraffic::Fill(std::span<TcpEndpointRow> rows) {
    if (availability_ != TrafficAvailability::Available) {
        return;
    }
    // Built anew from the rows of this read, so that connections that are gone are forgotten.
    std::unordered_map<Key, Collection, KeyHash> seen;
    seen.reserve(known_.size());
    for (TcpEndpointRow& row : rows) {
        const Key key{row.dwLocalAddr, row.dwLocalPort, row.dwRemoteAddr, row.dwRemotePort};
        std::optional<Collection> collection;
        if (const auto found = known_.find(key); found != known_.end()) {
            collection = found->second;
        } else if (IsConnected(row.dwState)) {
            collection = SwitchOn(row);
            if (availability_ != TrafficAvailability::Available) {
                known_.clear();
                for (TcpEndpointRow& unfilled : rows) {
                    unfilled.trafficKnown = false;
                }
                return;
            }
        }
        if (collection == Collection::On && ReadFigures(row) == Reading::CollectionOff) {
            collection.reset();  // switched on again by the next read that sees it connected
        }
        if (collection) {
            seen.emplace(key, *collection);
        }
    }
    known_ = std::move(seen);
}

std::optional<TcpConnectionTraffic::Collection> TcpConnectionTraffic::SwitchOn(
    const TcpEndpointRow& row) {
    MIB_TCPROW mib = MibRowOf(row);
    TCP_ESTATS_DATA_RW_v0 rw{};
    rw.EnableCollection = TRUE;
    const ULONG result = functions_.SetPerTcpConnectionEStats(&mib, TcpConnectionEstatsData,
                                                              BytesOf(&rw), 0, sizeof rw, 0);
    switch (result) {
        case NO_ERROR:
            return Collection::On;
        case ERROR_NOT_FOUND:
            return std::nullopt;  // closed since the table was read
        case ERROR_ACCESS_DENIED:
            availability_ = TrafficAvailability::NeedsAdministrator;
            return std::nullopt;
        case ERROR_NOT_SUPPORTED:
        case ERROR_CALL_NOT_IMPLEMENTED:
            availability_ = TrafficAvailability::NotSupported;
            return std::nullopt;
        default:
            // This connection only; it is not asked again while it lasts.
            return Collection::Refused;
    }
}

TcpConnectionTraffic::Reading TcpConnectionTraffic::ReadFigures(TcpEndpointRow& row) const {
    MIB_TCPROW mib = MibRowOf(row);
    TCP_ESTATS_DATA_RW_v0 rw{};
    TCP_ESTATS_DATA_ROD_v0 rod{};
    const ULONG result = functions_.GetPerTcpConnectionEStats(&mib, TcpConnectionEstatsData,
                                                              BytesOf(&rw), 0, sizeof rw, nullptr,
                                                              0, 0, BytesOf(&rod), 0, sizeof rod);
    if (result != NO_ERROR) {
        return Reading::Failed;
    }
    if (!rw.EnableCollection) {
        return Reading::CollectionOff;
    }
    // The bytes the peer has acknowledged and the bytes received in order, as the rows count
    // them everywhere; the segment counters would count a retransmission twice.
    row.bytesSent = rod.ThruBytesAcked;
    row.bytesReceived = rod.ThruBytesReceived;
    row.trafficKnown = true;
    return Reading::Figures;
}

}  // namespace konnexa
