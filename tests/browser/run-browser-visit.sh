#!/bin/sh
# Runs BrowserVisit.mjs, or skips it (exit 77) when what it needs is not
# installed here: .ci/run installs all of it.
#   run-browser-visit.sh DOOR ADMIN PAGE_DIR
page=$3
missing=
for tool in node python3 websockify socat tmux; do
  command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
[ -n "${PAWNSHOP_CHROMIUM:-}" ] || command -v chromium >/dev/null 2>&1 || missing="$missing chromium"
if [ ! -d "$page/node_modules/playwright-core" ] || [ ! -d "$page/node_modules/@xterm/xterm" ]; then
  missing="$missing $page/node_modules (npm ci there)"
fi
if [ -n "$missing" ]; then
  echo "SKIPPED: the browser visit needs what is missing here:$missing"
  exit 77
fi
exec node "$(dirname "$0")/BrowserVisit.mjs" "$@"
