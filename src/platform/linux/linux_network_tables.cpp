/*
 * Builds the kernel's adapter, ARP, IPv4 address, IPv4 route and IPv6 tables as MIB-style rows.
 * The adapter, ARP and route getters read a text file under rootDir_, parse it into lines, turn
 * each line's kernel flags, counters and speeds into row fields, and stable-sort the result. The
 * address and IPv6 getters hand the whole job to the netlink readers and pass their errno back as
 * the status. Each getter empties the caller's vector first, so a failed read leaves no rows. The
 * ARP and route getters each use one IndexCache per call, so every adapter name is resolved to an
 * index once.
 */
#include "platform/linux/linux_network_tables.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "platform/endpoint_rows.h"
#include "platform/linux/interface_names.h"
#include "platform/linux/netlink_addresses.h"
#include "platform/linux/netlink_ipv6_tables.h"
#include "platform/linux/proc_net_sockets.h"
#include "platform/linux/proc_net_tables.h"
#include "platform/linux/proc_text_file.h"

namespace konnexa {

namespace {

// The kernel's IFF_UP adapter flag, its loopback hardware type and two ARP entry flags, as proc
// and sysfs report them.
constexpr std::uint32_t kIffUp = 0x1;
constexpr std::uint32_t kArphrdLoopback = 772;
constexpr std::uint32_t kAtfComplete = 0x2;
constexpr std::uint32_t kAtfPermanent = 0x4;
// Set on an address the host answers for on others' behalf (proxy ARP); the kernel lists it
// among the neighbours, but it names no neighbour and has no hardware address.
constexpr std::uint32_t kAtfPublished = 0x8;

// A MIB counter shows the low 32 bits of the kernel's count and wraps like it.
std::uint32_t Counter32(std::uint64_t value) {
    // For example, a count of 4,294,967,296 + 5 bytes shows as 5.
    return static_cast<std::uint32_t>(value & 0xFFFFFFFFu);
}

// The speed in bits per second for the 32-bit gauge, or 0 when the kernel knows none. 1000 Mbit/s
// gives 1,000,000,000. 10000 Mbit/s is first capped to 4295, giving 4,295,000,000, and then
// saturates to 4,294,967,295.
std::uint32_t SpeedBits(std::int64_t megabits) {
    if (megabits <= 0) {
        return 0;
    }
    // Anything above 4295 Mbit/s saturates the gauge; the cap also keeps the product in range.
    const std::uint64_t bits =
        static_cast<std::uint64_t>(std::min<std::int64_t>(megabits, 4295)) * 1000000u;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(bits, 0xFFFFFFFFu));
}

// The kernel reports a speed in Mbit/s as a 32-bit number in which all bits set stands for
// "unknown"; -1 and anything larger than the kernel can report are unknown too.
std::uint64_t LinkSpeedBits(std::int64_t megabits) {
    // For example, 10000 Mbit/s gives 10,000,000,000 and is kept whole, while -1 and 4,294,967,295
    // both give 0.
    if (megabits <= 0 || megabits >= 0xFFFFFFFF) {
        return 0;
    }
    return static_cast<std::uint64_t>(megabits) * 1000000u;
}

// Permanent is tested before complete, so an entry with both flags (0x6) is static. Only a flag
// value of 0 is invalid; a nonzero value with neither bit set is other.
std::uint32_t ArpType(std::uint32_t flags) {
    if ((flags & kAtfPermanent) != 0) {
        return kArpTypeStatic;
    }
    if ((flags & kAtfComplete) != 0) {
        return kArpTypeDynamic;
    }
    if (flags == 0) {
        return kArpTypeInvalid;
    }
    return kArpTypeOther;
}

// Index of each adapter name, read once per table.
class IndexCache {
public:
    // Keeps a reference to the root directory, so a cache must not outlive the string it was built
    // from; each getter makes one on its stack from rootDir_.
    explicit IndexCache(const std::string& rootDir) : rootDir_(rootDir) {}

    std::uint32_t Of(const std::string& name) {
        // try_emplace inserts a 0 placeholder only for a name not yet seen, and only then is the
        // index looked up. A name whose lookup yields 0 is therefore still looked up once.
        const auto [found, added] = indexes_.try_emplace(name, 0);
        if (added) {
            found->second = InterfaceIndexOf(rootDir_, name);
        }
        return found->second;
    }

private:
    const std::string& rootDir_;
    std::map<std::string, std::uint32_t> indexes_;
};

}  // namespace

std::uint32_t LinuxNetworkTables::GetIfTable(std::vector<MibIfRow>& table) {
    table.clear();
    std::string text;
    // A read failure returns the errno as the status, with the table already emptied.
    if (const int error = ReadProcTextFile(PathUnderRoot(rootDir_, "proc/net/dev"), text)) {
        return static_cast<std::uint32_t>(error);
    }
    for (const NetDevLine& adapter : ParseProcNetDev(text)) {
        const SysNetFacts facts = ReadSysNetFacts(rootDir_, adapter.name);
        if (!facts.present) {
            continue;  // gone between the two reads
        }
        MibIfRow row;
        row.dwIndex = facts.index;
        row.dwType = IfTypeOfArpHardware(facts.arpHardwareType);
        row.dwMtu = facts.mtu;
        row.dwSpeed = SpeedBits(facts.speedMbits);
        row.linkSpeed = LinkSpeedBits(facts.speedMbits);
        // For the loopback type the row keeps its default physical address length and bytes.
        if (facts.arpHardwareType != kArphrdLoopback) {
            row.dwPhysAddrLen = facts.addressLength;
            row.bPhysAddr = facts.address;
        }
        const bool adminUp = (facts.flags & kIffUp) != 0;
        // 1 and 2 are the MIB's up and down for the administrative status.
        row.dwAdminStatus = adminUp ? 1 : 2;
        row.dwOperStatus = OperStatusOf(facts.operState, adminUp);
        row.dwInOctets = Counter32(adapter.rxBytes);
        // The kernel counts multicast among all received packets and does not split sent ones.
        row.dwInUcastPkts =
            Counter32(adapter.rxPackets - std::min(adapter.rxMulticast, adapter.rxPackets));
        // The min above keeps the unicast count from wrapping below zero. 100 packets with 30
        // multicast give 70 unicast; 100 packets with 120 multicast give 0.
        row.dwInNUcastPkts = Counter32(adapter.rxMulticast);
        row.dwInDiscards = Counter32(adapter.rxDropped);
        row.dwInErrors = Counter32(adapter.rxErrors);
        row.dwInUnknownProtos = Counter32(facts.rxNoHandler);
        row.dwOutOctets = Counter32(adapter.txBytes);
        row.dwOutUcastPkts = Counter32(adapter.txPackets);
        row.dwOutNUcastPkts = 0;
        row.dwOutDiscards = Counter32(adapter.txDropped);
        row.dwOutErrors = Counter32(adapter.txErrors);
        // The name is cut to one byte fewer than the buffer holds, so the copy never writes the
        // buffer's last byte.
        const std::size_t length = std::min(adapter.name.size(), row.bDescr.size() - 1);
        std::copy_n(adapter.name.begin(), length, row.bDescr.begin());
        row.dwDescrLen = static_cast<std::uint32_t>(length);
        table.push_back(row);
    }
    // Sorted by index; the stable sort keeps the order of /proc/net/dev for rows with equal
    // indexes.
    std::stable_sort(table.begin(), table.end(),
                     [](const MibIfRow& a, const MibIfRow& b) { return a.dwIndex < b.dwIndex; });
    return 0;
}

std::uint32_t LinuxNetworkTables::GetIpNetTable(std::vector<MibIpNetRow>& table) {
    table.clear();
    std::string text;
    if (const int error = ReadProcTextFile(PathUnderRoot(rootDir_, "proc/net/arp"), text)) {
        return static_cast<std::uint32_t>(error);
    }
    IndexCache indexes(rootDir_);
    for (const ArpLine& entry : ParseProcNetArp(text)) {
        if ((entry.flags & kAtfPublished) != 0) {
            continue;
        }
        MibIpNetRow row;
        row.dwIndex = indexes.Of(entry.device);
        row.dwAddr = entry.address;
        row.dwType = ArpType(entry.flags);
        // An invalid entry (flags 0) keeps the row's default physical address length and bytes.
        if (row.dwType != kArpTypeInvalid) {
            row.dwPhysAddrLen = entry.hwAddressLength;
            row.bPhysAddr = entry.hwAddress;
        }
        table.push_back(row);
    }
    // Sorted by interface index, then by AddressOrderValue of the address; equal keys keep the
    // file's order.
    std::stable_sort(table.begin(), table.end(), [](const MibIpNetRow& a, const MibIpNetRow& b) {
        return std::tuple(a.dwIndex, AddressOrderValue(a.dwAddr)) <
               std::tuple(b.dwIndex, AddressOrderValue(b.dwAddr));
    });
    return 0;
}

// The errno of the netlink address dump becomes the unsigned status; the reader both clears and
// sorts the table.
std::uint32_t LinuxNetworkTables::GetIpAddrTable(std::vector<MibIpAddrRow>& table) {
    return static_cast<std::uint32_t>(ReadIpv4Addresses(table));
}

std::uint32_t LinuxNetworkTables::GetIpForwardTable(std::vector<MibIpForwardRow>& table) {
    table.clear();
    std::string text;
    if (const int error = ReadProcTextFile(PathUnderRoot(rootDir_, "proc/net/route"), text)) {
        return static_cast<std::uint32_t>(error);
    }
    IndexCache indexes(rootDir_);
    for (const RouteLine& route : ParseProcNetRoute(text)) {
        MibIpForwardRow row;
        row.dwForwardDest = route.destination;
        row.dwForwardMask = route.mask;
        row.dwForwardNextHop = route.gateway;
        row.dwForwardIfIndex = indexes.Of(route.device);
        // For example, a default route through a router (destination 0, mask 0, gateway set) is
        // indirect, while a route to an attached subnet, with gateway 0, is direct.
        row.dwForwardType = route.gateway != 0 ? kRouteTypeIndirect : kRouteTypeDirect;
        row.dwForwardProto = 2;  // local: the kernel's table does not say who made the route
        row.dwForwardMetric1 = route.metric;
        table.push_back(row);
    }
    // Sorted by destination, then mask, both through AddressOrderValue, then by the plain metric.
    std::stable_sort(table.begin(), table.end(),
                     [](const MibIpForwardRow& a, const MibIpForwardRow& b) {
                         return std::tuple(AddressOrderValue(a.dwForwardDest),
                                           AddressOrderValue(a.dwForwardMask), a.dwForwardMetric1) <
                                std::tuple(AddressOrderValue(b.dwForwardDest),
                                           AddressOrderValue(b.dwForwardMask), b.dwForwardMetric1);
                     });
    return 0;
}

// The IPv6 getters return the readers' errno; a kernel that refuses IPv6 yields an empty table
// with status 0.
std::uint32_t LinuxNetworkTables::GetIpv6NetTable(std::vector<MibIpNetRow2>& table) {
    return static_cast<std::uint32_t>(ReadIpv6Neighbours(table));
}

std::uint32_t LinuxNetworkTables::GetIpv6AddrTable(std::vector<MibUnicastIpAddressRow>& table) {
    return static_cast<std::uint32_t>(ReadIpv6Addresses(table));
}

std::uint32_t LinuxNetworkTables::GetIpv6ForwardTable(std::vector<MibIpForwardRow2>& table) {
    return static_cast<std::uint32_t>(ReadIpv6Routes(table));
}

// rootDir_ is not passed on here.
std::string LinuxNetworkTables::ZoneName(std::uint32_t interfaceIndex) {
    return InterfaceZoneName(interfaceIndex);
}

}  // namespace konnexa
