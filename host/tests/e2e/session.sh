#!/usr/bin/env bash
# A fresh desktop user for tests that start the host, to run inside a display
# and a session bus:
#   xvfb-run -a dbus-run-session -- host/tests/e2e/session.sh COMMAND [ARGS...]
# Gives COMMAND an empty HOME (local storage, caches and configuration land
# there) and an unlocked Secret Service. The page reads its session record
# at start; without a running keyring the bus would start a locked one on
# demand, which waits for a password prompt that nobody answers.
# The temporary HOME is in $VELTRA_TEST_HOME; it is removed afterwards.
set -euo pipefail
work=$(mktemp -d /tmp/veltra-host-session.XXXXXX)
export VELTRA_TEST_HOME="$work/home"
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache" \
       XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME"

printf %s "test-keyring-password" | gnome-keyring-daemon --foreground --unlock --components=secrets \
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
"$@"
