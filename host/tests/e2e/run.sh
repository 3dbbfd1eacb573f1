#!/usr/bin/env bash
# End-to-end test of the desktop host. Run inside a display and a session bus:
#   xvfb-run -a dbus-run-session -- host/tests/e2e/run.sh build/host/veltra-academy
# (with-display.sh does exactly that).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
host_bin=$(realpath "$1")
work=$(mktemp -d /tmp/veltra-host-e2e.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$here/session.sh" python3 "$here/e2e.py" "$host_bin" "$work"
