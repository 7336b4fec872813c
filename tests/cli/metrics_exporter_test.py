#!/usr/bin/env python3
"""konnexa-log's metrics export as a collector sees it: the real program serving on loopback,
its file, clients that misbehave, and a real Prometheus scraping it.

    metrics_exporter_test.py BIN_DIR

BIN_DIR holds konnexa-log and usage_loopback_peer (a server program whose connections and bytes
are known). Only 127.0.0.1 is ever used.
"""
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.parse
import urllib.request

BIN_DIR = None


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def http(port, method="GET", path="/metrics", timeout=5):
    request = urllib.request.Request(f"http://127.0.0.1:{port}{path}", method=method)
    try:
        with urllib.request.urlopen(request, timeout=timeout) as answer:
            return answer.status, dict(answer.headers), answer.read().decode()
    except urllib.error.HTTPError as error:
        return error.code, dict(error.headers), error.read().decode()


def samples(text):
    values = {}
    for line in text.splitlines():
        if line and not line.startswith("#"):
            series, value = line.rsplit(" ", 1)
            values[series] = float(value)
    return values


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


class Exporter:
    """konnexa-log serving on a free loopback port, ended at the end."""

    def __init__(self, *extra, interval="0.2"):
        self.port = free_port()
        self.process = subprocess.Popen(
            [os.path.join(BIN_DIR, "konnexa-log"), "--metrics-listen", f"127.0.0.1:{self.port}",
             "--interval", interval, "--numeric", "--output", os.devnull, *extra],
            stderr=subprocess.PIPE)
        deadline = time.time() + 10
        while time.time() < deadline:
            try:
                if http(self.port)[0] == 200:
                    return
            except OSError:
                pass
            time.sleep(0.05)
        raise AssertionError("konnexa-log did not answer")

    def refreshes(self):
        return samples(http(self.port)[2])["konnexa_refreshes_total"]

    def close(self):
        self.process.terminate()
        self.process.wait(10)
        self.process.stderr.close()


class Peer:
    """usage_loopback_peer, as a program of a name of its own (the usage counting's tests run
    the same program beside this one): moves known bytes over loopback connections."""

    NAME = "konnexa_metrics_peer"

    def __init__(self, folder):
        program = os.path.join(folder, self.NAME)
        shutil.copy(os.path.join(BIN_DIR, "usage_loopback_peer"), program)
        self.process = subprocess.Popen([program], stdout=subprocess.PIPE)
        self.port = struct.unpack("=I", self.process.stdout.read(4))[0]
        self.process.stdout.close()

    def exchange(self, request, answer):
        with socket.create_connection(("127.0.0.1", self.port)) as s:
            s.sendall(struct.pack("=QQ", answer, request) + b"r" * request)
            got = 0
            while got < answer:
                got += len(s.recv(65536))
            s.shutdown(socket.SHUT_WR)
            while s.recv(65536):
                pass

    def hold(self):
        """A connection that stays open, the peer waiting for its request."""
        return socket.create_connection(("127.0.0.1", self.port))

    def close(self):
        self.process.kill()
        self.process.wait()


class ServesTheFigures(unittest.TestCase):
    def setUp(self):
        self.exporter = Exporter()
        self.addCleanup(self.exporter.close)

    def test_metrics_path_answers_get_and_head_only(self):
        status, headers, body = http(self.exporter.port)
        self.assertEqual(status, 200)
        self.assertEqual(headers["Content-Type"], "text/plain; version=0.0.4; charset=utf-8")
        self.assertIn("# TYPE konnexa_refreshes_total counter\n", body)
        self.assertIn('konnexa_build_info{version="', body)
        status, headers, body = http(self.exporter.port, "HEAD")
        self.assertEqual((status, body), (200, ""))
        self.assertEqual(http(self.exporter.port, path="/")[0], 404)
        self.assertEqual(http(self.exporter.port, path="/metrics/x")[0], 404)
        for method in ("POST", "PUT", "DELETE"):
            status, headers, _ = http(self.exporter.port, method)
            self.assertEqual(status, 405, method)
            self.assertEqual(headers["Allow"], "GET, HEAD")

    def test_refreshes_go_on_and_are_counted(self):
        first = self.exporter.refreshes()
        time.sleep(0.7)
        self.assertGreater(self.exporter.refreshes(), first)

    def test_a_port_that_is_taken_ends_a_second_run(self):
        second = subprocess.run(
            [os.path.join(BIN_DIR, "konnexa-log"), "--metrics-listen",
             f"127.0.0.1:{self.exporter.port}", "--count", "1", "--output", os.devnull],
            capture_output=True, text=True, timeout=20)
        self.assertEqual(second.returncode, 1)
        self.assertIn(f"Auf 127.0.0.1:{self.exporter.port} kann nicht gelauscht werden",
                      second.stderr)

    def test_misbehaving_clients_neither_stop_refreshes_nor_grow_memory(self):
        pid = self.exporter.process.pid
        before = rss_kib(pid)
        refreshes = self.exporter.refreshes()
        # Huge headers: a line without end, and endless header lines, 64 MB each unless the
        # server hangs up first (as it should, after a few kilobytes).
        for first_line in (b"GET /metrics HTTP/1.1\r\nX-Long: ", b"GET /metrics HTTP/1.1\r\n"):
            with socket.create_connection(("127.0.0.1", self.exporter.port)) as s:
                s.settimeout(5)
                try:
                    s.sendall(first_line)
                    for _ in range(16000):
                        s.sendall(b"a" * 4000 + (b"" if b"Long" in first_line else b": b\r\n"))
                except OSError:
                    pass  # the server hung up, as it should
        # Slow clients that send half a request and stay silent, and a flood of connections;
        # a scrape is answered meanwhile.
        slow = []
        for _ in range(16):
            s = socket.create_connection(("127.0.0.1", self.exporter.port))
            s.sendall(b"GET /metr")
            slow.append(s)
        flood = []
        for _ in range(300):
            try:
                flood.append(socket.create_connection(("127.0.0.1", self.exporter.port),
                                                      timeout=2))
            except OSError:
                break
        time.sleep(0.5)
        for s in flood:
            s.close()
        started = time.time()
        status, _, body = http(self.exporter.port, timeout=20)
        self.assertEqual(status, 200)
        # Each stalled client holds one of the server's threads for two seconds at most.
        self.assertLess(time.time() - started, 12)
        self.assertGreater(samples(body)["konnexa_refreshes_total"], refreshes)
        for s in slow:
            s.close()
        # A server that kept what it was sent would have grown by 128 MB; the sanitizer build's
        # bookkeeping alone takes some 20 MB of the bound.
        self.assertLess(rss_kib(pid) - before, 48 * 1024)


class ServesIpv6WhereTheLibraryCan(unittest.TestCase):
    def test_ipv6_loopback_is_served_or_refused_with_the_reason(self):
        port = free_port()
        process = subprocess.Popen(
            [os.path.join(BIN_DIR, "konnexa-log"), "--metrics-listen", f"[::1]:{port}",
             "--count", "20", "--interval", "0.1", "--output", os.devnull],
            stderr=subprocess.PIPE, text=True)
        answer = None
        deadline = time.time() + 10
        while answer is None and process.poll() is None and time.time() < deadline:
            try:
                with urllib.request.urlopen(f"http://[::1]:{port}/metrics", timeout=2) as a:
                    answer = a.read().decode()
            except OSError:
                time.sleep(0.05)
        _, errors = process.communicate(timeout=30)
        if answer is None:
            # Debian's build of the library has no IPv6.
            self.assertEqual(process.returncode, 1)
            self.assertEqual(errors, "konnexa-log: Dieses konnexa-log kann Metriken nur auf "
                                     "IPv4-Adressen bereitstellen: seiner HTTP-Bibliothek fehlt "
                                     "IPv6.\n")
        else:
            self.assertIn("konnexa_refreshes_total", answer)
            self.assertEqual(process.returncode, 0)


class WarnsOfAnAddressBeyondLoopback(unittest.TestCase):
    def test_an_address_that_is_not_loopback_gets_a_warning(self):
        # In a network namespace of the test's own, which has no interface but its own
        # loopback, so that the port is reachable from nowhere else.
        if subprocess.run(["unshare", "--net", "true"], capture_output=True).returncode != 0:
            self.skipTest("no network namespace can be made here")
        run = subprocess.run(
            ["unshare", "--net", os.path.join(BIN_DIR, "konnexa-log"), "--metrics-listen",
             "0.0.0.0:9617", "--count", "1", "--output", os.devnull],
            capture_output=True, text=True, timeout=30)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stderr, "konnexa-log: Die Metriken auf 0.0.0.0:9617 sind für jeden "
                                     "lesbar, der diesen Port erreicht.\n")
        # A loopback address gets none.
        run = subprocess.run(
            ["unshare", "--net", os.path.join(BIN_DIR, "konnexa-log"), "--metrics-listen",
             "127.0.0.1:9617", "--count", "1", "--output", os.devnull],
            capture_output=True, text=True, timeout=30)
        self.assertEqual((run.returncode, run.stderr), (0, ""))


class WritesTheFile(unittest.TestCase):
    def test_file_holds_the_same_text_replaced_whole(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        path = os.path.join(folder, "konnexa.prom")
        run = subprocess.run(
            [os.path.join(BIN_DIR, "konnexa-log"), "--metrics-file", path, "--count", "2",
             "--interval", "0.1", "--output", os.devnull], capture_output=True, timeout=30)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(path) as f:
            text = f.read()
        self.assertEqual(samples(text)["konnexa_refreshes_total"], 2)
        # Only the file itself is left: each replacement was renamed over it.
        self.assertEqual(os.listdir(folder), ["konnexa.prom"])
        if shutil.which("promtool"):
            check = subprocess.run(["promtool", "check", "metrics"], input=text,
                                   capture_output=True, text=True)
            self.assertEqual(check.returncode, 0, check.stdout + check.stderr)


@unittest.skipUnless(shutil.which("prometheus") and shutil.which("promtool"),
                     "Prometheus is not installed (scripts/setup installs it)")
class RealPrometheus(unittest.TestCase):
    def test_prometheus_scrapes_a_programs_connections_and_bytes(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        peer = Peer(folder)
        self.addCleanup(peer.close)
        exporter = Exporter("--metrics-programs", "50", interval="0.2")
        self.addCleanup(exporter.close)
        prometheus_port = free_port()
        config = os.path.join(folder, "prometheus.yml")
        with open(config, "w") as f:
            f.write("global:\n  scrape_interval: 1s\n"
                    "scrape_configs:\n  - job_name: konnexa\n"
                    f"    static_configs:\n      - targets: ['127.0.0.1:{exporter.port}']\n")
        prometheus = subprocess.Popen(
            ["prometheus", f"--config.file={config}", f"--storage.tsdb.path={folder}/data",
             f"--web.listen-address=127.0.0.1:{prometheus_port}"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(prometheus.wait)
        self.addCleanup(prometheus.terminate)

        def results(expression):
            url = (f"http://127.0.0.1:{prometheus_port}/api/v1/query?" +
                   urllib.parse.urlencode({"query": expression}))
            with urllib.request.urlopen(url, timeout=5) as answer:
                return json.load(answer)["data"]["result"]

        def query(expression):
            result = results(expression)
            return float(result[0]["value"][1]) if result else None

        # The program moves its bytes while Prometheus watches, so that it has a rate too.
        deadline = time.time() + 15
        while time.time() < deadline:
            try:
                if query("up") == 1:
                    break
            except OSError:
                pass
            time.sleep(0.3)
        answer, request = 30_000, 2_000_000
        for _ in range(3):
            peer.exchange(request, answer)
        held = peer.hold()
        self.addCleanup(held.close)

        status, _, text = http(exporter.port)
        check = subprocess.run(["promtool", "check", "metrics"], input=text,
                               capture_output=True, text=True)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

        wanted = {
            'konnexa_program_tcp_connections{program="konnexa_metrics_peer"}': 1,
            'konnexa_program_tcp_listeners{program="konnexa_metrics_peer"}': 1,
            'konnexa_program_tcp_sent_bytes_total{program="konnexa_metrics_peer"}': 3 * answer,
            'konnexa_program_tcp_received_bytes_total{program="konnexa_metrics_peer"}':
                3 * (request + 16),
        }
        got = {}
        deadline = time.time() + 25
        while time.time() < deadline:
            try:
                got = {expression: query(expression) for expression in wanted}
            except OSError:
                got = {}
            if got == wanted:
                break
            time.sleep(0.5)
        self.assertEqual(got, wanted)

        # The user guide's three examples: top programs by received bytes per second,
        # established connections per machine, listeners that appeared.
        examples = [
            "topk(5, rate(konnexa_program_tcp_received_bytes_total[5m]))",
            'sum by (instance) (konnexa_tcp_connections{state="established"})',
            "konnexa_program_tcp_listeners > 0 unless konnexa_program_tcp_listeners offset 1h > 0",
        ]
        answers = {}
        deadline = time.time() + 10
        while time.time() < deadline:
            answers = {e: results(e) for e in examples}
            if all(answers.values()):
                break
            time.sleep(0.5)
        for expression, result in answers.items():
            print(expression, "=>", [(r["metric"].get("program", r["metric"].get("instance")),
                                      r["value"][1]) for r in result], file=sys.stderr)
        programs = {r["metric"].get("program") for r in answers[examples[0]]}
        self.assertIn(Peer.NAME, programs)
        self.assertGreaterEqual(float(answers[examples[1]][0]["value"][1]), 2)
        appeared = {r["metric"].get("program") for r in answers[examples[2]]}
        self.assertIn(Peer.NAME, appeared)


if __name__ == "__main__":
    BIN_DIR = sys.argv.pop(1)
    unittest.main(verbosity=2)
