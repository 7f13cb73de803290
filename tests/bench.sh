#!/usr/bin/env bash
# Speed figures of one program (the popcnt program by default) and the search
# node-count signature (its -bench total). Run from the repository root by `make bench`.
set -euo pipefail
prog=${1:-bin/quorle-18-linux-64-popcnt}
benchtool=${2:-build/popcnt/quorle-evalbench}
data=tests/data
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The program ends with status 1 after a normal tool run.
q() {
  local status=0
  "$prog" "$@" || status=$?
  [ "$status" -eq 1 ] || { echo "$prog $*: exit status $status" >&2; return 1; }
}

echo "== perft (leaf nodes per second)"
q -perft 6 | grep -E 'Nodes|Speed' | paste -sd' ' | sed 's/^/start position, depth 6: /'
q -perft 5 -fen "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -" | grep -E 'Nodes|Speed' \
  | paste -sd' ' | sed 's/^/kiwipete, depth 5: /'

echo "== perft suites"
q -perftsuite $data/perftsuite.epd 5 | sed "s/^/perftsuite.epd depth 5: /"
q -perftsuite $data/perft960.epd 5 | sed "s/^/perft960.epd depth 5: /"

echo "== evaluation"
"$benchtool" $data/perftsuite.epd $data/perft960.epd

echo "== speed runs over 10,000 positions built from the perft suites"
for i in $(seq 1 47); do cat $data/perftsuite.epd $data/perft960.epd; done | head -n 10000 | cut -d';' -f1 \
  | sed 's/$/ bm a1a1;/' > "$tmp/positions.epd"
q -evalsuite "$tmp/positions.epd" | grep -E '^Speed' | sed 's/^/-evalsuite: /'
q -testsee "$tmp/positions.epd" | grep -E '^Speed' | sed 's/^/-testsee: /'

echo "== search (-bench: node total, the search's signature at depth 9, and speed)"
q -bench ${SEARCH_DEPTH:-} | grep -E '^(Nodes|Total)'

echo "== instructions (callgrind; the timed figures above vary with the load, these do not)"
if command -v valgrind >/dev/null; then
  python3 tests/bench/instructions.py "$prog"
else
  echo "valgrind not installed: no instruction counts"
fi

echo "== WAC test suite, 1 s per position"
q -testsuite $data/wac.epd 1 | grep -E '^(Time|Total nodes|Depth|Score)'
