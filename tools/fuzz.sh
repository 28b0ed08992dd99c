#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each for a bounded time, from
# a scratch copy of its seeds in fuzz/corpus/<target>/ inside the build tree (new inputs stay
# there, never in the repository). Prints a summary per target; a crash, leak, timeout or
# out-of-memory in any target fails the script, and so does a target still running at its outer
# limit (a hang outside libFuzzer's per-input timer, such as at exit). tools/test.sh runs it last.
#
#   ZBQX_FUZZ_SECONDS   fuzzing time per target (default 180)
#   ZBQX_FUZZ_LIMIT     seconds a target may run in all before it is stopped and fails
#                       (default: the fuzzing time + 120)
#   ZBQX_FUZZ_TIMEOUT   seconds one input may take (default 10)
#   ZBQX_FUZZ_RSS_MB    memory limit per target in MB (default 2048)
#   ZBQX_FUZZ_JOBS      targets fuzzed at once (default: the number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."
# The fuzz targets need no display: none of the session's is handed to them.
unset DISPLAY

seconds="${ZBQX_FUZZ_SECONDS:-180}"
limit="${ZBQX_FUZZ_LIMIT:-$((seconds + 120))}"
timeout="${ZBQX_FUZZ_TIMEOUT:-10}"
rss_mb="${ZBQX_FUZZ_RSS_MB:-2048}"
jobs="${ZBQX_FUZZ_JOBS:-$(nproc)}"
tree=build-fuzz
run="$tree/fuzz-run"

CC=clang CXX=clang++ cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZBQX_FUZZ=ON \
    -DZBQX_BUILD_BENCHMARKS=OFF
mapfile -t targets < <(grep -v '^$' "$tree/fuzz/fuzz-targets.txt")
cmake --build "$tree" -j"$(nproc)" --target "${targets[@]}"

rm -rf "$run"
mkdir -p "$run"

fuzz_one()
{
    local target="$1" dir="$run/$1"
    mkdir -p "$dir/corpus" "$dir/tmp"
    if [ -d "fuzz/corpus/$target" ]; then
        cp -R "fuzz/corpus/$target/." "$dir/corpus/"
    fi

    local status=0
    TMPDIR="$dir/tmp" \
    ASAN_OPTIONS="detect_leaks=1" \
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/fuzz/ubsan-suppressions.txt" \
        timeout --verbose -k 10 "$limit" "$tree/fuzz/$target" "$dir/corpus" -artifact_prefix="$dir/" \
            -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb="$rss_mb" -detect_leaks=1 \
            -print_final_stats=1 >"$dir/log" 2>&1 || status=$?
    echo "$status" >"$dir/status"
}

echo "Fuzzing ${#targets[@]} targets for ${seconds}s each, $jobs at a time"
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
        wait -n || true
    done
    fuzz_one "$target" &
done
wait

# The value of a final statistic of libFuzzer's log, or "-" when the run ended without them.
stat()
{
    local value
    value="$(sed -n "s/^stat::$2: *//p" "$1" | tail -n 1)"
    echo "${value:--}"
}

# Coverage (edges) when the seeds were loaded, and the last coverage the log reports.
coverage()
{
    local first last
    first="$(grep -m 1 -o 'INITED cov: [0-9]*' "$1" | grep -o '[0-9]*$' || true)"
    last="$(grep -o ' cov: [0-9]*' "$1" | tail -n 1 | grep -o '[0-9]*$' || true)"
    echo "${first:--} -> ${last:--}"
}

# timeout ends with 124 for a target it stopped at the outer limit, and with 137 for one it
# then had to kill, which it says in the log.
verdict()
{
    local dir="$1" status
    status="$(cat "$dir/status")"
    if [ "$status" = 0 ]; then echo ok
    elif [ "$status" = 124 ] || grep -q '^timeout: sending signal KILL' "$dir/log"; then echo "OVERRAN ${limit}s"
    elif grep -q 'ERROR: LeakSanitizer' "$dir/log"; then echo "LEAK"
    elif grep -q 'ERROR: libFuzzer: timeout' "$dir/log"; then echo "TIMEOUT"
    elif grep -q 'ERROR: libFuzzer: out-of-memory' "$dir/log"; then echo "OUT OF MEMORY"
    else echo "CRASH (exit $status)"
    fi
}

failed=0
printf '\n%-30s %12s %9s %9s %16s  %s\n' target executions exec/s "new units" "cov seeds->end" result
for target in "${targets[@]}"; do
    dir="$run/$target"
    result="$(verdict "$dir")"
    printf '%-30s %12s %9s %9s %16s  %s\n' "$target" "$(stat "$dir/log" number_of_executed_units)" \
        "$(stat "$dir/log" average_exec_per_sec)" "$(stat "$dir/log" new_units_added)" \
        "$(coverage "$dir/log")" "$result"
    [ "$result" = ok ] || failed=1
done

for target in "${targets[@]}"; do
    dir="$run/$target"
    [ "$(verdict "$dir")" = ok ] && continue
    echo
    echo "==== $target: end of $dir/log"
    tail -n 80 "$dir/log"
    echo "==== reproducer: $(ls "$dir" | grep -E '^(crash|leak|timeout|oom)-' | sed "s|^|$dir/|" | head -n 1)"
done

exit "$failed"
