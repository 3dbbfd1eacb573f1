"""Prepares one check-in class on a running demo service, through its API.

Usage: setup.py PORT STUDENT_EMAILS_FILE OUT_DIR

As the demo owner: a one-off class starting now (a daily rule of one
instance, stored for today), every listed student enrolled by staff, a
check-in code. Then every student signs in once. Writes OUT_DIR/class_id,
OUT_DIR/code, OUT_DIR/viewer_token (the professor's) and OUT_DIR/tokens (one
student access token per line, in the file's order), and prints how long
each step took.
"""
import datetime
import http.client
import json
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor

PORT = int(sys.argv[1])
EMAILS = [e.strip() for e in open(sys.argv[2]) if e.strip()]
OUT = sys.argv[3]
PASSWORD = "bench-password"
local = threading.local()


def call(method, path, body=None, token=None, ok=(200, 201)):
    # One keep-alive connection per thread.
    conn = getattr(local, "conn", None)
    if conn is None:
        conn = local.conn = http.client.HTTPConnection("127.0.0.1", PORT, timeout=60)
    headers = {"Content-Type": "application/json"}
    if token:
        headers["Authorization"] = "Bearer " + token
    try:
        conn.request(method, path, json.dumps(body) if body is not None else None, headers)
        res = conn.getresponse()
    except (BrokenPipeError, ConnectionResetError, http.client.RemoteDisconnected):
        # The service closed a connection left idle while other threads worked.
        conn = local.conn = http.client.HTTPConnection("127.0.0.1", PORT, timeout=60)
        conn.request(method, path, json.dumps(body) if body is not None else None, headers)
        res = conn.getresponse()
    text = res.read()
    if res.status not in ok:
        raise SystemExit(f"{method} {path}: {res.status} {text[:300]!r}")
    return json.loads(text) if text else None


def data(answer):
    return answer["data"] if isinstance(answer, dict) and "data" in answer else answer


def login(email):
    return data(call("POST", "/api/auth/login", {"login": email, "password": PASSWORD}))["access_token"]


def timed(label, fn):
    start = time.monotonic()
    result = fn()
    print(f"{label}: {time.monotonic() - start:.1f} s", file=sys.stderr)
    return result


owner = login("owner@demo.veltra.test")
professor = login("professor@demo.veltra.test")
me = data(call("GET", "/api/users/me", token=owner))
academy = me["academy"]["id"]
professor_id = data(call("GET", "/api/users/me", token=professor))["id"]

now = datetime.datetime.now(datetime.timezone.utc).replace(second=0, microsecond=0)
rule = data(call("POST", f"/api/academies/{academy}/recurrence-rules", {
    "title": "Check-in bench", "frequency": "daily", "interval": 1, "count": 1,
    "start_date": now.strftime("%Y-%m-%dT%H:%M:%SZ"), "duration_min": 120,
    "max_capacity": len(EMAILS) + 10, "professor_id": professor_id,
}, token=owner))
klass = data(call("PUT", f"/api/academies/{academy}/recurrence-rules/{rule['id']}/classes",
                  {"class_date": now.strftime("%Y-%m-%dT%H:%M:%SZ")}, token=owner))
class_id = klass["id"]

members = timed("members listed", lambda: [
    m for page in range(1, len(EMAILS) // 1000 + 3)
    for m in data(call("GET", f"/api/academies/{academy}/users?page={page}&limit=1000", token=owner))])
by_email = {m.get("email"): m["id"] for m in members}
missing = [e for e in EMAILS if e not in by_email]
if missing:
    raise SystemExit(f"{len(missing)} students are not members of the academy, e.g. {missing[0]}; "
                     f"a member looks like {members[0]}")


def enrol(email):
    call("POST", f"/api/academies/{academy}/users/{by_email[email]}/classes/{class_id}/join", {}, token=owner)


with ThreadPoolExecutor(4) as pool:
    timed(f"{len(EMAILS)} students enrolled (4 connections)", lambda: list(pool.map(enrol, EMAILS)))
with ThreadPoolExecutor(8) as pool:
    tokens = timed(f"{len(EMAILS)} students signed in (8 connections)", lambda: list(pool.map(login, EMAILS)))

code = data(call("POST", f"/api/classes/{class_id}/attendance/qr-token", {"expires_in_minutes": 60}, token=owner))
open(f"{OUT}/class_id", "w").write(str(class_id))
open(f"{OUT}/code", "w").write(code["token"])
open(f"{OUT}/viewer_token", "w").write(professor)
open(f"{OUT}/tokens", "w").write("\n".join(tokens) + "\n")
