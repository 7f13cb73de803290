#!/bin/bash
# Runs the libFuzzer harnesses one after another on one core:
#   tests/fuzz/run.sh SECONDS SURFACE...
# (FUZZ_RUNS=N also ends each run after N executions.)
# Each run starts from the seed corpus in tests/fuzz/corpus/<surface> and its
# past findings, grows a working corpus in build/fuzz/corpus/<surface>, and
# writes any new finding to build/fuzz/findings/<surface>/. The last lines
# show per surface: executions, executions per second, coverage, findings.
set -u
cd "$(dirname "$0")/../.."
# Absolute paths: the session harnesses work in a directory of their own.
root=$PWD
seconds=$1
shift
status=0
# Longest input per surface: a FEN is short; move lists, PGN and books need room.
max_len_of() {
  case $1 in
    fen) echo 256 ;;
    movetext|pgn) echo 2048 ;;
    ini) echo 1500 ;;
    book) echo 16384 ;;
    *) echo 1024 ;;
  esac
}
summary=build/fuzz/summary.txt
: >"$summary"
for surface in "$@"; do
  harness=$root/build/fuzz/fuzz_$surface
  work=$root/build/fuzz/corpus/$surface
  findings=$root/build/fuzz/findings/$surface
  seeds=$root/tests/fuzz/corpus/$surface
  past=$root/tests/fuzz/findings/$surface
  log=build/fuzz/$surface.log
  mkdir -p "$work" "$findings"
  stamp=$(mktemp)  # findings of earlier runs are not this run's
  # The sessions also write the table's out-of-memory lines to standard error
  # (their table is held small on purpose): closed too. A check that fails
  # there shows its message when the finding is replayed.
  mask=1
  case $surface in uci|xboard) mask=3 ;; esac
  options=(-max_total_time="$seconds" -runs="${FUZZ_RUNS:--1}" -print_final_stats=1 -close_fd_mask=$mask -timeout=10 -rss_limit_mb=2048
           -artifact_prefix="$findings/" -max_len="${FUZZ_MAX_LEN:-$(max_len_of "$surface")}")
  [ -f tests/fuzz/dict/$surface.dict ] && options+=(-dict=$root/tests/fuzz/dict/$surface.dict)
  echo "== $surface: nice -n 10 $harness ${options[*]} $work $seeds $past"
  # Its processor time too: on a shared machine the rate per second of
  # processor time tells the harness's speed, the wall-clock rate the load.
  TIMEFORMAT='%U %S'
  cpu=$( { time nice -n 10 "$harness" "${options[@]}" "$work" "$seeds" "$past" >"$log" 2>&1; } 2>&1 )
  rc=$?
  cpu_seconds=$(echo "$cpu" | awk '{print $1 + $2}')
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1)
  found=$(find "$findings" -type f -newer "$stamp" | wc -l)
  rm -f "$stamp"
  per_cpu=$(awk -v n="${runs:-0}" -v t="${cpu_seconds:-0}" 'BEGIN { if (t > 0) printf "%d", n / t; else print "?" }')
  line="$surface: exit $rc, ${runs:-?} executions, ${rate:-?} exec/s (${per_cpu} per processor second), ${cov:-no coverage line}, $found findings"
  echo "$line" | tee -a "$summary"
  # What a harness counts of its own inputs (the book's: how many loaded in each format).
  grep -a '^book inputs:' "$log" | tail -1 | tee -a "$summary"
  [ "$rc" = 0 ] && [ "$found" = 0 ] || status=1
done
exit $status
