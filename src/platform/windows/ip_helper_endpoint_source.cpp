#include "platform/windows/ip_helper_endpoint_source.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
// clang-format on

#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/mapped_ipv4_rows.h"
#include "platform/windows/ipv6_bytes.h"

namespace konnexa {
namespace {

static_assert(sizeof(MIB_TCPROW_OWNER_MODULE) == 160 && sizeof(MIB_UDPROW_OWNER_MODULE) == 160);
static_assert(sizeof(MIB_TCPROW) == 20 && sizeof(MIB_UDPROW) == 8);
static_assert(sizeof(MIB_TCP6ROW_OWNER_PID) == 56 && sizeof(MIB_UDP6ROW_OWNER_PID) == 28);
static_assert(sizeof(MIB_TCP6ROW) == 52 && sizeof(MIB_UDP6ROW) == 24);

// A table buffer, aligned for the 64-bit time stamps of the extended rows.
class TableBuffer {
public:
    explicit TableBuffer(std::size_t bytes) : words_((bytes + 7) / 8), bytes_(bytes) {}

    void* Data() { return words_.data(); }
    std::size_t Size() const { return bytes_; }

    // The table as its header type, with the row count checked against the buffer.
    template <typename Table>
    const Table* As(std::size_t rowsOffset, std::size_t rowSize, DWORD& rows) const {
        if (bytes_ < rowsOffset) {
            return nullptr;
        }
        const auto* table = reinterpret_cast<const Table*>(words_.data());
        rows = table->dwNumEntries;
        if (rows > (bytes_ - rowsOffset) / rowSize) {
            return nullptr;
        }
        return table;
    }

private:
    std::vector<std::uint64_t> words_;
    std::size_t bytes_;
};

// The calls that may fill a table: on a busy system a connection opens between the size query
// and the fill often enough that one more try is worth it; a table that grows each time is left.
constexpr int kTableFills = 3;

// One read: a first call with a small buffer and size 0 learns the needed size; on
// ERROR_INSUFFICIENT_BUFFER the buffer is made that large; a second call fills it, and when
// the table grew meanwhile, a larger buffer is tried again. Nothing when the fills fail.
template <typename Call>
std::optional<TableBuffer> ReadTable(std::size_t firstBytes, Call call) {
    TableBuffer buffer(firstBytes);
    DWORD size = 0;
    if (call(buffer.Data(), &size) == ERROR_INSUFFICIENT_BUFFER) {
        buffer = TableBuffer(size);
    }
    for (int fill = 0; fill < kTableFills; ++fill) {
        size = static_cast<DWORD>(buffer.Size());
        const DWORD result = call(buffer.Data(), &size);
        if (result == NO_ERROR) {
            return buffer;
        }
        if (result != ERROR_INSUFFICIENT_BUFFER || size <= buffer.Size()) {
            break;
        }
        buffer = TableBuffer(size);
    }
    return std::nullopt;
}

constexpr std::size_t kExtendedFirstBytes = 8 + 160;  // the header and one row
constexpr std::size_t kPlainTcpFirstBytes = 4 + 20;
constexpr std::size_t kPlainUdpFirstBytes = 4 + 20;
constexpr std::size_t kExtended6FirstBytes = 4 + 56;
constexpr std::size_t kPlain6FirstBytes = 4 + 52;

// The plain tables' functions take their size as ULONG; ReadTable hands a DWORD.
template <typename Function>
auto PlainTableCall(Function plain) {
    return [plain](void* data, DWORD* size) {
        ULONG bytes = *size;
        const DWORD result = plain(data, &bytes, TRUE);
        *size = bytes;
        return result;
    };
}

// The rows of a table that ReadTable read, each made a snapshot row by convert; nothing when
// the read failed or the buffer does not hold as many rows as the table's count says.
template <typename Snapshot, typename Table, typename Convert>
std::optional<Snapshot> SnapshotOf(const std::optional<TableBuffer>& buffer, bool ownerPidsKnown,
                                   Convert convert) {
    using Row = std::remove_extent_t<decltype(Table::table)>;
    DWORD rows = 0;
    const Table* table =
        buffer ? buffer->As<Table>(offsetof(Table, table), sizeof(Row), rows) : nullptr;
    if (table == nullptr) {
        return std::nullopt;
    }
    Snapshot snapshot;
    snapshot.OwnerPidsKnown = ownerPidsKnown;
    snapshot.rows.reserve(rows);
    for (DWORD i = 0; i < rows; ++i) {
        snapshot.rows.push_back(convert(table->table[i]));
    }
    return snapshot;
}

// The IPv4 rows of a read with the mapped rows of the IPv6 table read with them; the rest of
// the IPv6 rows is kept for the IPv6 read that follows.
template <typename Snapshot, typename Snapshot6>
std::optional<Snapshot> WithMappedRows(std::optional<Snapshot> ipv4, std::optional<Snapshot6> ipv6,
                                       std::optional<Snapshot6>& pending) {
    if (ipv4 && ipv6) {
        MoveMappedRows(ipv6->rows, ipv4->rows);
    }
    pending = std::move(ipv6);
    return ipv4;
}

// The IPv6 rows kept by the last IPv4 read, or else a read of its own less the mapped rows.
template <typename Snapshot, typename Snapshot6, typename Read>
std::optional<Snapshot6> WithoutMappedRows(std::optional<Snapshot6>& pending, Read read) {
    if (auto kept = std::exchange(pending, std::nullopt)) {
        return kept;
    }
    auto snapshot = read();
    if (snapshot) {
        Snapshot unused;
        MoveMappedRows(snapshot->rows, unused.rows);
    }
    return snapshot;
}

}  // namespace

IpHelperEndpointSource::IpHelperEndpointSource()
    : binding_(std::in_place),
      functions_(binding_->Functions()),
      traffic_(binding_->StatisticsFunctions()) {}

IpHelperEndpointSource::IpHelperEndpointSource(const EndpointTableFunctions& functions,
                                               const TcpStatisticsFunctions& statistics)
    : functions_(functions), traffic_(statistics) {}

void IpHelperEndpointSource::SetTrafficWanted(bool wanted) {
    trafficWanted_ = wanted;
    if (!wanted) {
        // Connections that end unseen may come again under the same key.
        traffic_.Forget();
    }
}

std::optional<TcpEndpointSnapshot> IpHelperEndpointSource::ReadTcpEndpoints() {
    auto snapshot = WithMappedRows(ReadTcpTable(), ReadTcp6Table(), pendingTcp6_);
    if (snapshot && trafficWanted_) {
        traffic_.Fill(snapshot->rows);
    }
    return snapshot;
}

std::optional<UdpEndpointSnapshot> IpHelperEndpointSource::ReadUdpEndpoints() {
    return WithMappedRows(ReadUdpTable(), ReadUdp6Table(), pendingUdp6_);
}

std::optional<Tcp6EndpointSnapshot> IpHelperEndpointSource::ReadTcp6Endpoints() {
    return WithoutMappedRows<TcpEndpointSnapshot>(pendingTcp6_, [this] { return ReadTcp6Table(); });
}

std::optional<Udp6EndpointSnapshot> IpHelperEndpointSource::ReadUdp6Endpoints() {
    return WithoutMappedRows<UdpEndpointSnapshot>(pendingUdp6_, [this] { return ReadUdp6Table(); });
}

std::optional<TcpEndpointSnapshot> IpHelperEndpointSource::ReadTcpTable() {
    if (const auto extended = functions_.GetExtendedTcpTable) {
        const auto buffer = ReadTable(kExtendedFirstBytes, [extended](void* data, DWORD* size) {
            return extended(data, size, TRUE, AF_INET, TCP_TABLE_OWNER_MODULE_ALL, 0);
        });
        if (auto snapshot = SnapshotOf<TcpEndpointSnapshot, MIB_TCPTABLE_OWNER_MODULE>(
                buffer, true, [](const MIB_TCPROW_OWNER_MODULE& row) {
                    return TcpEndpointRow{row.dwState,      row.dwLocalAddr,  row.dwLocalPort,
                                          row.dwRemoteAddr, row.dwRemotePort, row.dwOwningPid};
                })) {
            return snapshot;
        }
    }
    if (const auto plain = functions_.GetTcpTable) {
        return SnapshotOf<TcpEndpointSnapshot, MIB_TCPTABLE>(
            ReadTable(kPlainTcpFirstBytes, PlainTableCall(plain)), false,
            [](const MIB_TCPROW& row) {
                return TcpEndpointRow{row.dwState,      row.dwLocalAddr,  row.dwLocalPort,
                                      row.dwRemoteAddr, row.dwRemotePort, 0};
            });
    }
    return std::nullopt;
}

std::optional<UdpEndpointSnapshot> IpHelperEndpointSource::ReadUdpTable() {
    if (const auto extended = functions_.GetExtendedUdpTable) {
        const auto buffer = ReadTable(kExtendedFirstBytes, [extended](void* data, DWORD* size) {
            return extended(data, size, TRUE, AF_INET, UDP_TABLE_OWNER_MODULE, 0);
        });
        if (auto snapshot = SnapshotOf<UdpEndpointSnapshot, MIB_UDPTABLE_OWNER_MODULE>(
                buffer, true, [](const MIB_UDPROW_OWNER_MODULE& row) {
                    return UdpEndpointRow{row.dwLocalAddr, row.dwLocalPort, row.dwOwningPid};
                })) {
            return snapshot;
        }
    }
    if (const auto plain = functions_.GetUdpTable) {
        return SnapshotOf<UdpEndpointSnapshot, MIB_UDPTABLE>(
            ReadTable(kPlainUdpFirstBytes, PlainTableCall(plain)), false,
            [](const MIB_UDPROW& row) {
                return UdpEndpointRow{row.dwLocalAddr, row.dwLocalPort, 0};
            });
    }
    return std::nullopt;
}

std::optional<Tcp6EndpointSnapshot> IpHelperEndpointSource::ReadTcp6Table() {
    if (const auto extended = functions_.GetExtendedTcpTable) {
        const auto buffer = ReadTable(kExtended6FirstBytes, [extended](void* data, DWORD* size) {
            return extended(data, size, TRUE, AF_INET6, TCP_TABLE_OWNER_PID_ALL, 0);
        });
        if (auto snapshot = SnapshotOf<Tcp6EndpointSnapshot, MIB_TCP6TABLE_OWNER_PID>(
                buffer, true, [](const MIB_TCP6ROW_OWNER_PID& row) {
                    Tcp6EndpointRow converted;
                    converted.ucLocalAddr = BytesOf(row.ucLocalAddr);
                    converted.dwLocalScopeId = row.dwLocalScopeId;
                    converted.dwLocalPort = row.dwLocalPort;
                    converted.ucRemoteAddr = BytesOf(row.ucRemoteAddr);
                    converted.dwRemoteScopeId = row.dwRemoteScopeId;
                    converted.dwRemotePort = row.dwRemotePort;
                    converted.dwState = row.dwState;
                    converted.dwOwningPid = row.dwOwningPid;
                    return converted;
                })) {
            return snapshot;
        }
    }
    if (const auto plain = functions_.GetTcp6Table) {
        return SnapshotOf<Tcp6EndpointSnapshot, MIB_TCP6TABLE>(
            ReadTable(kPlain6FirstBytes, PlainTableCall(plain)), false, [](const MIB_TCP6ROW& row) {
                Tcp6EndpointRow converted;
                converted.ucLocalAddr = BytesOf(row.LocalAddr);
                converted.dwLocalScopeId = row.dwLocalScopeId;
                converted.dwLocalPort = row.dwLocalPort;
                converted.ucRemoteAddr = BytesOf(row.RemoteAddr);
                converted.dwRemoteScopeId = row.dwRemoteScopeId;
                converted.dwRemotePort = row.dwRemotePort;
                converted.dwState = static_cast<std::uint32_t>(row.State);
                return converted;
            });
    }
    if (functions_.GetExtendedTcpTable == nullptr) {
        return Tcp6EndpointSnapshot{};  // a system without IPv6 tables
    }
    return std::nullopt;
}

std::optional<Udp6EndpointSnapshot> IpHelperEndpointSource::ReadUdp6Table() {
    if (const auto extended = functions_.GetExtendedUdpTable) {
        const auto buffer = ReadTable(kExtended6FirstBytes, [extended](void* data, DWORD* size) {
            return extended(data, size, TRUE, AF_INET6, UDP_TABLE_OWNER_PID, 0);
        });
        if (auto snapshot = SnapshotOf<Udp6EndpointSnapshot, MIB_UDP6TABLE_OWNER_PID>(
                buffer, true, [](const MIB_UDP6ROW_OWNER_PID& row) {
                    return Udp6EndpointRow{BytesOf(row.ucLocalAddr), row.dwLocalScopeId,
                                           row.dwLocalPort, row.dwOwningPid};
                })) {
            return snapshot;
        }
    }
    if (const auto plain = functions_.GetUdp6Table) {
        return SnapshotOf<Udp6EndpointSnapshot, MIB_UDP6TABLE>(
            ReadTable(kPlain6FirstBytes, PlainTableCall(plain)), false, [](const MIB_UDP6ROW& row) {
                return Udp6EndpointRow{BytesOf(row.dwLocalAddr), row.dwLocalScopeId,
                                       row.dwLocalPort, 0};
            });
    }
    if (functions_.GetExtendedUdpTable == nullptr) {
        return Udp6EndpointSnapshot{};
    }
    return std::nullopt;
}

}  // namespace konnexa
