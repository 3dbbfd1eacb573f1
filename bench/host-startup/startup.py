#!/usr/bin/env python3
"""Measures, for the desktop host and for chromium --app on the same page:
cold start (process start to the page's load event) and the memory of the
whole process tree (browser/host plus its helper processes) once loaded.
Each run starts with a fresh profile directory."""
import http.server
import json
import os
import shutil
import socketserver
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

RUNS = int(sys.argv[1]) if len(sys.argv) > 1 else 5
HOST_BIN = os.environ["HOST_BIN"]
CLIENT_DIST = os.environ["CLIENT_DIST"]
SETTLE_S = 1.0  # after the load event, before memory is sampled
TIMEOUT_S = 60


def tree(pid):
    """pid and all its descendants."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(entry))
        except OSError:
            pass
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children.get(p, []))
    return out


def memory_kib(pids):
    rss = pss = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Rss:"):
                        rss += int(line.split()[1])
                    elif line.startswith("Pss:"):
                        pss += int(line.split()[1])
        except OSError:
            pass
    return rss, pss


def stop(proc):
    for p in reversed(tree(proc.pid)):
        try:
            os.kill(p, 15)
        except OSError:
            pass
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


# --- the host ------------------------------------------------------------------
HOST_SCRIPT = """
await new Promise((resolve) => {
  if (document.readyState === 'complete') resolve(); else addEventListener('load', () => setTimeout(resolve, 0));
});
await new Promise((resolve) => setTimeout(resolve, %d));
return performance.timing.loadEventStart;
""" % int(SETTLE_S * 1000 + 500)


def host_run(workdir):
    script = os.path.join(workdir, "bench.js")
    with open(script, "w") as f:
        f.write(HOST_SCRIPT)
    home = os.path.join(workdir, "home")
    env = {**os.environ, "HOME": home, "XDG_DATA_HOME": home + "/data", "XDG_CACHE_HOME": home + "/cache",
           "XDG_CONFIG_HOME": home + "/config"}
    start = time.time()
    proc = subprocess.Popen([HOST_BIN, f"--test-script={script}"], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, env=env, text=True)
    # The page holds on for a while after its load event; memory is sampled
    # throughout and the sample SETTLE_S after the load event is reported,
    # as for chromium.
    samples = []
    while time.time() < start + TIMEOUT_S and proc.poll() is None:
        samples.append((time.time(), memory_kib(tree(proc.pid))))
        time.sleep(0.05)
    out = proc.stdout.read()
    proc.wait()
    lines = [l for l in out.splitlines() if l.strip()]
    if not lines:
        return None, (0, 0)
    loaded_at = float(json.loads(lines[-1])) / 1000.0
    target = loaded_at + SETTLE_S
    sample = min(samples, key=lambda s: abs(s[0] - target))[1] if samples else (0, 0)
    return loaded_at - start, sample


# --- chromium --app ------------------------------------------------------------
loaded_event = threading.Event()
loaded_time = [0.0]
BEACON = (b"<script>addEventListener('load',()=>setTimeout(()=>fetch('/__loaded?t='+"
          b"performance.timing.loadEventStart),0));</script>")


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=CLIENT_DIST, **kwargs)

    def log_message(self, *args):
        pass

    def do_GET(self):
        url = urllib.parse.urlparse(self.path)
        if url.path == "/__loaded":
            loaded_time[0] = float(urllib.parse.parse_qs(url.query)["t"][0]) / 1000.0
            loaded_event.set()
            self.send_response(204)
            self.end_headers()
            return
        if url.path in ("/", "/index.html"):
            # The same start page, plus a one-line beacon reporting the load event time.
            with open(os.path.join(CLIENT_DIST, "index.html"), "rb") as f:
                body = f.read().replace(b"</body>", BEACON + b"</body>")
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()


def chromium_run(workdir, port):
    loaded_event.clear()
    profile = os.path.join(workdir, "profile")
    start = time.time()
    proc = subprocess.Popen(
        ["chromium", f"--app=http://127.0.0.1:{port}/", f"--user-data-dir={profile}", "--no-sandbox",
         "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--disable-quic", "--password-store=basic",
         "--window-size=1024,768"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if not loaded_event.wait(TIMEOUT_S):
            return None, (0, 0)
        elapsed = loaded_time[0] - start
        time.sleep(SETTLE_S)
        return elapsed, memory_kib(tree(proc.pid))
    finally:
        stop(proc)


def summary(name, samples):
    times = [t for t, _ in samples if t is not None]
    rss = [m[0] for _, m in samples if m[0]]
    pss = [m[1] for _, m in samples if m[1]]
    if not times or not rss:
        print(f"{name}: no successful run")
        return None
    t, r, p = statistics.median(times), statistics.median(rss) / 1024, statistics.median(pss) / 1024
    print(f"{name:<22} cold start median {t * 1000:7.0f} ms (min {min(times) * 1000:.0f}, max {max(times) * 1000:.0f})"
          f"   memory median RSS {r:6.1f} MiB, PSS {p:6.1f} MiB   ({len(times)}/{len(samples)} runs)")
    return t, r, p


def main():
    host_samples, chromium_samples = [], []
    socketserver.TCPServer.allow_reuse_address = True
    with socketserver.ThreadingTCPServer(("127.0.0.1", 0), Handler) as server:
        port = server.server_address[1]
        threading.Thread(target=server.serve_forever, daemon=True).start()
        for i in range(RUNS):
            with tempfile.TemporaryDirectory(prefix="veltra-bench-") as w:
                host_samples.append(host_run(w))
            with tempfile.TemporaryDirectory(prefix="veltra-bench-") as w:
                chromium_samples.append(chromium_run(w, port))
        server.shutdown()
    print(f"host-startup: {RUNS} runs each, fresh profile per run, under Xvfb")
    h = summary("veltra-academy", host_samples)
    c = summary("chromium --app", chromium_samples)
    if h and c:
        print(f"ratio host/chromium: cold start {h[0] / c[0]:.2f}, RSS {h[1] / c[1]:.2f}, PSS {h[2] / c[2]:.2f}")


if __name__ == "__main__":
    main()
