#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz: clang, ASan + UBSan) and runs each for a
# bounded time over its seed corpus. Any crash, hang, leak or sanitizer report fails.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 60; also KELMORA_FUZZ_SECONDS)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
seconds=${1:-${KELMORA_FUZZ_SECONDS:-60}}
# Every target in tests/fuzz/, so that a new one is never left out.
targets=()
for src in "$top"/tests/fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]}"

status=0
for t in "${targets[@]}"; do
  seeds=$top/tests/fuzz/corpus/$t
  work=$top/build-fuzz/corpus/$t        # new inputs go here, never into the seeds
  artifacts=$top/build-fuzz/artifacts/$t/
  mkdir -p "$work" "$artifacts"
  corpora=("$work")
  [ -d "$seeds" ] && corpora+=("$seeds")
  echo "== $t: $seconds s"
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
       UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
       "$top/build-fuzz/tests/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
         -max_len=4096 -print_final_stats=1 -artifact_prefix="$artifacts" \
         "${corpora[@]}" 2>"$top/build-fuzz/$t.log"; then
    tail -n 60 "$top/build-fuzz/$t.log" >&2
    echo "FAIL: $t (inputs kept in $artifacts, log in build-fuzz/$t.log)" >&2
    status=1
  else
    grep -E '^stat::number_of_executed_units|^Done' "$top/build-fuzz/$t.log" || true
  fi
done
exit $status
