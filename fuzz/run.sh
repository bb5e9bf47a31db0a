#!/usr/bin/env bash
# Runs every fuzz target of a build directory for a bounded time, starting from the seed corpus
# kept in fuzz/corpus/<target>/. New inputs go to fuzz/corpus-run/<target>/ (not kept in git);
# a crash, leak or hang leaves its input as fuzz/corpus-run/<target>/crash-*, timeout-* or
# leak-* and makes the script fail.
#
#   bash fuzz/run.sh build/fuzz            60 seconds per target
#   FUZZ_SECONDS=10 bash fuzz/run.sh build/fuzz
set -u
build=${1:?usage: fuzz/run.sh BUILD_DIR}
seconds=${FUZZ_SECONDS:-60}
here=$(cd "$(dirname "$0")" && pwd)
targets=(fuzz_high_scores fuzz_script fuzz_print_using fuzz_runner_options fuzz_keys fuzz_settings fuzz_submission)

status=0
printf '%-18s %8s %10s %8s %s\n' target seconds runs corpus result
for t in "${targets[@]}"; do
  bin="$build/fuzz/$t"
  if [ ! -x "$bin" ]; then
    echo "$t: not built ($bin missing)" >&2
    status=1
    continue
  fi
  work="$here/corpus-run/$t"
  mkdir -p "$work"
  log="$work/fuzz.log"
  # -timeout: one input running longer than 5 s is a hang; -rss_limit_mb guards memory.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$bin" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -max_len=4096 \
    -artifact_prefix="$work/" -print_final_stats=1 "$work" "$here/corpus/$t" >"$log" 2>&1
  rc=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  corpus=$(ls "$work" | grep -vc -e '^fuzz.log$' -e '^crash-' -e '^timeout-' -e '^leak-' -e '^oom-')
  if [ $rc -eq 0 ]; then
    result=ok
  else
    result="FAILED (exit $rc; see $log)"
    status=1
    grep -m1 -E 'ERROR|SUMMARY|Test unit written' "$log" >&2 || tail -5 "$log" >&2
  fi
  printf '%-18s %8s %10s %8s %s\n' "$t" "$seconds" "${runs:-?}" "$corpus" "$result"
done
exit $status
