#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into fuzz/corpus/<target>/.

Text seeds come from the captured files under tests/fixtures; the netlink seeds are datagrams as
the kernel sends them. Inputs of findings are kept in the corpus by hand and are not made here.
Run from anywhere; it overwrites only the files it writes.
"""
import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, "fuzz", "corpus")
FIXTURES = os.path.join(ROOT, "tests", "fixtures")


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def fixture(*parts):
    with open(os.path.join(FIXTURES, *parts), "rb") as f:
        return f.read()


def provider_strings(*texts):
    """Strings as FuzzedDataProvider::ConsumeRandomLengthString reads them."""
    out = b""
    for text in texts:
        data = text.encode("utf-8") if isinstance(text, str) else text
        out += data.replace(b"\\", b"\\\\") + b"\\;"
    return out


# --- Netlink -------------------------------------------------------------------------------
NLMSG_ERROR, NLMSG_DONE = 2, 3
SOCK_DIAG_BY_FAMILY = 20
RTM_NEWADDR = 20
RTM_NEWROUTE, RTM_NEWNEIGH = 24, 28
NDA_DST, NDA_LLADDR = 1, 2
NUD_INCOMPLETE, NUD_REACHABLE, NUD_STALE, NUD_FAILED, NUD_NOARP, NUD_PERMANENT = (
    0x01, 0x02, 0x04, 0x20, 0x40, 0x80)
NTF_PROXY = 0x08
RTA_DST, RTA_OIF, RTA_GATEWAY, RTA_PRIORITY, RTA_MULTIPATH, RTA_TABLE = 1, 4, 5, 6, 9, 15
RT_TABLE_MAIN, RT_TABLE_LOCAL = 254, 255
RTN_UNICAST, RTN_LOCAL, RTN_UNREACHABLE, RTN_MULTICAST = 1, 2, 7, 5
RTM_F_CLONED = 0x200
AF_INET, AF_INET6 = 2, 10
IFA_ADDRESS, IFA_LOCAL, IFA_LABEL, IFA_BROADCAST = 1, 2, 3, 4
INET_DIAG_INFO, INET_DIAG_SKV6ONLY = 2, 11


def align(data):
    return data + b"\0" * (-len(data) % 4)


def message(kind, payload, sequence=1, flags=2):
    return align(struct.pack("=IHHII", 16 + len(payload), kind, flags, sequence, 0) + payload)


def error_payload(code):
    # nlmsgerr: the code, then the header of the request it answers.
    return struct.pack("=i", code) + struct.pack("=IHHII", 88, SOCK_DIAG_BY_FAMILY, 5, 1, 0)


def diag_record(state, local, lport, remote, rport, inode):
    def address(octets):
        return bytes(octets) + b"\0" * 12

    socket_id = struct.pack(">HH", lport, rport) + address(local) + address(remote)
    socket_id += struct.pack("=I", 0) + struct.pack("=II", 0x1234, 0)
    return (struct.pack("=BBBB", AF_INET, state, 0, 0) + socket_id +
            struct.pack("=IIIII", 0, 0, 0, 1000, inode))


def diag_record6(state, local, lport, remote, rport, interface, inode):
    socket_id = struct.pack(">HH", lport, rport) + bytes(local) + bytes(remote)
    socket_id += struct.pack("=I", interface) + struct.pack("=II", 0x5678, 0)
    return (struct.pack("=BBBB", AF_INET6, state, 0, 0) + socket_id +
            struct.pack("=IIIII", 0, 0, 0, 1000, inode))


def address_message(family, index, prefix, attributes):
    payload = struct.pack("=BBBBI", family, prefix, 0, 0, index)
    for kind, data in attributes:
        payload += align(struct.pack("=HH", 4 + len(data), kind) + data)
    return message(RTM_NEWADDR, payload)


def attributes_of(attributes):
    return b"".join(align(struct.pack("=HH", 4 + len(data), kind) + bytes(data))
                    for kind, data in attributes)


def neighbour_message(family, index, state, attributes, flags=0):
    payload = struct.pack("=BBHiHBB", family, 0, 0, index, state, flags, 1)
    return message(RTM_NEWNEIGH, payload + attributes_of(attributes))


def route_message(length, table, kind, attributes, flags=0, family=AF_INET6):
    payload = struct.pack("=BBBBBBBBI", family, length, 0, 0, table, 4, 0, kind, flags)
    return message(RTM_NEWROUTE, payload + attributes_of(attributes))


def ipv6_table_seeds():
    """One byte choosing the dump (0 neighbours, 1 addresses, 2 routes), then a datagram."""
    done = message(NLMSG_DONE, struct.pack("=i", 0))
    mac = bytes([0x52, 0x54, 0x00, 0x12, 0x34, 0x56])
    link_local = b"\xfe\x80" + bytes(13) + b"\1"
    documentation = b"\x20\x01\x0d\xb8" + bytes(11) + b"\1"
    prefix = b"\x20\x01\x0d\xb8" + bytes(12)
    neighbours = (
        neighbour_message(AF_INET6, 2, NUD_REACHABLE, [(NDA_DST, link_local), (NDA_LLADDR, mac)]) +
        neighbour_message(AF_INET6, 2, NUD_PERMANENT, [(NDA_DST, documentation),
                                                       (NDA_LLADDR, mac)]) +
        neighbour_message(AF_INET6, 3, NUD_FAILED, [(NDA_DST, documentation)]) +
        neighbour_message(AF_INET6, 1, NUD_NOARP, [(NDA_DST, b"\xff\x02" + bytes(13) + b"\1")]) +
        neighbour_message(AF_INET6, 1, NUD_STALE, [(NDA_DST, documentation)], flags=NTF_PROXY) +
        neighbour_message(AF_INET, 2, NUD_REACHABLE, [(NDA_DST, bytes([10, 0, 0, 1]))]))
    write("ipv6_table_dump", "neighbours", b"\0" + neighbours + done)
    write("ipv6_table_dump", "neighbours_cut", b"\0" + neighbours[:-5])
    write("ipv6_table_dump", "neighbour_short_address",
          b"\0" + neighbour_message(AF_INET6, 2, NUD_REACHABLE, [(NDA_DST, bytes(7))]))
    addresses = (address_message(AF_INET6, 1, 128, [(IFA_ADDRESS, bytes(15) + b"\1")]) +
                 address_message(AF_INET6, 2, 64, [(IFA_ADDRESS, documentation),
                                                   (IFA_LOCAL, link_local)]) +
                 address_message(AF_INET6, 2, 200, [(IFA_ADDRESS, link_local)]) +
                 address_message(AF_INET, 1, 8, [(IFA_ADDRESS, bytes([127, 0, 0, 1]))]))
    write("ipv6_table_dump", "addresses", b"\1" + addresses + done)
    write("ipv6_table_dump", "addresses_refused", b"\1" + message(NLMSG_ERROR, error_payload(-1)))
    hop = attributes_of([(RTA_GATEWAY, link_local)])
    hops = struct.pack("=HBBi", 8 + len(hop), 0, 0, 2) + hop
    hops += struct.pack("=HBBi", 8 + len(hop), 0, 0, 3) + hop
    routes = (
        route_message(0, RT_TABLE_MAIN, RTN_UNICAST, [(RTA_GATEWAY, link_local),
                                                      (RTA_OIF, struct.pack("=I", 2)),
                                                      (RTA_PRIORITY, struct.pack("=I", 1024)),
                                                      (RTA_TABLE, struct.pack("=I", 254))]) +
        route_message(64, RT_TABLE_MAIN, RTN_UNICAST, [(RTA_DST, prefix),
                                                       (RTA_OIF, struct.pack("=I", 2))]) +
        route_message(48, RT_TABLE_MAIN, RTN_UNREACHABLE, [(RTA_DST, prefix)]) +
        route_message(32, RT_TABLE_MAIN, RTN_UNICAST, [(RTA_DST, prefix), (RTA_MULTIPATH, hops)]) +
        route_message(128, RT_TABLE_LOCAL, RTN_LOCAL, [(RTA_DST, bytes(15) + b"\1")]) +
        route_message(8, RT_TABLE_MAIN, RTN_MULTICAST, [(RTA_DST, b"\xff" + bytes(15))]) +
        route_message(128, RT_TABLE_MAIN, RTN_UNICAST, [(RTA_DST, documentation)],
                      flags=RTM_F_CLONED))
    write("ipv6_table_dump", "routes", b"\2" + routes + done)
    write("ipv6_table_dump", "routes_broken_hops",
          b"\2" + route_message(32, RT_TABLE_MAIN, RTN_UNICAST,
                                 [(RTA_DST, prefix), (RTA_MULTIPATH, hops[:13] + b"\xff")]))
    write("ipv6_table_dump", "routes_cut", b"\2" + routes[:-3])


def netlink_seeds():
    listen = diag_record(10, (127, 0, 0, 1), 8080, (0, 0, 0, 0), 0, 38414)
    established = diag_record(1, (127, 0, 0, 1), 40000, (127, 0, 0, 1), 8080, 38420)
    done = message(NLMSG_DONE, struct.pack("=i", 0))
    write("sock_diag", "dump", message(SOCK_DIAG_BY_FAMILY, listen) +
          message(SOCK_DIAG_BY_FAMILY, established) + done)
    any6 = bytes(16)
    loopback6 = bytes(15) + b"\1"
    link_local = b"\xfe\x80" + bytes(13) + b"\1"
    mapped = bytes(10) + b"\xff\xff" + bytes([127, 0, 0, 1])
    INET_DIAG_SKV6ONLY = 11
    dual = diag_record6(10, any6, 8080, any6, 0, 0, 38430) + align(
        struct.pack("=HH", 5, INET_DIAG_SKV6ONLY) + b"\0")
    write("sock_diag", "dump6", message(SOCK_DIAG_BY_FAMILY, dual) +
          message(SOCK_DIAG_BY_FAMILY, diag_record6(1, loopback6, 40001, loopback6, 8080, 0, 38431)) +
          message(SOCK_DIAG_BY_FAMILY, diag_record6(1, link_local, 22, link_local, 50000, 2, 38432)) +
          message(SOCK_DIAG_BY_FAMILY, diag_record6(1, mapped, 8080, mapped, 40002, 0, 38433)) +
          done)
    write("sock_diag", "acknowledged", message(NLMSG_ERROR, error_payload(0)))
    write("sock_diag", "refused", message(NLMSG_ERROR, error_payload(-1)))
    write("sock_diag", "late_answer_then_done",
          message(NLMSG_ERROR, error_payload(-2), sequence=7) + done)
    write("sock_diag", "failed_dump", message(NLMSG_DONE, struct.pack("=i", -4)))
    # The most negative code cannot be negated.
    write("sock_diag", "error_int_min", message(NLMSG_ERROR, error_payload(-2**31)))
    write("sock_diag", "failed_dump_int_min", message(NLMSG_DONE, struct.pack("=i", -2**31)))

    # The attributes behind a socket record: tcp_info as kernels of three ages send it (with
    # sent and retransmitted bytes, with acknowledged and received bytes only, too short for
    # either), behind another attribute, and cut off in the middle.
    acked, received, sent, retransmitted, full_size = 120, 128, 200, 208, 232
    info = bytearray(full_size)
    struct.pack_into("=Q", info, acked, 1048577)
    struct.pack_into("=Q", info, received, 1000)
    struct.pack_into("=Q", info, sent, 1048600)
    struct.pack_into("=Q", info, retransmitted, 24)

    def attribute(kind, data):
        return align(struct.pack("=HH", 4 + len(data), kind) + bytes(data))

    write("tcp_info", "full", attribute(INET_DIAG_INFO, info))
    write("tcp_info", "older_kernel", attribute(INET_DIAG_INFO, info[:received + 8]))
    write("tcp_info", "too_short", attribute(INET_DIAG_INFO, info[:received + 4]))
    write("tcp_info", "after_another",
          attribute(INET_DIAG_SKV6ONLY, b"\1") + attribute(INET_DIAG_INFO, info))
    write("tcp_info", "cut", attribute(INET_DIAG_INFO, info)[:150])

    loopback = address_message(AF_INET, 1, 8, [(IFA_ADDRESS, bytes([127, 0, 0, 1])),
                                               (IFA_LOCAL, bytes([127, 0, 0, 1])),
                                               (IFA_LABEL, b"lo\0")])
    ethernet = address_message(AF_INET, 2, 24, [(IFA_ADDRESS, bytes([192, 0, 2, 10])),
                                                (IFA_LOCAL, bytes([192, 0, 2, 10])),
                                                (IFA_BROADCAST, bytes([192, 0, 2, 255]))])
    peer = address_message(AF_INET, 3, 32, [(IFA_ADDRESS, bytes([10, 0, 0, 2])),
                                            (IFA_LOCAL, bytes([10, 0, 0, 1]))])
    ipv6 = address_message(AF_INET6, 1, 128, [(IFA_ADDRESS, bytes(15) + b"\1")])
    write("address_dump", "dump", loopback + ethernet + peer + ipv6 +
          message(NLMSG_DONE, struct.pack("=i", 0)))
    write("address_dump", "more", loopback + ethernet)
    write("address_dump", "refused", message(NLMSG_ERROR, error_payload(-1)))
    write("address_dump", "cut", (loopback + ethernet)[:-8])
    write("address_dump", "error_int_min", loopback + message(NLMSG_ERROR, error_payload(-2**31)))


# --- Texts ---------------------------------------------------------------------------------
SETTINGS = (
    "[Tools]\r\nEditor = vi\r\njust a line\r\n\r\n"
    "[MainForm]\r\nBounds=10;20;800;600;0;\r\nShowStatusBar=1\r\nShowTrayIcon=0\r\n"
    "ShowByName=1\r\nShowUDP=1\r\nShowAllEndpoints=1\r\nAutoRefresh=0\r\nAutoSave=0\r\n"
    "AutoHint=1\r\nAppendFile=0\r\nAction=0\r\nInterval=1000\r\n"
    "LastFile=C:\\Users\\u\\Documents\\Verbindungen.log\r\n"
    "ListView_col=60;120;50;120;50;90;200;\r\n\r\n")


def text_seeds():
    write("ini_file", "settings", provider_strings(SETTINGS))
    write("ini_file", "hand_edited", provider_strings(
        "; comment\nbefore=any section\n[ mainform ]\n showstatusbar = 0x10 \n"
        "[MAINFORM]\nInterval=$1F4\n=no key\n[b\r]\nk = a = b\n"))
    write("ini_file", "settings_written", provider_strings(
        SETTINGS, "MainForm", "Interval", "1500", "MainForm", "LastFile", "/home/u/log file.txt",
        "Other", "Key", "Wert mit Ümlaut"))
    # Names that reading would take for something else.
    write("ini_file", "ambiguous_names", provider_strings(
        "[MainForm]\r\nAction=2\r\n", " MainForm", "Interval", "1500", "S", "[Evil", "x]",
        "S", ";Interval", "1", "S", "a=b", "c", "Tools\r\n", " Editor ", " vi "))

    write("proc_net_sockets", "tcp", fixture("linux_endpoints", "proc", "net", "tcp"))
    write("proc_net_sockets", "udp", fixture("linux_endpoints", "proc", "net", "udp"))
    write("proc_net_sockets", "tcp6", fixture("linux_endpoints", "proc", "net", "tcp6"))
    write("proc_net_sockets", "udp6", fixture("linux_endpoints", "proc", "net", "udp6"))
    write("proc_net_sockets", "fd_links", "socket:[38414]\npipe:[12]\nsocket:[]\n/dev/null\n"
          "anon_inode:[eventfd]\nsocket:[18446744073709551615]\n")

    for name in ("dev", "arp", "route"):
        write("proc_net_tables", name, fixture("linux_tables", "proc", "net", name))
    write("proc_net_snmp", "snmp", fixture("linux_tables", "proc", "net", "snmp"))
    write("proc_net_snmp6", "snmp6", fixture("linux_tables", "proc", "net", "snmp6"))

    files = ["ifindex", "type", "mtu", "flags", "speed", "address", "addr_len", "operstate",
             "statistics/rx_nohandler"]
    for adapter in ("eth0", "eth1", "lo", "tun0"):
        parts = []
        for name in files:
            path = os.path.join(FIXTURES, "linux_tables", "sys", "class", "net", adapter, name)
            parts.append(open(path, "rb").read() if os.path.exists(path) else b"\x01")
        write("sys_net_facts", adapter, b"\0".join(parts))

    write("utf8_text", "state_names", b"\x14ABH\xc3\x96REN HERGESTELLT")
    write("utf8_text", "malformed", b"\x05\xc3\x28\xe2\x82\x28\xf0\x9f\x98\x80\xed\xa0\x80\xc0\xaf")
    write("utf8_text", "controls", b"\x08line\r\nbreak\x7f\xc2\x85\xe2\x80\xa8")

    for name, text in (("short", "2001:db8::1"), ("zone", "fe80::1%eth0"),
                       ("mapped", "::ffff:10.0.0.1"), ("full", "2001:0DB8:0:0:1:0:0:0001"),
                       ("not_one", "1::2::3")):
        write("ipv6_address", name, text)

    write("text_fields", "bounds", b";\x04" + b"10;20;800;600;2;")
    write("text_fields", "columns", b";\x07" + b"60;120;50;120;50;90;200;")
    write("text_fields", "numbers", b",\x02" + b"  12,$FFFFFFFF,0x10,-2147483648,12 ")

    write("log_command_options", "interval_count",
          b"--interval\x002,5\x00--count\x000\x00--numeric\x00--no-udp")
    write("log_command_options", "output_replace",
          b"--output=verbindungen.log\x00--replace\x00--stats\x00--resolve-wait=0")
    write("log_command_options", "refused", b"--interval=0.05\x00--bogus")
    write("log_command_options", "formats_events",
          b"--format\x00json\x00--events\x00--no-present\x00--count=0")
    write("log_command_options", "filters",
          b"--pid=812\x00--port\x00443\x00--state\x00ABH\xc3\x96REN\x00--state=5\x00--format=csv")
    write("log_command_options", "no_ipv6",
          b"--no-ipv6\x00--no-udp\x00--format=json\x00--numeric")
    write("log_command_options", "by_process",
          b"--by-process\x00--format\x00csv\x00--port=22\x00--events")
    write("log_command_options", "filters_refused",
          b"--state\x00OFFEN\x00--port=65536\x00--no-present")


if __name__ == "__main__":
    netlink_seeds()
    ipv6_table_seeds()
    text_seeds()
