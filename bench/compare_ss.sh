#!/usr/bin/env bash
# Holds N loopback TCP connections, then times konnexa-log against ss in one run:
#   - a first fill with owners: `konnexa-log --numeric --count 1` against `ss -tanp`;
#   - a steady refresh (the second refresh's own time from --stats) against `ss -tan`;
#   - the same steady refresh with --no-ipv6, which reads no IPv6 rows: the cost of the IPv6
#     table is the difference.
# With --ipv6 the connections are IPv6 ones on ::1 and ss lists the IPv6 table (-6).
# Runs alternate between the programs; medians and ratios are printed.
#
#   bench/compare_ss.sh [--ipv6] N [RUNS]
#
# Expects a build in build/ (or the folder named by KONNEXA_BIN).
set -euo pipefail

family=4
if [[ ${1:-} == --ipv6 ]]; then
    family=6
    shift
fi
connections=${1:?usage: compare_ss.sh [--ipv6] N [RUNS]}
runs=${2:-7}
bin=${KONNEXA_BIN:-$(dirname "$0")/../build/bin}
per_process=9000

for program in "$bin/konnexa-log" "$bin/loopback_connections"; do
    [[ -x $program ]] || { echo "missing $program: build the project first" >&2; exit 1; }
done
command -v ss >/dev/null || { echo "ss is missing (package iproute2)" >&2; exit 1; }

work=$(mktemp -d)
holder=
cleanup() {
    exec 9>&- 2>/dev/null || true
    [[ -n $holder ]] && kill "$holder" 2>/dev/null
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The connections stand until the write end of this pipe closes.
mkfifo "$work/keep"
processes=$(((connections + per_process - 1) / per_process))
"$bin/loopback_connections" "$connections" "$processes" "$family" <"$work/keep" >"$work/ready" &
holder=$!
exec 9>"$work/keep"
until grep -q ready "$work/ready" 2>/dev/null; do
    kill -0 "$holder" 2>/dev/null || { echo "the connections could not be made" >&2; exit 1; }
    sleep 0.2
done
echo "holding $connections IPv$family connections ($((2 * connections)) sockets) in $processes processes"
ss_family=()
((family == 6)) && ss_family=(-6)

now_us() { echo $(($(date +%s%N) / 1000)); }

time_us() {
    local start end
    start=$(now_us)
    "$@" >/dev/null 2>&1
    end=$(now_us)
    echo $((end - start))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/fill" >"$work/ssp" >"$work/steady" >"$work/ss" >"$work/steady4"
# The second refresh finds nothing changed; its own time is in the second --stats line, in
# milliseconds with a decimal comma.
steady_us() {
    "$bin/konnexa-log" --numeric --count 2 --interval 0.1 --stats "$@" 2>&1 >/dev/null |
        sed -n '2s/^Aktualisierung [0-9]*: \([0-9]*\),\([0-9]\) ms.*/\1\200/p'
}
for ((run = 1; run <= runs; run++)); do
    time_us "$bin/konnexa-log" --numeric --count 1 >>"$work/fill"
    time_us ss "${ss_family[@]}" -tanp >>"$work/ssp"
    steady_us >>"$work/steady"
    time_us ss "${ss_family[@]}" -tan >>"$work/ss"
    steady_us --no-ipv6 >>"$work/steady4"
done

fill=$(median <"$work/fill")
ssp=$(median <"$work/ssp")
steady=$(median <"$work/steady")
ss=$(median <"$work/ss")
steady4=$(median <"$work/steady4")

awk -v n="$connections" -v runs="$runs" -v fill="$fill" -v ssp="$ssp" -v steady="$steady" \
    -v ss="$ss" -v steady4="$steady4" -v sscmd="ss ${ss_family[*]}" -v family="$family" 'BEGIN {
    sub(/ $/, "", sscmd)
    printf "%d IPv%d connections, median of %d runs\n", n, family, runs
    printf "%-44s %10.1f ms\n", "konnexa-log --numeric --count 1 (first fill)", fill / 1000
    printf "%-44s %10.1f ms\n", sscmd " -tanp", ssp / 1000
    printf "%-44s %10.3f\n", "ratio first fill / " sscmd " -tanp", fill / ssp
    printf "%-44s %10.1f ms\n", "konnexa-log steady refresh (--stats)", steady / 1000
    printf "%-44s %10.1f ms\n", sscmd " -tan", ss / 1000
    printf "%-44s %10.3f\n", "ratio steady refresh / " sscmd " -tan", steady / ss
    printf "%-44s %10.1f ms\n", "steady refresh with --no-ipv6", steady4 / 1000
}'
