#include "platform/windows/ip_helper_endpoint_source.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
// clang-format on

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace konnexa {
namespace {

static_assert(sizeof(MIB_TCPROW_OWNER_MODULE) == 160 && sizeof(MIB_UDPROW_OWNER_MODULE) == 160);
static_assert(sizeof(MIB_TCPROW) == 20 && sizeof(MIB_UDPROW) == 8);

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

// One read: a first call with a small buffer and size 0 learns the needed size; on
// ERROR_INSUFFICIENT_BUFFER the buffer is made that large; a second call fills it. Nothing
// when the second call fails.
template <typename Call>
std::optional<TableBuffer> ReadTable(std::size_t firstBytes, Call call) {
    TableBuffer buffer(firstBytes);
    DWORD size = 0;
    if (call(buffer.Data(), &size) == ERROR_INSUFFICIENT_BUFFER) {
        buffer = TableBuffer(size);
    }
    size = static_cast<DWORD>(buffer.Size());
    if (call(buffer.Data(), &size) != NO_ERROR) {
        return std::nullopt;
    }
    return buffer;
}

constexpr std::size_t kExtendedFirstBytes = 8 + 160;  // the header and one row
constexpr std::size_t kPlainTcpFirstBytes = 4 + 20;
constexpr std::size_t kPlainUdpFirstBytes = 4 + 20;

}  // namespace

IpHelperEndpointSource::IpHelperEndpointSource()
    : binding_(std::in_place), functions_(binding_->Functions()) {}

IpHelperEndpointSource::IpHelperEndpointSource(const EndpointTableFunctions& functions)
    : functions_(functions) {}

std::optional<TcpEndpointSnapshot> IpHelperEndpointSource::ReadTcpEndpoints() {
    if (const auto extended = functions_.GetExtendedTcpTable) {
        const auto buffer = ReadTable(kExtendedFirstBytes, [extended](void* data, DWORD* size) {
            return extended(data, size, TRUE, AF_INET, TCP_TABLE_OWNER_MODULE_ALL, 0);
        });
        DWORD rows = 0;
        const MIB_TCPTABLE_OWNER_MODULE* table =
            buffer
                ? buffer->As<MIB_TCPTABLE_OWNER_MODULE>(offsetof(MIB_TCPTABLE_OWNER_MODULE, table),
                                                        sizeof(MIB_TCPROW_OWNER_MODULE), rows)
                : nullptr;
        if (table != nullptr) {
            TcpEndpointSnapshot snapshot;
            snapshot.OwnerPidsKnown = true;
            snapshot.rows.reserve(rows);
            for (DWORD i = 0; i < rows; ++i) {
                const auto& row = table->table[i];
                snapshot.rows.push_back({row.dwState, row.dwLocalAddr, row.dwLocalPort,
                                         row.dwRemoteAddr, row.dwRemotePort, row.dwOwningPid});
            }
            return snapshot;
        }
    }
    if (const auto plain = functions_.GetTcpTable) {
        const auto buffer = ReadTable(kPlainTcpFirstBytes, [plain](void* data, DWORD* size) {
            ULONG bytes = *size;
            const DWORD result = plain(data, &bytes, TRUE);
            *size = bytes;
            return result;
        });
        DWORD rows = 0;
        const MIB_TCPTABLE* table = buffer ? buffer->As<MIB_TCPTABLE>(offsetof(MIB_TCPTABLE, table),
                                                                      sizeof(MIB_TCPROW), rows)
                                           : nullptr;
        if (table != nullptr) {
            TcpEndpointSnapshot snapshot;
            snapshot.rows.reserve(rows);
            for (DWORD i = 0; i < rows; ++i) {
                const auto& row = table->table[i];
                snapshot.rows.push_back({row.dwState, row.dwLocalAddr, row.dwLocalPort,
                                         row.dwRemoteAddr, row.dwRemotePort, 0});
            }
            return snapshot;
        }
    }
    return std::nullopt;
}

std::optional<UdpEndpointSnapshot> IpHelperEndpointSource::ReadUdpEndpoints() {
    if (const auto extended = functions_.GetExtendedUdpTable) {
        const auto buffer = ReadTable(kExtendedFirstBytes, [extended](void* data, DWORD* size) {
            return extended(data, size, TRUE, AF_INET, UDP_TABLE_OWNER_MODULE, 0);
        });
        DWORD rows = 0;
        const MIB_UDPTABLE_OWNER_MODULE* table =
            buffer
                ? buffer->As<MIB_UDPTABLE_OWNER_MODULE>(offsetof(MIB_UDPTABLE_OWNER_MODULE, table),
                                                        sizeof(MIB_UDPROW_OWNER_MODULE), rows)
                : nullptr;
        if (table != nullptr) {
            UdpEndpointSnapshot snapshot;
            snapshot.OwnerPidsKnown = true;
            snapshot.rows.reserve(rows);
            for (DWORD i = 0; i < rows; ++i) {
                const auto& row = table->table[i];
                snapshot.rows.push_back({row.dwLocalAddr, row.dwLocalPort, row.dwOwningPid});
            }
            return snapshot;
        }
    }
    if (const auto plain = functions_.GetUdpTable) {
        const auto buffer = ReadTable(kPlainUdpFirstBytes, [plain](void* data, DWORD* size) {
            ULONG bytes = *size;
            const DWORD result = plain(data, &bytes, TRUE);
            *size = bytes;
            return result;
        });
        DWORD rows = 0;
        const MIB_UDPTABLE* table = buffer ? buffer->As<MIB_UDPTABLE>(offsetof(MIB_UDPTABLE, table),
                                                                      sizeof(MIB_UDPROW), rows)
                                           : nullptr;
        if (table != nullptr) {
            UdpEndpointSnapshot snapshot;
            snapshot.rows.reserve(rows);
            for (DWORD i = 0; i < rows; ++i) {
                const auto& row = table->table[i];
                snapshot.rows.push_back({row.dwLocalAddr, row.dwLocalPort, 0});
            }
            return snapshot;
        }
    }
    return std::nullopt;
}

}  // namespace konnexa
