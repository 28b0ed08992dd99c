#!/usr/bin/env bash
# Debian 12 packages the build, the tests and the host stand-in need. Only the missing ones are
# installed: with every package in place the script needs neither root, sudo nor the package
# mirror, and changes nothing. While another apt or dpkg holds a lock that apt-get needs, it
# waits (ZBQX_APT_LOCK_WAIT seconds, 600 by default) instead of failing at once.
set -euo pipefail
packages=(
    cmake g++ clang libclang-rt-14-dev make pkg-config \
    juce-modules-source libgtest-dev libgmock-dev libbenchmark-dev \
    fonts-open-sans fonts-dejavu-core xvfb xauth sox \
    libx11-dev libxtst-dev nlohmann-json3-dev \
    libasound2-dev libjack-jackd2-dev jackd2 lv2-dev liblilv-dev lilv-utils lv2file jalv
)

missing=()
for package in "${packages[@]}"; do
    status="$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)"
    [ "$status" = "installed" ] || missing+=("$package")
done

[ ${#missing[@]} -gt 0 ] || exit 0

echo "install-deps: installing ${missing[*]}" >&2
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
wait="${ZBQX_APT_LOCK_WAIT:-600}"
errors="$(mktemp)"
trap 'rm -f "$errors"' EXIT

# apt-get waits for dpkg's lock by itself (DPkg::Lock::Timeout), but not for the package
# lists' lock that `update` takes: a run that found a lock held is tried again.
apt_get() {
    local deadline=$((SECONDS + wait)) status
    while :; do
        status=0
        $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o "DPkg::Lock::Timeout=$wait" "$@" 2>"$errors" || status=$?
        cat "$errors" >&2
        if [ "$status" -eq 0 ] || ! grep -q "Could not get lock" "$errors" || [ "$SECONDS" -ge "$deadline" ]; then
            return "$status"
        fi
        sleep 1
    done
}

apt_get update
apt_get install -y --no-install-recommends "${missing[@]}"
