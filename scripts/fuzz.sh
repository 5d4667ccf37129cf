#!/usr/bin/env bash
# scripts/fuzz.sh [SECONDS]: builds the fuzz targets (tests/fuzz) with clang,
# AddressSanitizer and UBSan in build-fuzz/, and runs every target at once for
# SECONDS (5 unless given; `scripts/fuzz.sh 600` for a longer search) on its seed
# corpus and on what earlier runs found (build-fuzz/corpus/TARGET). Prints one
# line per target with its runs. A crash, a broken property, a sanitizer's
# finding, a leak or a hang fails the script, naming the input that did it
# (build-fuzz/crashes/) and showing the target's log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
dir=build-fuzz

if [ ! -f "$dir/build.ninja" ]; then
  flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DOSTCONVERT_QT=OFF -DOSTCONVERT_FUZZ=ON \
    -DCMAKE_CXX_FLAGS="$flags" >/dev/null
fi
mkdir -p "$dir/crashes" "$dir/logs"
if ! cmake --build "$dir" --target ostconvert_fuzz --parallel "$(nproc)" >"$dir/logs/build.log" 2>&1; then
  echo "fuzz: the build failed ($dir/logs/build.log):" >&2
  grep -v '^\[' "$dir/logs/build.log" | head -n 60 >&2
  exit 1
fi

targets=()
pids=()
for source in tests/fuzz/*_fuzz.cpp; do
  t=$(basename "$source" _fuzz.cpp)
  targets+=("$t")
  mkdir -p "$dir/corpus/$t"
  rm -f "$dir/crashes/$t-"*
  "$dir/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$dir/crashes/$t-" "$dir/corpus/$t" "tests/fuzz/corpus/$t" >"$dir/logs/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  log=$dir/logs/$t.log
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    printf 'fuzz %-17s %10s runs in %ss, nothing found\n' "$t" "${runs:-?}" "$seconds"
  else
    failed=1
    printf 'fuzz %-17s FAILED; from its log (%s):\n' "$t" "$log"
    # The finding, the frames in the project's own code, and where the input went.
    awk -v src="$PWD/src/" -v tests="$PWD/tests/" '
      /property broken|ERROR: |runtime error/ { found = 1 }
      !found || /^NOTE|Combine libFuzzer|^stat::/ { next }
      !/^ *#[0-9]+ / || index($0, src) || index($0, tests) { print "  " $0 }' "$log" | head -n 40
    for input in "$dir/crashes/$t-"*; do
      if [ -e "$input" ]; then echo "  rerun it alone: $dir/tests/fuzz/fuzz_$t $input"; fi
    done
  fi
done
exit "$failed"
