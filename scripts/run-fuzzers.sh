#!/usr/bin/env bash
# Runs every fuzz target at once for a bounded time, each on the corpus kept
# in fuzz/corpus/<target> (read, never written during the run); fails when
# a target finds a crash. Prints one line per target: executions, coverage
# at the start and the end, and when the last new coverage was found.
#
# FUZZ_KEEP=1 then merges the corpus and what the run found into a new
# fuzz/corpus/<target>: the fewest inputs that keep all their coverage
# (libFuzzer's -merge=1 into an empty folder), so the corpus grows from
# longer runs without growing from repetition. A fuzz/<target>.dict is
# given to its target.
# FUZZ_JOBS limits how many targets run at the same time (default: all).
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-60}
keep=${FUZZ_KEEP:-0}
root=$(cd "$(dirname "$0")/.." && pwd)
out="$build/fuzz"
summary="$out/summary.txt"

# Prefixes each line with the seconds since the target started.
stamp() {
  local start=$SECONDS line
  while IFS= read -r line; do printf '%d %s\n' "$((SECONDS - start))" "$line"; done
}

run_one() {
  local target=$1 name corpus work log
  name=$(basename "$target")
  corpus="$root/fuzz/corpus/$name"
  work="$out/$name.new"
  log="$out/$name.log"
  mkdir -p "$corpus"
  rm -rf "$work" && mkdir -p "$work"
  local status=0 dict=()
  # A target's dictionary, where it has one, gives it the tokens its input is made of.
  [ -f "$root/fuzz/$name.dict" ] && dict=(-dict="$root/fuzz/$name.dict")
  "$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$out/$name-" "${dict[@]}" \
    "$work" "$corpus" 2>&1 | stamp >"$log" || status=$?
  if [ "$status" -eq 0 ] && [ "$keep" = 1 ]; then
    # The kept corpus and the run's finds merged afresh: the fewest inputs
    # that give their coverage, so the corpus stays small as it deepens.
    local merged="$out/$name.merged"
    rm -rf "$merged" && mkdir -p "$merged"
    if "$target" -merge=1 "$merged" "$corpus" "$work" >"$out/$name.merge.log" 2>&1; then
      rm -rf "$corpus" && mv "$merged" "$corpus"
    else
      status=1
    fi
  fi
  rm -rf "$work"
  return "$status"
}

# One line from a target's log: executions, coverage, last new coverage.
report() {
  local name=$1 log="$out/$1.log"
  awk -v name="$name" -v seconds="$seconds" '
    /INITED/ { for (i = 1; i < NF; i++) if ($i == "cov:") start = $(i + 1) }
    /NEW|INITED/ {
      for (i = 1; i < NF; i++) if ($i == "cov:") { if ($(i + 1) + 0 > last + 0) { last = $(i + 1); at = $1 } }
    }
    /cov:/ { for (i = 1; i < NF; i++) if ($i == "cov:") end = $(i + 1) }
    /stat::number_of_executed_units:/ { runs = $NF }
    END {
      printf "%-26s %12s runs  cov %5s -> %5s  last new cov at %4ss of %ss\n", name, runs, start, end, at, seconds
    }' "$log"
}

mkdir -p "$out"
jobs=${FUZZ_JOBS:-0}
pids=()
names=()
for target in "$build"/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  if [ "$jobs" -gt 0 ]; then
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  fi
  run_one "$target" &
  pids+=($!)
  names+=("$(basename "$target")")
done

status=0
: >"$summary"
for i in "${!pids[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then
    report "$name" | tee -a "$summary"
  else
    echo "$name: FAILED (see $out/$name.log)" | tee -a "$summary"
    tail -30 "$out/$name.log"
    status=1
  fi
done
exit $status
