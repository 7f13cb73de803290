#!/usr/bin/env bash
# Search node-count signature: each program's -bench total (a fixed-depth
# search over the bench positions) must be the same on every build and, at the
# default depth 9, equal the recorded signature. Any change of search
# behaviour changes it; speed work and refactors must keep it.
set -euo pipefail
depth=${DEPTH:-9}
signature=6113081
reference=""
for prog in "$@"; do
  status=0
  output=$("$prog" -bench "$depth") || status=$?
  # A tool run ends with status 1.
  if [ "$status" -ne 1 ]; then echo "$prog -bench $depth: exit status $status" >&2; exit 1; fi
  total=$(sed -n 's/^Nodes searched: //p' <<<"$output")
  echo "$(basename "$prog"): Nodes searched: $total"
  if [ -z "$total" ]; then echo "$prog -bench printed no node total" >&2; exit 1; fi
  if [ -z "$reference" ]; then reference=$total
  elif [ "$total" != "$reference" ]; then echo "signature differs between builds" >&2; exit 1; fi
done
if [ "$depth" = 9 ] && [ -n "$reference" ] && [ "$reference" != "$signature" ]; then
  echo "node total $reference differs from the signature $signature: the search changed" >&2
  exit 1
fi
