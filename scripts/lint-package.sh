#!/usr/bin/env bash
# Runs lintian on the built .deb and fails on any error or warning;
# installs lintian first when it is missing (Debian, as root).
#   ./scripts/lint-package.sh [BUILD]     BUILD defaults to build
set -euo pipefail
build=${1:-build}
if ! command -v lintian >/dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends lintian
fi
shopt -s nullglob
debs=("$build"/pawnshop_*.deb)
if ((${#debs[@]} == 0)); then
  echo "lint-package: no pawnshop_*.deb in $build; run 'make package'" >&2
  exit 1
fi
for deb in "${debs[@]}"; do
  echo "lint-package: $deb"
  lintian --fail-on error,warning --display-info --pedantic "$deb"
done
