#!/usr/bin/env bash
# Cross-builds everything for arm64 and runs the whole test suite under
# qemu-user; installs the cross compiler, the arm64 libraries and qemu when
# they are missing (Debian, as root).
#   ./scripts/test-arm64.sh [BUILD] [JOBS]     BUILD defaults to build-arm64
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-arm64}
jobs=${2:-$(nproc)}

packages=(g++-aarch64-linux-gnu libncurses-dev:arm64 libgtest-dev:arm64 libstdc++6:arm64 qemu-user)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  dpkg --print-foreign-architectures | grep -qx arm64 || dpkg --add-architecture arm64
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake"
cmake --build "$build" -j "$jobs"
file "$build/pawnshop" 2>/dev/null || true
# A test that hangs under emulation fails instead of holding the run. Twice
# as many tests as CPUs: most end-to-end tests wait on the door's own pauses.
cd "$build" && ctest --output-on-failure --timeout 300 -j "$((jobs * 2))"
