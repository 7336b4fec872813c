#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "fakes/fake_platform.h"
#include "platform/platform.h"

namespace konnexa::testing {

// An established connection from 10.0.0.1:localPort to 192.0.2.lastOctet:443.
inline TcpEndpointRow Established(std::uint8_t lastOctet, std::uint16_t localPort) {
    return {kTcpStateEstablished, AddressFromOctets(10, 0, 0, 1),
            PortField(localPort), AddressFromOctets(192, 0, 2, lastOctet),
            PortField(443),       0};
}

// A listening endpoint on 0.0.0.0:localPort.
inline TcpEndpointRow Listening(std::uint16_t localPort) {
    return {kTcpStateListen,
            AddressFromOctets(0, 0, 0, 0),
            PortField(localPort),
            AddressFromOctets(0, 0, 0, 0),
            0,
            0};
}

inline TcpEndpointSnapshot Snapshot(std::vector<TcpEndpointRow> rows) {
    return {std::move(rows), false};
}

// The fakes behind a platform whose every seam is fake; the platform owns them.
struct FakeSeams {
    FakeEndpointSource* endpoints = nullptr;
    FakeReverseResolver* resolver = nullptr;
    FakeConnectionCloser* closer = nullptr;
    FakeHostSystem* host = nullptr;
    FakeNetworkTables* tables = nullptr;
    FakeNetworkStatistics* statistics = nullptr;
    FakeConnectionEndSource* connectionEnds = nullptr;
};

// Puts a fake into every seam of platform. The endpoint source and the resolver may be fakes
// of a kind of their own.
inline FakeSeams InstallFakeSeams(
    Platform& platform,
    std::unique_ptr<FakeEndpointSource> endpoints = std::make_unique<FakeEndpointSource>(),
    std::unique_ptr<FakeReverseResolver> resolver = std::make_unique<FakeReverseResolver>()) {
    auto closer = std::make_unique<FakeConnectionCloser>();
    auto host = std::make_unique<FakeHostSystem>();
    auto tables = std::make_unique<FakeNetworkTables>();
    auto statistics = std::make_unique<FakeNetworkStatistics>();
    auto connectionEnds = std::make_unique<FakeConnectionEndSource>();
    const FakeSeams seams{endpoints.get(), resolver.get(),   closer.get(),        host.get(),
                          tables.get(),    statistics.get(), connectionEnds.get()};
    platform.endpoints = std::move(endpoints);
    platform.resolver = std::move(resolver);
    platform.closer = std::move(closer);
    platform.host = std::move(host);
    platform.tables = std::move(tables);
    platform.statistics = std::move(statistics);
    platform.connectionEnds = std::move(connectionEnds);
    platform.services = std::make_unique<FakeServiceNames>();
    platform.processes = std::make_unique<FakeProcessSource>();
    return seams;
}

}  // namespace konnexa::testing
