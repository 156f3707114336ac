#!/bin/sh
# Serves the browser terminal and, for each caller who opens it, one door on
# node NODE with the caller's WebSocket as its line (a Unix socket, which the
# door carries byte for byte: no telnet).
#   serve.sh [ADDRESS:]PORT DOOR_FOLDER NODE
#   serve.sh - DOOR_FOLDER NODE    (a listening socket on standard input, inetd style)
# PAWNSHOP_DOOR names the door (default: pawnshop on PATH, then /usr/games/pawnshop).
set -eu
if [ $# -ne 3 ]; then
  echo "usage: $0 [ADDRESS:]PORT DOOR_FOLDER NODE" >&2
  exit 2
fi
listen=$1
PAWNSHOP_DOOR_FOLDER=$2
PAWNSHOP_NODE=$3
if [ -z "${PAWNSHOP_DOOR:-}" ]; then
  PAWNSHOP_DOOR=$(command -v pawnshop || echo /usr/games/pawnshop)
fi
export PAWNSHOP_DOOR PAWNSHOP_DOOR_FOLDER PAWNSHOP_NODE
page=$(cd "$(dirname "$0")" && pwd)
[ -f "$page/node_modules/@xterm/xterm/lib/xterm.js" ] || {
  echo "$0: run 'npm ci --omit=dev' in $page first" >&2
  exit 1
}

# Kept for websockify: an asynchronous command's standard input is /dev/null.
exec 3<&0
run=$(mktemp -d)
socat "UNIX-LISTEN:$run/door.sock,fork" \
      SYSTEM:'exec "$PAWNSHOP_DOOR" "/CP$PAWNSHOP_DOOR_FOLDER" "/N$PAWNSHOP_NODE"',nofork 3<&- &
bridge=$!
trap 'kill $bridge $server 2>/dev/null; rm -rf "$run"' EXIT
trap 'exit 143' TERM INT HUP
server=
while [ ! -S "$run/door.sock" ]; do
  kill -0 $bridge 2>/dev/null || exit 1
  sleep 0.1
done

if [ "$listen" = - ]; then
  websockify --inetd --web "$page" --unix-target="$run/door.sock" <&3 3<&- &
else
  websockify --web "$page" --unix-target="$run/door.sock" "$listen" <&3 3<&- &
fi
server=$!
wait $server
