#!/usr/bin/env bash
# Plays the shop in this terminal, in local mode, on the built-in demo under
# the build tree (make run builds first; this script builds nothing).
#   ./scripts/run-demo.sh [BUILD]     BUILD defaults to build
#   DEMO_PLAYER=N                     plays demo player N (1 rich, 2 poor,
#                                     3 strong, 4 weak, 5 colour-coded name)
# Each run is a fresh visit: the door's visit register is reset and VARN's
# drop file written anew; the player file keeps what earlier visits changed
# (pawnshop-admin demo BUILD/demo --force starts the players afresh too).
set -euo pipefail

build=${1:-build}
if [ ! -d "$build" ]; then
  echo "run-demo: no build folder $build; run 'make run' to build and play" >&2
  exit 1
fi
build=$(cd "$build" && pwd)
admin=$build/pawnshop-admin
door=$build/pawnshop
demo=$build/demo
for program in "$admin" "$door"; do
  if [ ! -x "$program" ]; then
    echo "run-demo: $program is missing; run 'make run' to build and play" >&2
    exit 1
  fi
done

if [ ! -f "$demo/door/BRIMOX1.DAT" ] || [ ! -f "$demo/game/PLAYER.DAT" ]; then
  "$admin" demo "$demo" --force
fi
player=${DEMO_PLAYER:-1}
"$admin" demo "$demo" --reset-register --player "$player" >/dev/null
echo "run-demo: demo player $player, visit register reset; the shop starts"

# VARN starts a door from its own folder. The door folder is given from
# there, since the door's register folder would end at a blank in its path.
cd "$demo/game"
exec "$door" /CP../door /N1
