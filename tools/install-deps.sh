#!/usr/bin/env bash
# Debian 12 packages the build, the tests and the host stand-in need.
set -euo pipefail
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends \
    cmake g++ clang libclang-rt-14-dev make pkg-config \
    juce-modules-source libgtest-dev libgmock-dev libbenchmark-dev \
    fonts-open-sans fonts-dejavu-core xvfb xauth sox \
    libx11-dev libxtst-dev nlohmann-json3-dev \
    libasound2-dev libjack-jackd2-dev jackd2 lv2-dev liblilv-dev lilv-utils
