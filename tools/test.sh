#!/usr/bin/env bash
# Installs what the build needs (Debian 12), configures, builds and runs every test:
# the release tree, then the unit tests again under AddressSanitizer/UBSan, then the
# thread stress tests under ThreadSanitizer, then every fuzz target for a bounded time. Every
# test has a time limit of its own; --timeout bounds any test that lacks one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs="$(nproc)"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure --timeout 300 -j"$jobs"

# The sanitizer trees leave out the LV2, VST3 and standalone builds: their tests drive JUCE's
# format wrappers and hosting, which the release tree covers.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZBQX_SANITIZE=ON -DZBQX_BUILD_BENCHMARKS=OFF \
    -DZBQX_BUILD_FORMATS=OFF
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure --timeout 300 -j"$jobs" -LE tsan

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZBQX_TSAN=ON -DZBQX_BUILD_BENCHMARKS=OFF \
    -DZBQX_BUILD_FORMATS=OFF
cmake --build build-tsan -j"$jobs"
ctest --test-dir build-tsan --output-on-failure --timeout 300 -L tsan --no-tests=ignore

bash tools/fuzz.sh
