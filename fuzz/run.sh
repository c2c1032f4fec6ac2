#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each one.
#   fuzz/run.sh                 smoke run: every target for FUZZ_SECONDS (default 25) seconds
#   fuzz/run.sh TARGET SECONDS  one target for longer, e.g. fuzz/run.sh component_fuzzer 1800
# Each run starts from the committed seeds (fuzz/corpus/TARGET), replays the kept
# regression inputs (fuzz/regressions/TARGET) and grows a working corpus in
# build-fuzz/corpus/TARGET. A crash, leak, sanitizer report or hang fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVANE_BUILD_FUZZ=ON -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_CLIENT=OFF >/dev/null
cmake --build build-fuzz -j2 >/dev/null

targets=$(cd build-fuzz/fuzz && ls *_fuzzer 2>/dev/null)
seconds=${FUZZ_SECONDS:-25}
if [ $# -ge 1 ]; then targets=$1; fi
if [ $# -ge 2 ]; then seconds=$2; fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
for t in $targets; do
  bin=$root/build-fuzz/fuzz/$t
  work=$root/build-fuzz/corpus/$t
  mkdir -p "$work" "$root/fuzz/corpus/$t" "$root/fuzz/regressions/$t"
  if [ -n "$(ls -A "$root/fuzz/regressions/$t")" ]; then
    "$bin" "$root"/fuzz/regressions/$t/* >/dev/null 2>&1 || { echo "fuzz: $t fails a kept regression input"; "$bin" "$root"/fuzz/regressions/$t/*; exit 1; }
  fi
  echo "fuzz: $t for ${seconds}s"
  "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$root/build-fuzz/$t-" "$work" "$root/fuzz/corpus/$t" 2>"$root/build-fuzz/$t.log" \
    || { tail -60 "$root/build-fuzz/$t.log"; echo "fuzz: $t found a failure (input kept under build-fuzz/)"; exit 1; }
  grep -E 'stat::number_of_executed_units|cov:' "$root/build-fuzz/$t.log" | tail -2 | sed "s/^/  /"
done
