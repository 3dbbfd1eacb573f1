#!/usr/bin/env bash
# Runs the end-to-end test inside its own Xvfb display and session bus.
# The display search starts at a random number: several `xvfb-run -a` started
# at the same moment (parallel test runs) would otherwise race for :99.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exec xvfb-run -a -n $((200 + RANDOM % 600)) -s "-screen 0 1280x1024x24" \
  dbus-run-session -- "$here/run.sh" "$@"
