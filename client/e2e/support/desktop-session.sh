#!/usr/bin/env bash
# Runs inside `xvfb-run -a dbus-run-session`: unlocks a fresh keyring on the
# session bus, tells the test the display and bus addresses, then waits until
# the test ends it.
set -euo pipefail
home=$1
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" XDG_CONFIG_HOME="$home/.config"
mkdir -p "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME"

printf %s "${KEYRING_PASSWORD:-veltra-e2e-keyring}" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
keyring=$!
waiter=
trap 'kill "$keyring" ${waiter:+"$waiter"} 2>/dev/null || true' EXIT TERM INT

for _ in $(seq 1 100); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
       string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
    break
  fi
  sleep 0.1
done

echo "DISPLAY=$DISPLAY"
echo "XAUTHORITY=${XAUTHORITY:-}"
echo "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"
echo "READY"
sleep infinity &
waiter=$!
wait "$waiter"
