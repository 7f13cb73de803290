#!/bin/bash
# Runs the libFuzzer harnesses one after another on one core:
#   tests/fuzz/run.sh SECONDS SURFACE...
# Each run starts from the seed corpus in tests/fuzz/corpus/<surface> and its
# past findings, grows a working corpus in build/fuzz/corpus/<surface>, and
# writes any new finding to build/fuzz/findings/<surface>/. The last lines
# show per surface: executions, executions per second, coverage, findings.
set -u
cd "$(dirname "$0")/../.."
seconds=$1
shift
status=0
# Longest input per surface: a FEN is short; move lists, PGN and books need room.
max_len_of() {
  case $1 in
    fen) echo 256 ;;
    movetext) echo 2048 ;;
    pgn|book) echo 16384 ;;
    *) echo 4096 ;;
  esac
}
summary=build/fuzz/summary.txt
: >"$summary"
for surface in "$@"; do
  harness=build/fuzz/fuzz_$surface
  work=build/fuzz/corpus/$surface
  findings=build/fuzz/findings/$surface
  log=build/fuzz/$surface.log
  mkdir -p "$work" "$findings"
  options=(-max_total_time="$seconds" -print_final_stats=1 -close_fd_mask=1 -timeout=10 -rss_limit_mb=2048
           -artifact_prefix="$findings/" -max_len="${FUZZ_MAX_LEN:-$(max_len_of "$surface")}")
  [ -f tests/fuzz/dict/$surface.dict ] && options+=(-dict=tests/fuzz/dict/$surface.dict)
  echo "== $surface: $harness ${options[*]} $work tests/fuzz/corpus/$surface tests/fuzz/findings/$surface"
  nice -n 10 "$harness" "${options[@]}" "$work" tests/fuzz/corpus/$surface tests/fuzz/findings/$surface >"$log" 2>&1
  rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1)
  found=$(find "$findings" -type f | wc -l)
  line="$surface: exit $rc, ${runs:-?} executions, ${rate:-?} exec/s, ${cov:-no coverage line}, $found findings"
  echo "$line" | tee -a "$summary"
  [ "$rc" = 0 ] && [ "$found" = 0 ] || status=1
done
exit $status
