#!/usr/bin/env bash
# Renders a demo through the plug-in at its factory program, the way a host would run it.
#
#   bash tools/demo.sh [IN.wav]
#
# Installs what the build needs and is missing (Debian 12), as the test command does, builds
# the plug-in library and the zbqx-host command, and renders IN.wav (mono or stereo) - or, without an
# argument, a short plucked-string phrase synthesised with sox - into demo/<name>-brosna-qx.wav.
# ZBQX_BUILD_DIR chooses the build tree (default: build).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZBQX_BUILD_DIR:-$root/build}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac

if [ $# -gt 1 ]; then
    echo "usage: bash tools/demo.sh [IN.wav]" >&2
    exit 2
fi

input=""
if [ $# -eq 1 ]; then
    input="$(cd "$(dirname "$1")" 2>/dev/null && pwd)/$(basename "$1")" || true
    if [ ! -f "$input" ]; then
        echo "demo: input file not found: $1" >&2
        exit 1
    fi
fi

# Every package the build needs is checked every time (a check of only some of them let a
# machine without one reach the configure step and stop there); the package lists are updated
# and packages installed only when one is missing.
bash "$root/tools/install-deps.sh"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target ZemplarBrosnaQX zbqx-host

out_dir="$root/demo"
mkdir -p "$out_dir"

if [ -z "$input" ]; then
    # A short phrase of plucked strings: an E minor figure, each note ringing into the next.
    notes_dir="$(mktemp -d)"
    trap 'rm -rf "$notes_dir"' EXIT
    parts=()
    i=0
    for note in E2 B2 E3 G3 B3 E3 G3 B2 E2; do
        part="$notes_dir/$(printf '%02d' "$i").wav"
        sox -n -r 48000 -c 1 -b 24 "$part" synth 0.45 pluck "$note" fade 0 0.45 0.05 gain -6
        parts+=("$part")
        i=$((i + 1))
    done
    input="$out_dir/plucked-phrase.wav"
    sox "${parts[@]}" "$input" pad 0 0.5
fi

name="$(basename "$input" .wav)"
output="$out_dir/$name-brosna-qx.wav"
# A render needs no display: none of the session's is handed to it.
HOME="${HOME:-$root}" env -u DISPLAY "$build/host/zbqx-host" render "$build/plugin/ZemplarBrosnaQX.aaxdll" \
    --in "$input" --out "$output"

echo "input:  $input"
echo "output: $output"
