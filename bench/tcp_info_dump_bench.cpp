// What the traffic columns cost a refresh: the netlink dump of the machine's IPv4 TCP sockets
// as it is, and with the kernel's tcp_info added to every socket. Measures the live socket
// table; for the figure at 100,000 sockets, hold 50,000 loopback connections (both ends count)
// with loopback_connections first:
//
//   loopback_connections 50000 &   # wait for its "ready" line
//   tcp_info_dump_bench

#include <benchmark/benchmark.h>

#include "platform/linux/inet_socket_dump.h"

namespace konnexa {
namespace {

void BM_TcpDump(benchmark::State& state) {
    const bool withTraffic = state.range(0) != 0;
    std::size_t sockets = 0;
    for (auto _ : state) {
        const auto dump = DumpInetSockets(InetProtocol::Tcp, withTraffic);
        if (!dump) {
            state.SkipWithError("the kernel refused the socket dump");
            return;
        }
        sockets = dump->size();
        benchmark::DoNotOptimize(dump->data());
    }
    state.counters["sockets"] = static_cast<double>(sockets);
    state.SetLabel(withTraffic ? "with tcp_info" : "without tcp_info");
}
BENCHMARK(BM_TcpDump)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace konnexa

BENCHMARK_MAIN();
