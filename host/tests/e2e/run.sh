#!/usr/bin/env bash
# End-to-end test of the desktop host. Run inside a display and a session bus:
#   xvfb-run -a dbus-run-session -- host/tests/e2e/run.sh build/host/veltra-academy
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
host_bin=$(realpath "$1")
work=$(mktemp -d /tmp/veltra-host-e2e.XXXXXX)
trap 'rm -rf "$work"' EXIT
# A fresh user: local storage and caches start empty and land in $work.
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache" \
       XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME"
exec python3 "$here/e2e.py" "$host_bin" "$work"
