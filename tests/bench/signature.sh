#!/usr/bin/env bash
# Search node-count signature of the three programs: a fixed-depth search over
# the bench positions must give the same total on every build.
set -euo pipefail
depth=${DEPTH:-9}
reference=""
for prog in "$@"; do
  total=$(python3 "$(dirname "$0")/search_bench.py" "$prog" "$depth" | sed -n 's/^Bench: //p')
  echo "$(basename "$prog"): Bench: $total"
  if [ -z "$reference" ]; then reference=$total
  elif [ "$total" != "$reference" ]; then echo "signature differs between builds" >&2; exit 1; fi
done
