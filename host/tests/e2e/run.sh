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

# An unlocked Secret Service for the whole session: the page reads its
# session record at start, and the bus must not start a locked keyring on
# demand (it would wait for a password prompt).
printf %s "e2e-keyring-password" | gnome-keyring-daemon --foreground --unlock --components=secrets \
  >/dev/null 2>&1 &
keyring=$!
trap 'kill "$keyring" 2>/dev/null; wait "$keyring" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
       string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
    break
  fi
  sleep 0.1
done
python3 "$here/e2e.py" "$host_bin" "$work"
