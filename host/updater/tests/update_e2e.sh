#!/usr/bin/env bash
# End-to-end update of the real desktop host, driven through its bridge:
#   a feed offering 1.0.850 (the running version): no offer;
#   1.0.851 signed with another key: downloaded, nothing installed, the failure reported;
#   1.0.851 signed with the trusted key: installed into the install folder, and the restart
#   starts the new version.
# The host runs from a copy in a temporary install folder, with the test flag (--test-script)
# that lets VELTRA_UPDATER_*_OVERRIDE point it at a loopback feed and a key made here.
#
#   host/updater/tests/update_e2e.sh build/host/veltra-academy
set -euo pipefail
HOST=$(realpath "${1:?usage: update_e2e.sh <path to veltra-academy>}")
HERE=$(cd "$(dirname "$0")" && pwd)
T=$(mktemp -d)
FEED=""
cleanup() {
  if [ -n "$FEED" ]; then kill "$FEED" 2>/dev/null || true; wait "$FEED" 2>/dev/null || true; fi
  rm -rf "$T"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; echo "--- host log" >&2; cat "$T/host.err" >&2 || true; exit 1; }

mkdir -p "$T/app" "$T/newtree" "$T/feed/dev"
cp "$HOST" "$T/app/veltra-academy"
# The "new version" records that it was started, with the arguments it was given.
printf '#!/bin/sh\necho "1.0.851 started" > "%s/started.txt"\n' "$T" >"$T/newtree/veltra-academy"
chmod +x "$T/newtree/veltra-academy"
tar -C "$T/newtree" -czf "$T/feed/dev/new.tar.gz" .
minisign -G -W -p "$T/ours.pub" -s "$T/ours.key" </dev/null >/dev/null
minisign -G -W -p "$T/other.pub" -s "$T/other.key" </dev/null >/dev/null

node "$HERE/../tools/feed-server.mjs" --root "$T/feed" --port 0 >"$T/feed.out" &
FEED=$!
for _ in $(seq 50); do grep -q listening "$T/feed.out" 2>/dev/null && break; sleep 0.1; done
BASE=$(sed -n 's/^listening on //p' "$T/feed.out")
[ -n "$BASE" ] || fail "the feed server did not start"

cat >"$T/script.js" <<'JS'
const bridge = window.__VELTRA_HOST__;
const offer = await bridge.invoke('plugin:updater|check', {});
if (!offer) return { offer: null };
const events = [];
let error = null;
try {
  await bridge.invoke('plugin:updater|download_and_install', { rid: offer.rid, onEvent: (e) => events.push(e.event) });
} catch (e) {
  error = String((e && e.message) || e);
}
if (!error) await bridge.invoke('plugin:process|restart');
return { version: offer.version, events: [...new Set(events)], error };
JS

publish() { # version signing-key
  rm -f "$T/feed/dev/new.tar.gz.minisig"
  minisign -S -s "$T/$2.key" -m "$T/feed/dev/new.tar.gz" -t "VeltraAcademy $1 linux-x86_64" >/dev/null
  printf '{"version":"%s","notes":"Corrections","platforms":{"linux-x86_64":{"url":"%s/dev/new.tar.gz","signature":"%s"}}}' \
    "$1" "$BASE" "$(base64 -w0 "$T/feed/dev/new.tar.gz.minisig")" >"$T/feed/dev/latest.json"
}
run_host() {
  VELTRA_UPDATER_ENDPOINT_OVERRIDE="$BASE/dev/latest.json" VELTRA_UPDATER_PUBKEY_OVERRIDE="$(sed -n 2p "$T/ours.pub")" \
    timeout 120 xvfb-run -a dbus-run-session -- "$T/app/veltra-academy" --test-script="$T/script.js" 2>"$T/host.err" | tail -n 1
}
unchanged() { cmp -s "$HOST" "$T/app/veltra-academy"; }

publish 1.0.850 ours
out=$(run_host) || true
[ "$out" = '{"offer":null}' ] || fail "1.0.850 should not be offered, got: $out"
unchanged || fail "1.0.850 changed the install folder"

publish 1.0.851 other
out=$(run_host) || true
case "$out" in
  *'"error":"The signature was created with a different key than the one provided"'*'"Finished"'* | \
  *'"Finished"'*'"error":"The signature was created with a different key than the one provided"'*) ;;
  *) fail "another key should be refused after the download, got: $out" ;;
esac
unchanged || fail "a release signed with another key was installed"
[ ! -e "$T/started.txt" ] || fail "something restarted after a refused update"

publish 1.0.851 ours
run_host >/dev/null || true  # the restart ends the run before the script's result is printed
for _ in $(seq 50); do [ -e "$T/started.txt" ] && break; sleep 0.1; done
cmp -s "$T/newtree/veltra-academy" "$T/app/veltra-academy" || fail "1.0.851 was not installed"
[ "$(cat "$T/started.txt" 2>/dev/null)" = "1.0.851 started" ] || fail "the restart did not start the new version"
leftovers=$(find "$T" -maxdepth 1 -name '.app.update-*' | wc -l)
[ "$leftovers" -eq 0 ] || fail "temporary folders were left beside the install folder"
echo "update end-to-end: ok"
