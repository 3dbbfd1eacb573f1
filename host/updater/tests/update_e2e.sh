#!/usr/bin/env bash
# End-to-end update of the real desktop host. The page's own update check runs
# when the shell mounts; the test serves a release feed on loopback and answers
# the native question from the keyboard (xdotool):
#   an ordinary run (no test flag): the feed and key overrides are ignored;
#   1.0.850 offered (the running version): no question, nothing changes;
#   1.0.851 signed with another key: refused at the check, no question;
#   1.0.851 whose archive does not match its signature, through the bridge
#     directly: progress events and the refusal the page receives;
#   1.0.851 signed with the trusted key, declined: nothing installed;
#   1.0.851 signed with the trusted key, accepted: installed into the install
#     folder, the previous version kept beside it, and the restart starts the
#     new version from there;
#   the start-up after an update: a first start that comes up removes the
#     previous version; a start after one that never came up puts the previous
#     version back and runs it.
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

# An install tree as a release unpacks it: the executable and the marker listing it.
mark_tree() { printf 'veltra-install-tree 1\nveltra-academy\n' >"$1/.veltra-install-tree"; }
# A stand-in version that records how it was started (its own path and arguments) in $2.
fake_version() { printf '#!/bin/sh\necho "$0 $*" > "%s"\n' "$2" >"$1/veltra-academy"; chmod +x "$1/veltra-academy"; mark_tree "$1"; }
mkdir -p "$T/app" "$T/newtree" "$T/feed/dev"
cp "$HOST" "$T/app/veltra-academy"
mark_tree "$T/app"
fake_version "$T/newtree" "$T/started.txt"
tar -C "$T/newtree" -czf "$T/good.tar.gz" .
cp "$T/good.tar.gz" "$T/feed/dev/new.tar.gz"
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

# --- another key: refused at the check, before any question or download ----------------
publish 1.0.851 other
start_host
wait_for_log "The signature was created with a different key than the one provided" 60 ||
  fail "a release signed with another key was not refused at the check"
sleep 2
[ -z "$(dialogs)" ] || fail "a release signed with another key was offered to the user"
[ -z "$(other_windows)" ] || fail "a window was shown after the refused offer: $(other_windows)"
kill -0 "$HOST_PID" 2>/dev/null || fail "the host ended after the refused offer"
stop_host
unchanged || fail "a release signed with another key was installed"
pass "a release signed with another key is refused without a question"

# --- an archive that does not match its signature, through the bridge -------------------
publish 1.0.851 ours
printf 'tampered' >>"$T/feed/dev/new.tar.gz"
ARCHIVE_BYTES=$(stat -c %s "$T/feed/dev/new.tar.gz")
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
assert.equal(out.error, 'The signature verification failed');
NODE
unchanged || fail "an archive that does not match its signature was installed through the bridge"
cp "$T/good.tar.gz" "$T/feed/dev/new.tar.gz"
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
cmp -s "$HOST" "$T/.app.previous/tree/veltra-academy" || fail "the previous version was not kept until the new one starts"
pass "a release signed with the trusted key is installed and started"

# --- start-up after an update ----------------------------------------------------------
# The real host as the freshly installed version, a stand-in as the previous one.
updated_install() { # folder
  rm -rf "$1" && mkdir -p "$1/app" "$1/.app.previous/tree"
  cp "$HOST" "$1/app/veltra-academy"
  mark_tree "$1/app"
  fake_version "$1/.app.previous/tree" "$1/previous-started.txt"
}
updated_install "$T/up"
env "${FEED_ENV[@]}" "$T/up/app/veltra-academy" --test-script="$T/hold.js" >"$T/host.out" 2>"$T/host.err" &
HOST_PID=$!
wait_for_log "first start of an installed update" 30 || fail "the first start of an update was not recorded"
for _ in $(seq 300); do [ -e "$T/up/.app.previous" ] || break; sleep 0.1; done
[ ! -e "$T/up/.app.previous" ] || fail "a first start that came up kept the previous version"
[ ! -e "$T/up/previous-started.txt" ] || fail "a first start that came up ran the previous version"
cmp -s "$HOST" "$T/up/app/veltra-academy" || fail "a first start that came up changed the install"
stop_host
pass "a first start that comes up removes the previous version"

updated_install "$T/down"
echo 1 >"$T/down/.app.previous/started"  # a first start that never came up
timeout 60 "$T/down/app/veltra-academy" --test-script="$T/hold.js" >"$T/host.out" 2>"$T/host.err" || true
[ -e "$T/down/previous-started.txt" ] || fail "the previous version was not started after a start that never came up"
[ "$(cat "$T/down/previous-started.txt")" = "$T/down/app/veltra-academy --test-script=$T/hold.js" ] ||
  fail "the previous version was not started in place with the same arguments: $(cat "$T/down/previous-started.txt")"
[ ! -e "$T/down/.app.previous" ] || fail "the rollback left the previous-version folder behind"
grep -q '^#!/bin/sh' "$T/down/app/veltra-academy" || fail "the previous version is not back in the install folder"
pass "a start after one that never came up restores the previous version and runs it"
echo "update end-to-end: ok"
