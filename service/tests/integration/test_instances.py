#!/usr/bin/env python3
"""Two service processes on one PostgreSQL database, as behind a load balancer.

What one instance decides must hold on the other: a lock-out, a refresh
token's rotation; and an instance killed with SIGKILL loses no write it
acknowledged. The server is VELTRA_TEST_DATABASE_URL, or a throwaway one this
suite starts with scripts/pg-sandbox. Each test gets its own database, seeded
with the demo data. (Live events crossing instances are tested in C++, with
two hubs on one database: no module publishes a topic yet.)

Run as: test_instances.py PATH/TO/veltra-service
"""
import atexit
import http.client
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import uuid

import launcher
from launcher import DEMO_PASSWORD, OWNER

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
# Every instance of a network must share one secret key.
SECRET_KEY = "5f0e1d2c3b4a59687766554433221100ffeeddccbbaa99887766554433221100"

_server = None


def server_url():
    """The PostgreSQL server's URL; starts a sandbox the first time if none is given."""
    global _server
    if _server is None:
        url = os.environ.get("VELTRA_TEST_DATABASE_URL")
        if not url:
            folder = tempfile.mkdtemp(prefix="veltra-pg-")
            os.chmod(folder, 0o755)
            script = os.path.join(REPO, "scripts", "pg-sandbox")
            # pg-sandbox makes the folder itself; it must not exist yet.
            os.rmdir(folder)
            url = subprocess.run([script, "start", folder], check=True, capture_output=True,
                                 text=True).stdout.strip().splitlines()[-1]
            atexit.register(lambda: subprocess.run([script, "stop", folder], capture_output=True))
        _server = url
    return _server


def psql(url, sql):
    subprocess.run(["psql", "-q", "-v", "ON_ERROR_STOP=1", url, "-c", sql], check=True, capture_output=True)


def with_database(url, name):
    head, _, query = url.partition("?")
    base = head.rsplit("/", 1)[0]
    return f"{base}/{name}" + (f"?{query}" if query else "")


def bearer(token):
    return {"Authorization": "Bearer " + token}


class Instance(launcher.Service):
    def login(self, email=OWNER, password=DEMO_PASSWORD):
        return self.request("POST", "/api/auth/login", {"login": email, "password": password}, lang="en")

    def refresh(self, token):
        return self.request("POST", "/api/auth/refresh", {}, headers=bearer(token))[0:3:2]


class TwoInstancesTest(unittest.TestCase):
    def setUp(self):
        name = "veltra_it_" + uuid.uuid4().hex[:12]
        admin = server_url()
        psql(admin, f'CREATE DATABASE "{name}"')
        self.addCleanup(psql, admin, f'DROP DATABASE IF EXISTS "{name}" WITH (FORCE)')
        # Sign-ins in a loop (the kill -9 test) would meet the per-address limit.
        self.settings = {"VELTRA_DATABASE_URL": with_database(admin, name), "VELTRA_SECRET_KEY": SECRET_KEY,
                         "VELTRA_LOGIN_ADDRESS_MAX_ATTEMPTS": "1000000"}
        seed_dir = tempfile.mkdtemp(prefix="veltra-it-seed-")
        self.addCleanup(shutil.rmtree, seed_dir, True)
        launcher.run_command(seed_dir, "seed-demo", self.settings)
        self.a = self.started("a")
        self.b = self.started("b")

    def started(self, name):
        data_dir = tempfile.mkdtemp(prefix=f"veltra-it-{name}-")
        self.addCleanup(shutil.rmtree, data_dir, True)
        svc = Instance(data_dir, self.settings, log_name=f"instance-{name}.log").start()
        self.addCleanup(svc.close)
        return svc

    def test_a_lock_out_reached_through_one_holds_on_the_other(self):
        for _ in range(4):
            self.assertEqual(self.a.login(password="wrong")[0], 401)
        self.assertEqual(self.a.login(password="wrong")[0], 429)
        status, _, body = self.b.login()  # the right password, on the other instance
        self.assertEqual(status, 429, body)
        self.assertEqual(self.b.login("student1@demo.veltra.test")[0], 200)  # others are not locked

    def test_a_refresh_token_rotated_through_one_is_refused_as_reused_on_the_other(self):
        status, _, first = self.a.login()
        self.assertEqual(status, 200)
        status, second = self.a.refresh(first["data"]["refresh_token"])
        self.assertEqual(status, 200)
        status, third = self.a.refresh(second["refresh_token"])  # the successor is used too
        self.assertEqual(status, 200)
        self.assertEqual(self.b.refresh(first["data"]["refresh_token"])[0], 401)
        # Reuse ends the whole sign-in, on both instances.
        self.assertEqual(self.b.refresh(third["refresh_token"])[0], 401)
        self.assertEqual(self.a.request("GET", "/api/users/me", headers=bearer(third["access_token"]))[0], 401)

    def test_a_refresh_token_presented_to_both_at_once_rotates_once(self):
        status, _, signed_in = self.a.login()
        token = signed_in["data"]["refresh_token"]
        results = []
        threads = [threading.Thread(target=lambda s=s: results.append(s.refresh(token))) for s in (self.a, self.b)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        # The later one is a retry within the grace: the same successor.
        self.assertEqual([status for status, _ in results], [200, 200], results)
        self.assertEqual(results[0][1]["refresh_token"], results[1][1]["refresh_token"])

    def test_kill_9_of_one_instance_loses_no_acknowledged_write(self):
        acknowledged = []
        lock = threading.Lock()
        stop = threading.Event()
        emails = [OWNER, "professor@demo.veltra.test", "student1@demo.veltra.test", "student2@demo.veltra.test"]

        def writer(svc, email):
            while not stop.is_set():
                try:
                    status, _, body = svc.login(email)
                except (OSError, http.client.HTTPException, ValueError):
                    return  # the process is gone mid-answer: not acknowledged
                if status == 200:
                    with lock:
                        acknowledged.append(body["data"]["access_token"])

        threads = [threading.Thread(target=writer, args=(svc, e)) for svc in (self.a, self.b) for e in emails[:2]]
        for t in threads:
            t.start()
        deadline = time.time() + 30
        while time.time() < deadline:
            with lock:
                if len(acknowledged) >= 40:
                    break
            time.sleep(0.05)
        self.a.kill()  # while writes are in flight on it
        stop.set()
        for t in threads:
            t.join()
        self.assertGreater(len(acknowledged), 5)
        missing = [t for t in acknowledged if self.b.request("GET", "/api/users/me", headers=bearer(t))[0] != 200]
        self.assertEqual(missing, [], f"{len(missing)} of {len(acknowledged)} acknowledged sign-ins lost")


if __name__ == "__main__":
    if not os.environ.get("VELTRA_TEST_DATABASE_URL") and not shutil.which("initdb", path="/usr/lib/postgresql/15/bin"):
        print("PostgreSQL tests skipped: no server and no initdb")
        sys.exit(0)
    launcher.main()
