#!/usr/bin/env bash
# End-to-end update of the real desktop host. The page's own update check runs
# when the shell mounts; the test serves a release feed on loopback and answers
# the native question from the keyboard (xdotool):
#   an ordinary run (no test flag): the feed and key overrides are ignored;
#   1.0.850 offered (the running version): no question, nothing changes;
#   1.0.851 signed with another key, accepted: downloaded, nothing installed,
#     nothing shown, the host keeps running;
#   the same release through the bridge directly: progress events and the
#     refusal the page receives;
#   1.0.851 signed with the trusted key, declined: nothing installed;
#   1.0.851 signed with the trusted key, accepted: installed into the install
#     folder, and the restart starts the new version from there.
# The host runs from a copy in a temporary install folder with the test flag
# (--test-script), which lets VELTRA_UPDATER_*_OVERRIDE point it at the feed and
# a key made here. It runs in its own display and session bus with a fresh
# HOME and an unlocked keyring (host/tests/e2e/session.sh).
#
#   host/updater/tests/update_e2e.sh build/host/veltra-academy
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
HOST=$(realpath "${1:?usage: update_e2e.sh <path to veltra-academy>}")

if [ "${VELTRA_UPDATE_E2E_INSIDE:-}" != 1 ]; then
  # The display search starts at a random number so that parallel runs do not race for :99.
  export VELTRA_UPDATE_E2E_INSIDE=1
  exec xvfb-run -a -n $((200 + RANDOM % 600)) -s "-screen 0 1280x1024x24" \
    dbus-run-session -- "$HERE/../../tests/e2e/session.sh" "$0" "$HOST"
fi

TITLE="Mise à jour disponible"
T=$(mktemp -d /tmp/veltra-update-e2e.XXXXXX)
FEED="" HOST_PID=""
stop_host() {
  if [ -n "$HOST_PID" ]; then
    kill "$HOST_PID" 2>/dev/null || true
    wait "$HOST_PID" 2>/dev/null || true
    HOST_PID=""
  fi
}
cleanup() {
  stop_host
  if [ -n "$FEED" ]; then kill "$FEED" 2>/dev/null || true; wait "$FEED" 2>/dev/null || true; fi
  rm -rf "$T"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; echo "--- host log" >&2; cat "$T/host.err" >&2 2>/dev/null || true; exit 1; }
pass() { echo "PASS $*"; }

mkdir -p "$T/app" "$T/newtree" "$T/feed/dev"
cp "$HOST" "$T/app/veltra-academy"
# The "new version" records how it was started: its own path and arguments.
printf '#!/bin/sh\necho "$0 $*" > "%s/started.txt"\n' "$T" >"$T/newtree/veltra-academy"
chmod +x "$T/newtree/veltra-academy"
tar -C "$T/newtree" -czf "$T/feed/dev/new.tar.gz" .
ARCHIVE_BYTES=$(stat -c %s "$T/feed/dev/new.tar.gz")
minisign -G -W -p "$T/ours.pub" -s "$T/ours.key" </dev/null >/dev/null
minisign -G -W -p "$T/other.pub" -s "$T/other.key" </dev/null >/dev/null

node "$HERE/../tools/feed-server.mjs" --root "$T/feed" --port 0 >"$T/feed.out" &
FEED=$!
for _ in $(seq 50); do grep -q listening "$T/feed.out" 2>/dev/null && break; sleep 0.1; done
BASE=$(sed -n 's/^listening on //p' "$T/feed.out")
[ -n "$BASE" ] || fail "the feed server did not start"

# Keeps the page open while the shell's own update check runs; the test ends the host.
echo 'await new Promise((resolve) => setTimeout(resolve, 120000)); return "held";' >"$T/hold.js"
# The bridge seen directly: the offer, the streamed events and the refusal.
cat >"$T/stream.js" <<'JS'
const bridge = window.__VELTRA_HOST__;
const offer = await bridge.invoke('plugin:updater|check', {});
if (!offer) return { offer: null };
const events = [];
let error = null;
try {
  await bridge.invoke('plugin:updater|download_and_install', { rid: offer.rid, onEvent: (e) => events.push(e) });
} catch (e) {
  error = String((e && e.message) || e);
}
const progress = events.filter((e) => e.event === 'Progress');
return {
  version: offer.version, currentVersion: offer.currentVersion, body: offer.body, rid: typeof offer.rid,
  first: events[0], last: events[events.length - 1],
  received: progress.reduce((sum, e) => sum + e.data.chunkLength, 0), progressEvents: progress.length,
  error,
};
JS

publish() { # version signing-key
  rm -f "$T/feed/dev/new.tar.gz.minisig"
  minisign -S -s "$T/$2.key" -m "$T/feed/dev/new.tar.gz" -t "VeltraAcademy $1 linux-x86_64" >/dev/null
  printf '{"version":"%s","notes":"Corrections","platforms":{"linux-x86_64":{"url":"%s/dev/new.tar.gz","signature":"%s"}}}' \
    "$1" "$BASE" "$(base64 -w0 "$T/feed/dev/new.tar.gz.minisig")" >"$T/feed/dev/latest.json"
}
FEED_ENV=(VELTRA_UPDATER_ENDPOINT_OVERRIDE="$BASE/dev/latest.json" VELTRA_UPDATER_PUBKEY_OVERRIDE="$(sed -n 2p "$T/ours.pub")")
launch() { # host options...
  # env execs the host, so $! is the host itself and stop_host ends it.
  env "${FEED_ENV[@]}" "$T/app/veltra-academy" "$@" >"$T/host.out" 2>"$T/host.err" &
  HOST_PID=$!
}
start_host() { launch --test-script="$T/hold.js"; }
wait_for_log() { # text seconds
  for _ in $(seq $(($2 * 10))); do
    grep -qF -- "$1" "$T/host.err" 2>/dev/null && return 0
    kill -0 "$HOST_PID" 2>/dev/null || break
    sleep 0.1
  done
  grep -qF -- "$1" "$T/host.err" 2>/dev/null
}
# Windows of the running host only: one that is closing may still be on screen.
dialogs() { xdotool search --all --onlyvisible --pid "$HOST_PID" --name "^$TITLE\$" 2>/dev/null || true; }
# Visible windows other than the main one (titled with the product name).
other_windows() {
  local id
  for id in $(xdotool search --all --onlyvisible --pid "$HOST_PID" --name '.' 2>/dev/null); do
    [ "$(xdotool getwindowname "$id" 2>/dev/null)" = VeltraAcademy ] || echo "$id"
  done
}
answer_dialog() { # key
  local ids
  for _ in $(seq 300); do
    ids=$(dialogs)
    if [ -n "$ids" ]; then
      local id=${ids##*[[:space:]]}
      xdotool windowfocus --sync "$id" >/dev/null 2>&1 || true
      # To the focused window, not --window: the answer closes the dialog, and
      # xdotool would then fail on the vanished window before releasing the
      # key, leaving it held down for the next run.
      xdotool key "$1"
      return 0
    fi
    kill -0 "$HOST_PID" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}
unchanged() { cmp -s "$HOST" "$T/app/veltra-academy"; }

# --- an ordinary run: the feed and key of the build, whatever the environment says --------
publish 1.0.999 ours  # a version no feed at the build's own address would offer
launch
wait_for_log "Could not fetch a valid release JSON from the remote" 60 ||
  wait_for_log "no newer release than" 1 || wait_for_log " offered" 1 || fail "the page did not check for an update"
if grep -qF "test override" "$T/host.err" || grep -qF "release 1.0.999 offered" "$T/host.err"; then
  fail "a run without the test flag took the feed or key from the environment"
fi
stop_host
unchanged || fail "a run without the test flag changed the install folder"
pass "without the test flag the environment cannot change the feed or key"

# --- the running version offered: no question --------------------------------------
publish 1.0.850 ours
start_host
wait_for_log "test override of the release feed" 30 ||
  fail "the host ignores the test overrides: configure with VELTRA_UPDATER_TEST_OVERRIDES=ON to run this test"
wait_for_log "no newer release than 1.0.850" 60 || fail "the page did not check for an update"
sleep 2
[ -z "$(dialogs)" ] || fail "1.0.850 was offered to the user"
stop_host
unchanged || fail "1.0.850 changed the install folder"
pass "the running version is not offered"

# --- another key, accepted: downloaded, refused, nothing shown -----------------------
publish 1.0.851 other
start_host
answer_dialog Return || fail "1.0.851 was not offered to the user"
wait_for_log "update not installed: The signature was created with a different key than the one provided" 60 ||
  fail "a release signed with another key was not refused after its download"
sleep 2
[ -z "$(other_windows)" ] || fail "a window was shown after the refused update: $(other_windows)"
kill -0 "$HOST_PID" 2>/dev/null || fail "the host ended after the refused update"
[ ! -e "$T/started.txt" ] || fail "something restarted after a refused update"
stop_host
unchanged || fail "a release signed with another key was installed"
pass "a release signed with another key is downloaded, refused and not shown"

# --- the same release through the bridge: what the page receives ---------------------
out=$(env "${FEED_ENV[@]}" timeout 120 "$T/app/veltra-academy" --test-script="$T/stream.js" 2>"$T/host.err" | tail -n 1) || true
node - "$out" "$ARCHIVE_BYTES" <<'NODE' || fail "bridge events or refusal differ: $out"
const [out, bytes] = [JSON.parse(process.argv[2] || 'null'), Number(process.argv[3])];
const assert = require('node:assert/strict');
assert.deepEqual(
  { version: out.version, currentVersion: out.currentVersion, body: out.body, rid: out.rid },
  { version: '1.0.851', currentVersion: '1.0.850', body: 'Corrections', rid: 'number' });
assert.deepEqual(out.first, { event: 'Started', data: { contentLength: bytes } });
assert.deepEqual(out.last, { event: 'Finished' });
assert.ok(out.progressEvents > 0);
assert.equal(out.received, bytes);
assert.equal(out.error, 'The signature was created with a different key than the one provided');
NODE
unchanged || fail "a release signed with another key was installed through the bridge"
pass "progress streamed (Started with the length, chunks adding up, Finished) and the refusal reaches the page"

# --- trusted key, declined: nothing installed ------------------------------------------
publish 1.0.851 ours
start_host
answer_dialog Escape || fail "1.0.851 was not offered to the user"
sleep 2
if grep -qF "update installed" "$T/host.err" || grep -qF "update not installed" "$T/host.err"; then
  fail "a declined update was downloaded"
fi
stop_host
unchanged || fail "a declined update changed the install folder"
[ ! -e "$T/started.txt" ] || fail "something restarted after a declined update"
pass "a declined update leaves everything as it was"

# --- trusted key, accepted: installed, and the new version starts ----------------------
start_host
answer_dialog Return || fail "1.0.851 was not offered to the user"
for _ in $(seq 600); do [ -e "$T/started.txt" ] && break; sleep 0.1; done
[ -e "$T/started.txt" ] || fail "the restart did not start the new version"
[ "$(cat "$T/started.txt")" = "$T/app/veltra-academy --test-script=$T/hold.js" ] ||
  fail "the restart did not start the installed executable with the same arguments: $(cat "$T/started.txt")"
cmp -s "$T/newtree/veltra-academy" "$T/app/veltra-academy" || fail "1.0.851 was not installed"
for _ in $(seq 100); do kill -0 "$HOST_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$HOST_PID" 2>/dev/null && fail "the old version kept running after the restart"
wait "$HOST_PID" 2>/dev/null || true
HOST_PID=""
leftovers=$(find "$T" -maxdepth 1 -name '.app.update-*' | wc -l)
[ "$leftovers" -eq 0 ] || fail "temporary folders were left beside the install folder"
pass "a release signed with the trusted key is installed and started"
echo "update end-to-end: ok"
