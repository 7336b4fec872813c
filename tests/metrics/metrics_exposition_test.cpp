/*
 * Tests MetricsExposition::Text, which turns one MetricsRefresh into the Prometheus text format.
 * Each family gets HELP and TYPE lines followed by its samples, and any family or sample whose
 * figure is absent is left out. Programs are labelled by file name unless two paths share that
 * name or it clashes with a label the exporter uses itself. When a limit is given, only the top
 * programs by traffic keep their own series, and the rest are summed under other. The exposition
 * object keeps state between calls so that other's counters never fall. Samples parses the text
 * into a map from name-with-labels to value for checks that ignore order.
 */
#include "metrics/metrics_exposition.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "usage/usage_delta.h"

namespace konnexa {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Aggregate order is program, TCP connections, listeners, UDP endpoints; the last two default to
// zero.
ProgramEndpoints Endpoints(std::string program, std::uint64_t connections,
                           std::uint64_t listeners = 0, std::uint64_t udp = 0) {
    return {std::move(program), connections, listeners, udp};
}

// Byte totals for one program as the usage figures carry them, with no rate fields set.
ProgramUsage Usage(std::string program, std::uint64_t sent, std::uint64_t received) {
    ProgramUsage usage;
    usage.program = std::move(program);
    usage.bytesSent = sent;
    usage.bytesReceived = received;
    return usage;
}

// Every figure is present: both tables read, two programs with endpoints and traffic, and a
// lost-ends count that is zero but set.
MetricsRefresh SmallMachine() {
    MetricsRefresh refresh;
    refresh.endpoints.endpoints[EndpointTally::kTcp][EndpointTally::kIpv4] = 3;
    refresh.endpoints.endpoints[EndpointTally::kTcp][EndpointTally::kIpv6] = 1;
    refresh.endpoints.endpoints[EndpointTally::kUdp][EndpointTally::kIpv4] = 1;
    refresh.endpoints.endpoints[EndpointTally::kUdp][EndpointTally::kIpv6] = 0;
    refresh.endpoints.tcpRead = true;
    refresh.endpoints.tcpStates[kTcpStateListen] = 2;
    refresh.endpoints.tcpStates[kTcpStateEstablished] = 2;
    refresh.endpoints.programs = {Endpoints("/usr/sbin/sshd", 1, 2),
                                  Endpoints("/usr/bin/curl", 1, 0, 1)};
    refresh.traffic =
        std::vector{Usage("/usr/bin/curl", 120, 4000), Usage("/usr/sbin/sshd", 5000, 300)};
    refresh.refreshes = 7;
    refresh.refreshSeconds = 0.0125;
    // Zero rather than empty, so the lost-notifications family is still written, with the value 0.
    refresh.lostEnds = 0;
    refresh.version = "1.2.3.4";
    return refresh;
}

// The samples of a text, by their name and labels as written.
std::map<std::string, std::string> Samples(const std::string& text) {
    std::map<std::string, std::string> samples;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // The last blank splits off the value, so a blank inside a label value stays in the key.
        const auto blank = line.rfind(' ');
        // A repeated series would overwrite its earlier value; the map keeps one value per key.
        samples[line.substr(0, blank)] = line.substr(blank + 1);
    }
    return samples;
}

TEST(MetricsExposition, WritesEveryFamilyWithHelpAndTypeForASmallMachine) {
    MetricsExposition exposition;
    // Comparing the whole text pins the order. Families come as listed, and the states run in a
    // fixed order from closed to time_wait, with 0 for any state not seen. Programs are sorted by
    // label, so curl comes before sshd although the refresh lists sshd first. Labels are bare file
    // names because no two paths share one.
    EXPECT_EQ(exposition.Text(SmallMachine()),
              "# HELP konnexa_endpoints Endpoints in the system's socket tables, by protocol and "
              "address family.\n"
              "# TYPE konnexa_endpoints gauge\n"
              "konnexa_endpoints{protocol=\"tcp\",family=\"ipv4\"} 3\n"
              "konnexa_endpoints{protocol=\"tcp\",family=\"ipv6\"} 1\n"
              "konnexa_endpoints{protocol=\"udp\",family=\"ipv4\"} 1\n"
              "konnexa_endpoints{protocol=\"udp\",family=\"ipv6\"} 0\n"
              "# HELP konnexa_tcp_connections TCP endpoints of both address families, by state "
              "(listening ones included).\n"
              "# TYPE konnexa_tcp_connections gauge\n"
              "konnexa_tcp_connections{state=\"closed\"} 0\n"
              "konnexa_tcp_connections{state=\"listen\"} 2\n"
              "konnexa_tcp_connections{state=\"syn_sent\"} 0\n"
              "konnexa_tcp_connections{state=\"syn_received\"} 0\n"
              "konnexa_tcp_connections{state=\"established\"} 2\n"
              "konnexa_tcp_connections{state=\"fin_wait_1\"} 0\n"
              "konnexa_tcp_connections{state=\"fin_wait_2\"} 0\n"
              "konnexa_tcp_connections{state=\"close_wait\"} 0\n"
              "konnexa_tcp_connections{state=\"closing\"} 0\n"
              "konnexa_tcp_connections{state=\"last_ack\"} 0\n"
              "konnexa_tcp_connections{state=\"time_wait\"} 0\n"
              "# HELP konnexa_program_tcp_connections TCP endpoints of a program in any state but "
              "listening.\n"
              "# TYPE konnexa_program_tcp_connections gauge\n"
              "konnexa_program_tcp_connections{program=\"curl\"} 1\n"
              "konnexa_program_tcp_connections{program=\"sshd\"} 1\n"
              "# HELP konnexa_program_tcp_listeners Listening TCP endpoints of a program.\n"
              "# TYPE konnexa_program_tcp_listeners gauge\n"
              "konnexa_program_tcp_listeners{program=\"curl\"} 0\n"
              "konnexa_program_tcp_listeners{program=\"sshd\"} 2\n"
              "# HELP konnexa_program_udp_endpoints UDP endpoints of a program.\n"
              "# TYPE konnexa_program_udp_endpoints gauge\n"
              "konnexa_program_udp_endpoints{program=\"curl\"} 1\n"
              "konnexa_program_udp_endpoints{program=\"sshd\"} 0\n"
              "# HELP konnexa_program_tcp_sent_bytes_total TCP payload a program sent since "
              "counting began; closed connections keep counting.\n"
              "# TYPE konnexa_program_tcp_sent_bytes_total counter\n"
              "konnexa_program_tcp_sent_bytes_total{program=\"curl\"} 120\n"
              "konnexa_program_tcp_sent_bytes_total{program=\"sshd\"} 5000\n"
              "# HELP konnexa_program_tcp_received_bytes_total TCP payload a program received "
              "since counting began; closed connections keep counting.\n"
              "# TYPE konnexa_program_tcp_received_bytes_total counter\n"
              "konnexa_program_tcp_received_bytes_total{program=\"curl\"} 4000\n"
              "konnexa_program_tcp_received_bytes_total{program=\"sshd\"} 300\n"
              "# HELP konnexa_refreshes_total Refreshes of the socket tables since the start.\n"
              "# TYPE konnexa_refreshes_total counter\n"
              "konnexa_refreshes_total 7\n"
              "# HELP konnexa_refresh_duration_seconds Duration of the last refresh of the socket "
              "tables.\n"
              "# TYPE konnexa_refresh_duration_seconds gauge\n"
              "konnexa_refresh_duration_seconds 0.0125\n"
              "# HELP konnexa_destroy_notifications_lost_total Notifications of closed TCP "
              "connections the system dropped; those connections count with their last read "
              "figures.\n"
              "# TYPE konnexa_destroy_notifications_lost_total counter\n"
              "konnexa_destroy_notifications_lost_total 0\n"
              "# HELP konnexa_build_info Always 1; the label version is the program's version.\n"
              "# TYPE konnexa_build_info gauge\n"
              "konnexa_build_info{version=\"1.2.3.4\"} 1\n");
}

TEST(MetricsExposition, LeavesOutFiguresTheSystemDoesNotGive) {
    MetricsRefresh refresh = SmallMachine();
    // An empty traffic figure removes both byte families whole, including their HELP and TYPE
    // lines.
    refresh.traffic.reset();   // no byte figures (Windows without administrator rights)
    refresh.lostEnds.reset();  // no notifications of ends
    // Clearing one endpoint count drops only that sample; the other three in the family stay.
    refresh.endpoints.endpoints[EndpointTally::kUdp][EndpointTally::kIpv6].reset();
    MetricsExposition exposition;
    const std::string text = exposition.Text(refresh);
    EXPECT_THAT(text, Not(HasSubstr("bytes_total")));
    EXPECT_THAT(text, Not(HasSubstr("konnexa_destroy_notifications_lost_total")));
    EXPECT_THAT(text, Not(HasSubstr("family=\"ipv6\",protocol=\"udp\"")));
    EXPECT_THAT(text, Not(HasSubstr("protocol=\"udp\",family=\"ipv6\"")));
    // The endpoint families of programs are still written without any traffic.
    EXPECT_THAT(text, HasSubstr("konnexa_program_tcp_connections{program=\"sshd\"} 1\n"));

    // Without any table read, no endpoint or state family is written at all.
    MetricsRefresh nothingRead;
    // A default refresh has no table read, so the endpoint and state families vanish; the refresh
    // counter still appears, with 0.
    nothingRead.version = "1";
    const std::string bare = MetricsExposition().Text(nothingRead);
    EXPECT_THAT(bare, Not(HasSubstr("konnexa_endpoints")));
    EXPECT_THAT(bare, Not(HasSubstr("konnexa_tcp_connections")));
    EXPECT_THAT(bare, HasSubstr("konnexa_refreshes_total 0\n"));
}

TEST(MetricsExposition, SumsAllButTheTopProgramsByTrafficUnderOther) {
    MetricsRefresh refresh;
    refresh.version = "1";
    refresh.endpoints.programs = {Endpoints("/bin/a", 1), Endpoints("/bin/b", 2, 1),
                                  Endpoints("/bin/c", 3, 0, 4), Endpoints("/bin/quiet", 9)};
    // a and b moved the most bytes, c and gone less, and quiet has no traffic at all; gone has
    // traffic but no endpoints.
    refresh.traffic = std::vector{Usage("/bin/a", 900, 0), Usage("/bin/b", 50, 50),
                                  Usage("/bin/c", 10, 0), Usage("/bin/gone", 0, 5)};
    // The argument is how many programs keep their own series.
    MetricsExposition exposition(2);
    const auto samples = Samples(exposition.Text(refresh));

    EXPECT_EQ(samples.at("konnexa_program_tcp_sent_bytes_total{program=\"a\"}"), "900");
    EXPECT_EQ(samples.at("konnexa_program_tcp_sent_bytes_total{program=\"b\"}"), "50");
    // c ranks third, so with a limit of two it has no series of its own.
    EXPECT_EQ(samples.count("konnexa_program_tcp_sent_bytes_total{program=\"c\"}"), 0u);
    // c, gone and quiet (most endpoints, but no traffic) are other.
    EXPECT_EQ(samples.at("konnexa_program_tcp_sent_bytes_total{program=\"other\"}"), "10");
    // other sums the programs outside the top: sent is c's 10 plus gone's 0, and received is
    // gone's 5.
    EXPECT_EQ(samples.at("konnexa_program_tcp_received_bytes_total{program=\"other\"}"), "5");
    // Connections in other are c's 3 plus quiet's 9 = 12. Gone has no endpoint entry, so it adds
    // nothing to the endpoint families.
    EXPECT_EQ(samples.at("konnexa_program_tcp_connections{program=\"other\"}"), "12");
    EXPECT_EQ(samples.at("konnexa_program_udp_endpoints{program=\"other\"}"), "4");
    // b stays in the top, so its listener count keeps its own series.
    EXPECT_EQ(samples.at("konnexa_program_tcp_listeners{program=\"b\"}"), "1");
    // No label holds more than the top programs and other.
    std::set<std::string> programs;
    // Collects the program label of every series, to show that no label outside the top two and
    // other was written.
    for (const auto& [series, value] : samples) {
        if (const auto at = series.find("program=\""); at != std::string::npos) {
            programs.insert(series.substr(at));
        }
    }
    EXPECT_EQ(programs,
              (std::set<std::string>{"program=\"a\"}", "program=\"b\"}", "program=\"other\"}"}));
}

TEST(MetricsExposition, OthersCountersNeverFallWhenAProgramRisesIntoTheTop) {
    // Only the single busiest program keeps its own series.
    MetricsExposition exposition(1);
    MetricsRefresh refresh;
    refresh.version = "1";
    refresh.traffic = std::vector{Usage("/bin/big", 1000, 1000), Usage("/bin/small", 100, 10)};
    auto samples = Samples(exposition.Text(refresh));
    // big leads, so small's 100 bytes sent form other.
    EXPECT_EQ(samples.at("konnexa_program_tcp_sent_bytes_total{program=\"other\"}"), "100");

    // small moves past big: it gets its own series, and other keeps what it had.
    refresh.traffic = std::vector{Usage("/bin/big", 1000, 1000), Usage("/bin/small", 5000, 10)};
    // small's 5000 now leads. Other keeps the 100 it already had and does not take in big's
    // earlier 1000, so a program entering other adds none of its past total.
    samples = Samples(exposition.Text(refresh));
    EXPECT_EQ(samples.at("konnexa_program_tcp_sent_bytes_total{program=\"small\"}"), "5000");
    EXPECT_EQ(samples.at("konnexa_program_tcp_sent_bytes_total{program=\"other\"}"), "100");
    EXPECT_EQ(samples.count("konnexa_program_tcp_sent_bytes_total{program=\"big\"}"), 0u);

    // big, now other, adds only what it moves from here on.
    refresh.traffic = std::vector{Usage("/bin/big", 1300, 1000), Usage("/bin/small", 5000, 10)};
    samples = Samples(exposition.Text(refresh));
    // big grew from 1000 to 1300 since the last call, so other rises by 300 to 400. Received stays
    // 10 because big's received did not move.
    EXPECT_EQ(samples.at("konnexa_program_tcp_sent_bytes_total{program=\"other\"}"), "400");
    EXPECT_EQ(samples.at("konnexa_program_tcp_received_bytes_total{program=\"other\"}"), "10");
}

TEST(MetricsExposition, NamesProgramsByFileNameUnlessThatIsAmbiguous) {
    MetricsRefresh refresh;
    refresh.version = "1";
    refresh.endpoints.programs = {Endpoints("/usr/bin/python3", 1),
                                  Endpoints("/opt/venv/bin/python3", 2),
                                  Endpoints("/usr/local/bin/other", 3),
                                  Endpoints(std::string(kUsageProgramSystem), 4),
                                  Endpoints("nginx", 5),
                                  Endpoints(std::string(kUsageProgramUnassigned), 6)};
    const auto samples = Samples(MetricsExposition().Text(refresh));
    // Two paths end in python3, so both keep their full paths instead of the shared file name.
    EXPECT_EQ(samples.at("konnexa_program_tcp_connections{program=\"/usr/bin/python3\"}"), "1");
    EXPECT_EQ(samples.at("konnexa_program_tcp_connections{program=\"/opt/venv/bin/python3\"}"),
              "2");
    // A program whose name is one the exporter gives itself keeps its path.
    EXPECT_EQ(samples.at("konnexa_program_tcp_connections{program=\"/usr/local/bin/other\"}"), "3");
    // The system and unassigned entries get the short labels system and unassigned, and a name
    // without a path stays as given.
    EXPECT_EQ(samples.at("konnexa_program_tcp_connections{program=\"system\"}"), "4");
    EXPECT_EQ(samples.at("konnexa_program_tcp_connections{program=\"nginx\"}"), "5");
    EXPECT_EQ(samples.at("konnexa_program_tcp_connections{program=\"unassigned\"}"), "6");
}

TEST(MetricsExposition, QuotesLabelValuesAsTheFormatAsks) {
    MetricsRefresh refresh;
    // The version holds a double quote and a backslash, to test escaping.
    refresh.version = "1\"2\\3";
    refresh.endpoints.programs = {Endpoints("/srv/we\"ird", 1),
                                  Endpoints("/srv/line\nbreak\xff", 2)};
    // The second program's name holds a line break and a 0xFF byte.
    const std::string text = MetricsExposition().Text(refresh);
    // The quote inside a label value is written with a backslash in front of it.
    EXPECT_THAT(text, HasSubstr("{program=\"we\\\"ird\"} 1\n"));
    // In the version, the quote gets a backslash in front of it and the backslash itself is
    // doubled.
    EXPECT_THAT(text, HasSubstr("konnexa_build_info{version=\"1\\\"2\\\\3\"} 1\n"));
    // A line break and a byte that is no UTF-8 never reach the text.
    EXPECT_THAT(text, HasSubstr("{program=\"line?break?\"} 2\n"));
}

}  // namespace
}  // namespace konnexa
