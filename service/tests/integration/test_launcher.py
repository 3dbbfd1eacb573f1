#!/usr/bin/env python3
"""The integration launcher itself: copies of the template are independent,
a failed start leaves nothing behind, a service that ignores SIGTERM is
killed, and a template made by another binary is not used. On PostgreSQL
(VELTRA_TEST_ENGINE=postgresql) each service runs on a database of its own,
dropped when it closes, also after a failed start.

Usage: test_launcher.py PATH/TO/veltra-service
"""
import hashlib
import json
import os
import shutil
import signal
import subprocess
import tempfile
import unittest

import launcher

NEWCOMER = "newcomer@demo.veltra.test"


def tree_digest(directory):
    digest = hashlib.sha256()
    for root, dirs, files in os.walk(directory):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            digest.update(os.path.relpath(path, directory).encode())
            with open(path, "rb") as f:
                digest.update(f.read())
    return digest.hexdigest()


def database_exists(name):
    done = subprocess.run(["psql", "-X", "-At", "-d", launcher.server_url(), "-c",
                           f"SELECT COUNT(*) FROM pg_database WHERE datname = '{name}'"],
                          capture_output=True, text=True, check=True, timeout=30)
    return done.stdout.strip() == "1"


def join_demo_academy(svc):
    status, _, body = svc.request("POST", "/api/auth/login", {"login": NEWCOMER, "password": launcher.DEMO_PASSWORD})
    assert status == 200, body
    token = body["data"]["access_token"]
    status, _, _ = svc.request("POST", "/api/academies/join", {"code": "DEMO2026"},
                               headers={"Authorization": "Bearer " + token})
    return status


class TemplateCopies(unittest.TestCase):
    def test_each_service_gets_the_seeded_data_and_no_other_service_writes(self):
        template = launcher.template_dir()
        before = tree_digest(template)
        first = launcher.start_service()
        self.addCleanup(first.close)
        second = launcher.start_service()
        self.addCleanup(second.close)
        self.assertNotEqual(first.data_dir, second.data_dir)
        self.assertNotEqual(first.port, second.port)
        self.assertEqual(join_demo_academy(first), 201)
        self.assertEqual(join_demo_academy(first), 409)   # the first copy remembers
        self.assertEqual(join_demo_academy(second), 201)  # the second never saw it
        first.close()
        second.close()
        self.assertEqual(tree_digest(template), before)
        self.assertFalse(os.path.exists(first.data_dir))
        self.assertFalse(os.path.exists(first.log_dir))

    def test_a_template_made_by_another_binary_is_not_used(self):
        stale = tempfile.mkdtemp(prefix="veltra-it-stale-")
        self.addCleanup(shutil.rmtree, stale, True)
        with open(os.path.join(stale, launcher.STAMP), "w") as f:
            json.dump({"binary": "/elsewhere/veltra-service", "size": 1, "mtime_ns": 1}, f)
        saved = os.environ.get("VELTRA_TEST_TEMPLATE")
        os.environ["VELTRA_TEST_TEMPLATE"] = stale
        try:
            used = launcher.template_dir()
        finally:
            if saved is None:
                del os.environ["VELTRA_TEST_TEMPLATE"]
            else:
                os.environ["VELTRA_TEST_TEMPLATE"] = saved
        self.assertNotEqual(used, stale)
        if launcher.on_postgres():
            self.assertTrue(database_exists(launcher.template_database(used)))
        else:
            self.assertTrue(os.path.isfile(os.path.join(used, "veltra.sqlite3")))

    def test_services_run_on_the_engine_of_the_run(self):
        svc = launcher.start_service()
        self.addCleanup(svc.close)
        status, _, body = svc.request("GET", "/api/health")
        self.assertEqual(status, 200, body)
        self.assertEqual(body["engine"], "postgresql" if launcher.on_postgres() else "sqlite")


@unittest.skipUnless(launcher.on_postgres(), "the SQLite engine has no database beside the data directory")
class DatabasesOnPostgres(unittest.TestCase):
    def test_each_service_has_a_database_dropped_when_it_closes(self):
        first = launcher.start_service()
        self.addCleanup(first.close)
        second = launcher.start_service()
        self.addCleanup(second.close)
        names = [launcher.database_of(first.data_dir), launcher.database_of(second.data_dir)]
        self.assertNotIn(None, names)
        self.assertNotEqual(names[0], names[1])
        self.assertNotIn(launcher.template_database(launcher.template_dir()), names)
        self.assertTrue(all(database_exists(n) for n in names))
        first.close()
        self.assertFalse(database_exists(names[0]))
        self.assertTrue(database_exists(names[1]))
        second.close()
        self.assertFalse(database_exists(names[1]))

    def test_a_failed_start_drops_its_database(self):
        svc = launcher.Service(settings={"max_body_bytes": "lots"})
        name = launcher.database_of(svc.data_dir)
        self.assertTrue(database_exists(name))
        with self.assertRaises(AssertionError):
            svc.start()
        self.assertFalse(database_exists(name))


class StartAndStop(unittest.TestCase):
    def test_a_failed_start_raises_with_the_log_and_leaves_nothing(self):
        svc = launcher.Service(settings={"max_body_bytes": "lots"})
        with self.assertRaises(AssertionError) as raised:
            svc.start()
        self.assertIn("max-body-bytes", str(raised.exception))
        self.assertFalse(os.path.exists(svc.data_dir))
        self.assertFalse(os.path.exists(svc.log_dir))
        self.assertFalse(svc.running)

    def test_stop_kills_a_service_that_does_not_end_after_sigterm(self):
        svc = launcher.start_service()
        self.addCleanup(svc.close)
        os.kill(svc.proc.pid, signal.SIGSTOP)  # a stopped process handles no SIGTERM
        self.assertEqual(svc.stop(timeout=1), -signal.SIGKILL)
        self.assertFalse(svc.running)

    def test_sigterm_ends_the_service_cleanly(self):
        svc = launcher.start_service()
        self.addCleanup(svc.close)
        self.assertEqual(svc.request("GET", "/api/config")[0], 200)
        self.assertEqual(svc.stop(), 0)
        self.assertIn("serving on 127.0.0.1:%d" % svc.port, svc.logs())


if __name__ == "__main__":
    launcher.main()
