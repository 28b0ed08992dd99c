#!/usr/bin/env bash
# Installs what the build needs (Debian 12), configures, builds and runs every test:
# the release tree, then the unit tests again under AddressSanitizer/UBSan, then the
# thread stress tests under ThreadSanitizer, then every fuzz target for a bounded time. Every
# test has a time limit of its own; --timeout bounds any test that lacks one.
set -euo pipefail
cd "$(dirname "$0")/.."
# Nothing here reaches the display of the session that runs it; tests that need one start
# their own.
unset DISPLAY
bash tools/install-deps.sh
jobs="$(nproc)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure --timeout 300 -j"$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZBQX_SANITIZE=ON -DZBQX_BUILD_BENCHMARKS=OFF
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure --timeout 300 -j"$jobs" -LE tsan

# The ThreadSanitizer tree runs the thread stress tests only: the LV2, VST3 and standalone
# builds and their tests are left out of it.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZBQX_TSAN=ON -DZBQX_BUILD_BENCHMARKS=OFF \
    -DZBQX_BUILD_FORMATS=OFF
cmake --build build-tsan -j"$jobs"
ctest --test-dir build-tsan --output-on-failure --timeout 300 -L tsan --no-tests=ignore

bash tools/fuzz.sh
