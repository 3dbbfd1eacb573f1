#!/usr/bin/env python3
"""End-to-end checks of the desktop host, run by run.sh inside Xvfb and a
session bus. Starts the real binary: ordinary runs with --test-script (the
page checks itself and the host prints what it returned), and one session
driven by WebKitWebDriver through --automation."""
import base64
import http.server
import json
import os
import secrets
import shutil
import socket
import subprocess
import sys
import threading
import time
import urllib.request

HOST = sys.argv[1]
WORK = sys.argv[2]
HERE = os.path.dirname(os.path.abspath(__file__))
RUN_TIMEOUT = 60

results = []


def check(name, ok, detail=""):
    results.append(ok)
    print(("PASS " if ok else "FAIL ") + name + ("" if ok else f": {detail}"), flush=True)


def script_file(name, replacements=None):
    with open(os.path.join(HERE, name), encoding="utf-8") as f:
        text = f.read()
    for key, value in (replacements or {}).items():
        text = text.replace(key, value)
    path = os.path.join(WORK, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def run_page_script(path, env=None, wrapper=()):
    """Starts the host, lets it run `path` in the loaded start page and
    returns the parsed result (or None, with the output printed)."""
    cmd = list(wrapper) + [HOST, f"--test-script={path}"]
    try:
        proc = subprocess.run(cmd, capture_output=True, text=True, timeout=RUN_TIMEOUT,
                              env={**os.environ, **(env or {})})
    except subprocess.TimeoutExpired as timeout:
        print(f"host did not finish {os.path.basename(path)} within {RUN_TIMEOUT} s\n"
              f"stderr:\n{(timeout.stderr or b'')[-3000:]!r}")
        return None
    lines = [l for l in proc.stdout.splitlines() if l.strip()]
    if proc.returncode != 0 or not lines:
        print(f"host exited with {proc.returncode}\nstdout:\n{proc.stdout}\nstderr:\n{proc.stderr[-3000:]}")
        return None
    try:
        return json.loads(lines[-1])
    except json.JSONDecodeError:
        print(f"unreadable host output: {lines[-1]!r}")
        return None


def colours(png_path):
    out = subprocess.run(["identify", "-format", "%k", png_path], capture_output=True, text=True)
    return int(out.stdout.strip() or "0")


# --- the page, the bridge and the refusal, then local storage across a restart
marker = secrets.token_hex(8)
api = "http://127.0.0.1:18787"
seen = run_page_script(script_file("page_checks.js", {"__MARKER__": marker}), env={"VELTRA_API_BASE_URL": api})
check("host runs the start page and returns the page's findings", seen is not None)
seen = seen or {}
check("bridge object present", seen.get("bridge") is True, seen)
check("bridge under both global names, frozen, with invoke",
      seen.get("sameObject") and seen.get("frozen") and seen.get("invokeIsFunction"), seen)
check("origin is veltra://localhost", seen.get("origin") == "veltra://localhost", seen.get("origin"))
check("service address override exposed as apiBaseUrl", seen.get("apiBaseUrl") == api, seen.get("apiBaseUrl"))
check("app version answered", seen.get("version") == {"resolved": "1.0.850"}, seen.get("version"))
check("app identifier answered", seen.get("identifier") == {"resolved": "com.veltra.academy.desktop"},
      seen.get("identifier"))
check("window title is the product name", seen.get("title") == {"resolved": "VeltraAcademy"}, seen.get("title"))
check("plugin:process|exit rejects as not allowed", "not allowed" in seen.get("exit", {}).get("rejected", ""),
      seen.get("exit"))
check("unknown command family rejects", "not allowed" in seen.get("unknownFamily", {}).get("rejected", ""),
      seen.get("unknownFamily"))
check("allowed but unimplemented command rejects as not supported",
      "not supported" in seen.get("notImplemented", {}).get("rejected", ""), seen.get("notImplemented"))
check("arguments that are not an object reject", "rejected" in seen.get("badArgs", {}), seen.get("badArgs"))
check("percent-encoded route group serves the shell",
      seen.get("groupedRoute") == {"status": 200, "sameAsShell": True}, seen.get("groupedRoute"))
check("well-known file served as JSON with the window's origin allowed",
      seen.get("wellKnown") == {"status": 200, "type": "application/json", "allowOrigin": "veltra://localhost"},
      seen.get("wellKnown"))
check("start page has #root", seen.get("rootElement") is True, seen)
check("page area opens at 1024 x 768", seen.get("viewport") == [1024, 768], seen.get("viewport"))
check("local storage starts empty for a new user", seen.get("storedBefore") is None, seen.get("storedBefore"))

again = run_page_script(script_file("storage_check.js")) or {}
check("local storage survives a restart", again.get("stored") == marker, again)
data_dir = os.path.join(os.environ["XDG_DATA_HOME"], "com.veltra.academy.desktop")
check("web storage kept in the application's data directory", os.path.isdir(data_dir), data_dir)

no_override = run_page_script(script_file("page_checks.js", {"__MARKER__": marker}),
                              env={"VELTRA_API_BASE_URL": ""}) or {}
check("no apiBaseUrl without the override", no_override.get("apiBaseUrl") is None, no_override.get("apiBaseUrl"))

# The restarted host inherits the output pipe: its answer is the one printed.
restart = run_page_script(script_file("restart_check.js")) or {}
check("plugin:process|restart starts the host again", restart == {"runs": 2, "restarted": True}, restart)

# Quitting while content is still being prepared for the page: the host
# must wait for it rather than free what the workers read (a race, so a few runs).
left = [run_page_script(script_file("quit_while_loading.js")) for _ in range(6)]
check("host quits cleanly while the page is still loading", left == ["left while loading"] * 6, left)

# --- native dialogs, answered from the keyboard ------------------------------------
def answer_dialog(title, key, deadline):
    while time.time() < deadline:
        found = subprocess.run(["xdotool", "search", "--name", title], capture_output=True, text=True, timeout=10)
        ids = found.stdout.split()
        if ids:
            subprocess.run(["xdotool", "windowfocus", "--sync", ids[-1]], capture_output=True, timeout=10)
            # A plain key to the focused window: with --window, xdotool fails on the
            # window the key just closed before releasing it, and the key stays held.
            subprocess.run(["xdotool", "key", key], capture_output=True, timeout=10)
            return True
        time.sleep(0.2)
    return False


if shutil.which("xdotool"):
    asker = subprocess.Popen([HOST, f"--test-script={script_file('dialog_check.js')}"], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True)
    try:
        deadline = time.time() + 30
        first = answer_dialog("Mise à jour disponible", "Return", deadline)
        second = first and answer_dialog("Veltra second question", "Escape", deadline)
        out, _ = asker.communicate(timeout=30)
        answers = json.loads(out.strip().splitlines()[-1]) if out.strip() else {}
    except Exception as error:
        first = second = False
        answers = {"error": repr(error)}
    finally:
        if asker.poll() is None:
            asker.kill()
            asker.wait()
    check("plugin:dialog|ask shows a native dialog with the page's title", first, answers)
    check("ask resolves true when confirmed and false when dismissed",
          second and answers == {"update": True, "dismissed": False}, answers)
else:
    check("xdotool available for the dialog checks", False, "install xdotool")

# --- other origins: frames, new windows, pages elsewhere -------------------------
opened_log = os.path.join(WORK, "opened.txt")
fake_browser = os.path.join(WORK, "fake-browser")
with open(fake_browser, "w") as f:
    f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{opened_log}"\n')
os.chmod(fake_browser, 0o755)
apps = os.path.join(os.environ["XDG_DATA_HOME"], "applications")
os.makedirs(apps, exist_ok=True)
with open(os.path.join(apps, "veltra-e2e-browser.desktop"), "w") as f:
    f.write("[Desktop Entry]\nType=Application\nName=Test browser\nNoDisplay=true\n"
            f"Exec={fake_browser} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
with open(os.path.join(os.environ["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
    f.write("[Default Applications]\nx-scheme-handler/http=veltra-e2e-browser.desktop\n"
            "x-scheme-handler/https=veltra-e2e-browser.desktop\n")


# A 1x1 PNG.
PIXEL = base64.b64decode("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==")


class RemotePage(http.server.BaseHTTPRequestHandler):
    """Another origin: a page, a frame that tries the bridge, and (with CORS
    for the host's page) a JSON answer and an image."""

    def do_GET(self):
        if self.path == "/frame":
            with open(os.path.join(HERE, "remote_frame.html"), "rb") as f:
                body, kind = f.read(), "text/html"
        elif self.path.endswith(".png"):
            body, kind = PIXEL, "image/png"
        elif self.path.startswith("/api/"):
            body, kind = b'{"ok":true}', "application/json"
        else:
            body, kind = b"<!doctype html><title>elsewhere</title><p>a page elsewhere</p>", "text/html"
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Access-Control-Allow-Origin", "veltra://localhost")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def serve_elsewhere():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), RemotePage)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}"


def opened_pages(expected=0, wait=0):
    """What the system browser was asked to open, once `expected` pages
    arrived or `wait` seconds passed."""
    deadline = time.time() + wait
    while True:
        opened = []
        if os.path.exists(opened_log):
            with open(opened_log) as f:
                opened = f.read().split()
        if len(opened) >= expected or time.time() >= deadline:
            return opened
        time.sleep(0.2)


remote, remote_base = serve_elsewhere()
try:
    nav = run_page_script(script_file("navigation_checks.js", {"__REMOTE__": remote_base})) or {}
finally:
    remote.shutdown()
frame = nav.get("frame", {})
check("frame elsewhere gets no bridge", frame.get("bridge") == "undefined", frame)
check("frame elsewhere: its forged message is refused", str(frame.get("forged", "")).startswith(("rejected", "no handler")),
      frame)
check("frame elsewhere: window.open without a click opens nothing", frame.get("opened") is False, frame)
check("window.open elsewhere opens no window in the host", nav.get("openedWindow") is None, nav)
check("navigation elsewhere leaves the page in place",
      nav.get("origin") == "veltra://localhost" and nav.get("bridgeStillThere") == "object", nav)
# The navigation is the only page handed on: neither window.open (the page's
# nor the frame's) had a click behind it.
check("pages elsewhere handed to the system browser, windows opened without a click are not",
      opened_pages(2, wait=5) == [remote_base + "/elsewhere"], opened_pages())

# A real click (from the keyboard-and-mouse tool) lets window.open through.
if shutil.which("xdotool"):
    remote, remote_base = serve_elsewhere()
    clicker = subprocess.Popen([HOST, f"--test-script={script_file('click_check.js', {'__REMOTE__': remote_base})}"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        # Click until the page has seen a click (its button may not be there yet).
        deadline = time.time() + 30
        while time.time() < deadline and clicker.poll() is None:
            time.sleep(1)
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "VeltraAcademy"],
                                   capture_output=True, text=True, timeout=10).stdout.split()
            for window in found:
                subprocess.run(["xdotool", "mousemove", "--window", window, "500", "400", "click", "1"],
                               capture_output=True, timeout=10)
        out, _ = clicker.communicate(timeout=40)
        click = json.loads(out.strip().splitlines()[-1]) if out.strip() else {}
    except Exception as error:
        click = {"error": repr(error)}
    finally:
        if clicker.poll() is None:
            clicker.kill()
            clicker.wait()
        remote.shutdown()
    check("window.open in answer to a click goes to the system browser",
          click.get("clicked") is True and remote_base + "/clicked" in opened_pages(2, wait=10), (click, opened_pages()))
else:
    check("xdotool available for the click check", False, "install xdotool")

# --- the content policy of the host's pages ----------------------------------------
service, service_base = serve_elsewhere()
elsewhere, elsewhere_base = serve_elsewhere()
objects, objects_base = serve_elsewhere()
try:
    policy = run_page_script(script_file("policy_checks.js", {"__SERVICE__": service_base, "__ELSEWHERE__": elsewhere_base,
                                                              "__OBJECTS__": objects_base}),
                             env={"VELTRA_API_BASE_URL": service_base, "VELTRA_OBJECTS_URL": objects_base}) or {}
finally:
    service.shutdown()
    elsewhere.shutdown()
    objects.shutdown()
header = policy.get("header") or ""
check("documents carry a content policy: scripts from the bundle only, connections to the service",
      "script-src 'self';" in header and f"connect-src 'self' http://127.0.0.1:8787 {service_base}" in header, header)
check("policy: inline script does not run, eval is refused",
      policy.get("inlineScriptRan") is False and policy.get("evalRan") is False, policy)
check("policy: a style added by a script does not apply; the page's and the icon sprite's own styles do",
      policy.get("inlineStyleApplied") is False and policy.get("pageStyleApplied") is True
      and policy.get("spriteStyleApplied") is True, policy)
check("policy: the service answers, another origin is refused",
      policy.get("fetchService") == 200 and policy.get("fetchElsewhere") == "refused", policy)
check("policy: images from the service and data: load, from elsewhere not",
      (policy.get("imageService"), policy.get("imageData"), policy.get("imageElsewhere")) == ("loaded", "loaded", "refused"),
      policy)
check("policy: a separate object store is reachable for images and uploads",
      (policy.get("imageObjects"), policy.get("uploadObjects")) == ("loaded", 200), policy)
# Engines name the element-level directives (script-src-elem) or the plain ones.
reported = {str(v).removesuffix("-elem") for v in policy.get("violations") or []}
check("policy: each refusal reported as a violation", {"script-src", "style-src", "connect-src", "img-src"} <= reported,
      policy.get("violations"))

# --- credential store with a running, unlocked Secret Service (run.sh starts it)
secret = "s-" + secrets.token_hex(12)
creds = run_page_script(script_file("credentials_check.js", {"__SECRET__": secret})) or {}
check("credential set resolves", creds.get("set") == {"resolved": None}, creds.get("set"))
check("credential get returns the stored value", creds.get("get") == {"resolved": secret}, creds.get("get"))
check("credential delete resolves", creds.get("delete") == {"resolved": None}, creds.get("delete"))
check("credential get after delete is null", creds.get("afterDelete") == {"resolved": None}, creds.get("afterDelete"))
check("empty credential key rejects", "rejected" in creds.get("emptyKey", {}), creds.get("emptyKey"))

# --- credential store without any Secret Service -------------------------------
lonely_secret = "lonely-" + secrets.token_hex(12)
bus = ["dbus-run-session", f"--config-file={os.path.join(HERE, 'no-services-bus.conf')}", "--"]
none = run_page_script(script_file("credentials_check.js", {"__SECRET__": lonely_secret}), wrapper=bus) or {}
check("without a Secret Service, set rejects", "rejected" in none.get("set", {}), none.get("set"))
check("without a Secret Service, get rejects", "rejected" in none.get("get", {}), none.get("get"))
leaked = []
for root, _, files in os.walk(os.environ["HOME"]):
    for name in files:
        path = os.path.join(root, name)
        try:
            with open(path, "rb") as f:
                if lonely_secret.encode() in f.read():
                    leaked.append(path)
        except OSError:
            pass
check("nothing written in the clear", not leaked, leaked)

# --- a screenshot of the running window ----------------------------------------
shot = os.path.join(WORK, "window.png")
viewer = subprocess.Popen([HOST, f"--test-script={script_file('hold.js')}"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
n = 0
try:
    # The page holds on for a while; take pictures until the window shows.
    deadline = time.time() + 20
    while time.time() < deadline and viewer.poll() is None:
        time.sleep(1)
        subprocess.run(["import", "-window", "root", shot], check=False, capture_output=True, timeout=20)
        n = colours(shot) if os.path.exists(shot) else 0
        if n > 16:
            break
finally:
    viewer.terminate()
    try:
        viewer.wait(timeout=10)
    except subprocess.TimeoutExpired:
        viewer.kill()
check("screenshot of the window is not blank", n > 16, f"{n} colours")
if os.environ.get("VELTRA_SCREENSHOT_OUT") and n > 16:
    shutil.copyfile(shot, os.environ["VELTRA_SCREENSHOT_OUT"])

# --- WebKitWebDriver through --automation ----------------------------------------
def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wd(method, url, body=None):
    data = json.dumps(body).encode() if body is not None else None
    req = urllib.request.Request(url, data=data, method=method, headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(req, timeout=60) as resp:
        return json.loads(resp.read() or b"null")


port = free_port()
driver = subprocess.Popen(["WebKitWebDriver", f"--port={port}"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
base = f"http://127.0.0.1:{port}"
session = None
try:
    deadline = time.time() + 15
    while time.time() < deadline:
        try:
            wd("GET", base + "/status")
            break
        except OSError:
            time.sleep(0.2)
    caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {"binary": HOST, "args": ["--automation"]}}}}
    session = wd("POST", base + "/session", caps)["value"]["sessionId"]
    wd("POST", f"{base}/session/{session}/url", {"url": "veltra://localhost/"})
    found = wd("POST", f"{base}/session/{session}/execute/async", {"script": """
        const done = arguments[arguments.length - 1];
        const host = window.__VELTRA_HOST__;
        host.invoke('plugin:process|exit').then(
          () => done({ bridge: true, exit: 'resolved' }),
          (e) => done({ bridge: true, exit: String(e.message), stored: localStorage.getItem('veltra-e2e-marker') }));
    """, "args": []})["value"]
    check("driven session: bridge present and exit refused",
          found.get("bridge") is True and "not allowed" in found.get("exit", ""), found)
    check("driven session starts with empty storage", found.get("stored") is None, found)
    # Asking for a window smaller than the minimum leaves the page area at 375 x 667.
    wd("POST", f"{base}/session/{session}/window/rect", {"width": 200, "height": 200})
    time.sleep(0.5)
    viewport = wd("POST", f"{base}/session/{session}/execute/sync",
                  {"script": "return [innerWidth, innerHeight]", "args": []})["value"]
    check("window cannot be resized below 375 x 667", viewport == [375, 667], viewport)
    # The page may still be painting on a busy machine: look again for a while.
    page_shot = os.path.join(WORK, "page.png")
    deadline = time.time() + 15
    while True:
        with open(page_shot, "wb") as f:
            f.write(base64.b64decode(wd("GET", f"{base}/session/{session}/screenshot")["value"]))
        if colours(page_shot) > 1 or time.time() > deadline:
            break
        time.sleep(0.5)
    check("driven session: page screenshot is not blank", colours(page_shot) > 1, colours(page_shot))
except Exception as error:  # a failed step is a failed check, not a crash
    check("driven session completes", False, repr(error))
finally:
    if session:
        try:
            wd("DELETE", f"{base}/session/{session}")
        except Exception:
            pass
    driver.terminate()
    try:
        driver.wait(timeout=10)
    except subprocess.TimeoutExpired:
        driver.kill()

passed = sum(1 for r in results if r)
failed = len(results) - passed
print(f"{passed} passed, {failed} failed")
sys.exit(0 if failed == 0 else 1)
