/*
 * Checks how IPv6 endpoints reach the logs: CSV and JSON records, the fixed-width text block, and
 * close events taken from the journal. The fixture fills the fake source with one IPv4 TCP
 * listener and one established IPv6 connection. Refresh pulls these into the monitor's list, and
 * Record turns one list row into a log record with a fixed time and refresh number before
 * formatting it. The assertions compare whole records or substrings, so they pin the column order
 * and the family field at the end of each record.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "log/connection_log.h"
#include "log/csv_log.h"
#include "log/endpoint_record.h"
#include "log/json_log.h"
#include "monitor/connection_journal.h"
#include "monitor/monitor_test_support.h"

namespace konnexa {
namespace {

using testing::kAny;
using testing::kAny6;
using testing::Tcp;
using testing::Tcp6;
using testing::V6;

const Ipv6Bytes kLong = V6({0x2001, 0xdb8, 0x1234, 0x5678, 0x9abc, 0xdef0, 0x1234, 0x5678});
const Ipv6Bytes kLinkLocal = V6({0xfe80, 0, 0, 0, 0, 0, 0, 1});

class Ipv6LogTest : public ::testing::Test, public testing::MonitorFixture {
protected:
    Ipv6LogTest() {
        // Name lookup is off, so address and port cells hold numbers; the second test turns it on.
        monitor.switches.byName = false;
        source.tcp = TcpEndpointSnapshot{{Tcp(kTcpStateListen, kAny, 22, kAny, 0)}, true};
        source.tcp6 = Tcp6EndpointSnapshot{
            {Tcp6(kTcpStateEstablished, kLong, 40002, kLinkLocal, 22, 100, 2)}, true};
    }

    // Row is an index into the list's current order. FieldsOfRow's result is dereferenced without
    // a check, so Refresh must have filled that row first.
    std::string Record(std::size_t row, bool json) const {
        LogRecord record;
        record.fields = *FieldsOfRow(monitor.List(), row);
        record.time = "2026-12-13T10:00:00.000+01:00";
        record.refresh = 1;
        std::string out;
        if (json) {
            AppendJsonRecord(out, record);
        } else {
            AppendCsvRecord(out, record);
        }
        return out;
    }
};

TEST_F(Ipv6LogTest, FieldFormatsTellTheFamilyInTheLastFieldAndKeepTheProtocolWord) {
    Refresh();
    // Row 0 is the IPv4 listener and row 1 the IPv6 connection; the Record calls below rely on
    // that order.
    ASSERT_EQ(monitor.List().Count(), 2u);
    EXPECT_EQ(CsvHeader(false),
              "time,refresh,protocol,number,local_address,local_port,local_name,local_service,"
              "remote_address,remote_port,remote_name,remote_service,state,state_number,pid,"
              "process,ip_version\r\n");
    // The event variant of the field list starts with event, while ip_version stays last in both
    // variants.
    EXPECT_EQ(RecordFieldNames(true).back(), "ip_version");
    EXPECT_EQ(RecordFieldNames(true).front(), "event");

    EXPECT_EQ(Record(0, false),
              "2026-12-13T10:00:00.000+01:00,1,TCP,,0.0.0.0,22,,,0.0.0.0,0,,,ABHÖREN,2,100,"
              "/usr/sbin/sshd,4\r\n");
    // The link-local remote address keeps its zone suffix. The record ends in 6 where the IPv4 row
    // ended in 4, and the protocol word stays TCP for both families.
    EXPECT_EQ(Record(1, false),
              "2026-12-13T10:00:00.000+01:00,1,TCP,,2001:db8:1234:5678:9abc:def0:1234:5678,"
              "40002,,,fe80::1%eth0,22,,,HERGESTELLT,5,100,/usr/sbin/sshd,6\r\n");
    const std::string json = Record(1, true);
    EXPECT_NE(json.find(R"("protocol":"TCP")"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("remote_address":"fe80::1%eth0")"), std::string::npos) << json;
    EXPECT_NE(json.find(R"("ip_version":6})"), std::string::npos) << json;
}

TEST_F(Ipv6LogTest, NamesAreShownNamesAndTheNumbersStayNumbers) {
    monitor.switches.byName = true;
    Refresh();
    const std::string csv = Record(1, false);
    // The local address shows the machine's name; the number is written beside it.
    EXPECT_NE(csv.find(",2001:db8:1234:5678:9abc:def0:1234:5678,40002,testhost,"),
              std::string::npos)
        << csv;
}

TEST_F(Ipv6LogTest, ATextBlockWritesALongAddressWholeAndMovesTheRestOfItsLineRight) {
    Refresh();
    // The title and the time text are fixed, so only the rows decide what the block contains.
    const std::string block =
        ConnectionLogBlock(monitor.List(), "Verbindungs Tabelle", "24.12.2008 18:30:05");
    // The long local address is written in full and overflows its column; the port and every later
    // cell shift right instead of the address being cut.
    const std::string line =
        "TCPv6      2001:db8:1234:5678:9abc:def0:1234:5678 40002                "
        "fe80::1%eth0                             22                   HERGESTELLT         "
        "  100 /usr/sbin/sshd\r\n";
    EXPECT_NE(block.find(line), std::string::npos) << block;
}

TEST_F(Ipv6LogTest, EventsKeepTheAddressesOfAClosedIpv6Endpoint) {
    ConnectionJournal journal(monitor.List());
    Refresh();
    // The first Collect takes the current rows as its baseline, so the second Collect reports only
    // what changed since then.
    journal.Collect(ConnectionJournal::Clock::now());
    // Emptying the IPv6 table makes the connection vanish on the next refresh, which shows up as
    // exactly one Closed event.
    source.tcp6 = Tcp6EndpointSnapshot{{}, true};
    Refresh();
    const std::vector<ConnectionEvent> events = journal.Collect(ConnectionJournal::Clock::now());
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].kind, ConnectionEventKind::Closed);
    LogRecord record;
    // The fields come from the event itself, because the closed row is no longer in the list.
    record.fields = FieldsOfEvent(events[0]);
    record.event = EventDetail{ConnectionEventKind::Closed, 0, 1.5};
    std::string out;
    AppendCsvRecord(out, record);
    EXPECT_NE(out.find(",2001:db8:1234:5678:9abc:def0:1234:5678,40002,"), std::string::npos) << out;
    // The last four bytes are the family field and CRLF, so a closed endpoint still logs as family
    // 6.
    EXPECT_EQ(out.substr(out.size() - 4), ",6\r\n");
}

}  // namespace
}  // namespace konnexa
