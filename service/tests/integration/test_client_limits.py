#!/usr/bin/env python3
"""What one client can take from the service: connections, descriptors, crash reports.

Linux routes all of 127/8 to the loopback, so 127.0.0.1 plays the attacker
(or the trusted load balancer) and 127.0.0.2 another client.
"""
import functools
import http.client
import json
import os
import resource
import socket
import sqlite3
import subprocess
import time
import unittest
from unittest import mock

import launcher

# Generous: only a hang breaks these.
ANSWER_TIMEOUT = 15


def connect(port, source):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind((source, 0))
    s.settimeout(ANSWER_TIMEOUT)
    s.connect(("127.0.0.1", port))
    return s


def half_sent(port, source):
    """A connection that starts a request head and never ends it."""
    s = connect(port, source)
    s.sendall(b"GET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ")
    return s


def closed_by_server(s):
    """Whether the server ends the connection (end of stream or reset) before ANSWER_TIMEOUT."""
    try:
        return s.recv(4096) == b""
    except (ConnectionResetError, BrokenPipeError):
        return True
    except socket.timeout:
        return False


def request(port, method, path, source="127.0.0.1", body=None, headers=None):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=ANSWER_TIMEOUT, source_address=(source, 0))
    try:
        conn.request(method, path, body=json.dumps(body) if body is not None else None,
                     headers={"Content-Type": "application/json", **(headers or {})})
        res = conn.getresponse()
        payload = res.read()
        return res.status, {k.lower(): v for k, v in res.getheaders()}, json.loads(payload) if payload else None
    finally:
        conn.close()


def stored_messages(data_dir):
    """The messages of the crash reports in a stopped service's database."""
    sql = "SELECT message FROM crash_events"
    if launcher.on_postgres():
        done = subprocess.run(["psql", "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-d",
                               launcher.database_url(launcher.database_of(data_dir)), "-c", sql],
                              capture_output=True, text=True, check=True)
        return done.stdout.splitlines()
    with sqlite3.connect(os.path.join(data_dir, "veltra.sqlite3")) as db:
        return [row[0] for row in db.execute(sql)]


class ConnectionFlood(launcher.ServiceTestCase):
    # A request_timeout far beyond the test: only the head's deadline can
    # end the half-sent connections.
    settings = {"access_log": False, "max_connections": 200, "max_connections_per_address": 20,
                "header_timeout": 3, "request_timeout": 600}

    def test_one_address_cannot_take_the_service_from_others(self):
        port = self.svc.port
        held = [half_sent(port, "127.0.0.1") for _ in range(20)]
        self.addCleanup(lambda: [s.close() for s in held])

        # Beyond its share, the attacker's connections are closed unanswered.
        extra = [connect(port, "127.0.0.1") for _ in range(40)]
        self.addCleanup(lambda: [s.close() for s in extra])
        for s in extra:
            self.assertTrue(closed_by_server(s), "a connection beyond the per-address cap was kept open")

        # Another client is served meanwhile.
        status, _, body = request(port, "GET", "/api/health", source="127.0.0.2")
        self.assertEqual(status, 200, body)
        self.assertEqual(body["database"], "ok")

        # The half-sent heads run out of time and their slots come free.
        for s in held:
            self.assertTrue(closed_by_server(s), "a half-sent request head was kept past header_timeout")
        status, _, _ = request(port, "GET", "/api/health", source="127.0.0.1")
        self.assertEqual(status, 200)

        # Forty refusals in a burst make one line, not forty.
        refusals = [line for line in self.svc.logs().splitlines() if "connection refused" in line]
        self.assertGreaterEqual(len(refusals), 1)
        self.assertLessEqual(len(refusals), 2, "\n".join(refusals))


def low_descriptor_limit(limit):
    def apply():
        resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit))
    return apply


class DescriptorShortage(launcher.ServiceTestCase):
    settings = {"access_log": False, "max_connections": 1000, "max_connections_per_address": 1000,
                "header_timeout": 60, "request_timeout": 600}

    @classmethod
    def make_service(cls):
        # Hard and soft limit both low: the service cannot raise its own.
        real_popen = launcher.subprocess.Popen
        with mock.patch.object(launcher.subprocess, "Popen",
                               functools.partial(real_popen, preexec_fn=low_descriptor_limit(64))):
            return cls.service_class(settings=cls.settings).start()

    def test_running_out_of_descriptors_neither_spins_nor_floods_the_log(self):
        port = self.svc.port
        flood = [half_sent(port, "127.0.0.1") for _ in range(100)]
        try:
            # Accept now fails for as long as the flood holds its connections.
            deadline = time.monotonic() + ANSWER_TIMEOUT
            while "accept failed" not in self.svc.logs() and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertIn("accept failed", self.svc.logs())
            time.sleep(3)
            self.assertTrue(self.svc.running)
        finally:
            for s in flood:
                s.close()
        failures = [line for line in self.svc.logs().splitlines() if "accept failed" in line]
        self.assertLessEqual(len(failures), 2, "\n".join(failures))
        # Descriptors free again: the service serves as before.
        status, _, body = request(port, "GET", "/api/health", source="127.0.0.2")
        self.assertEqual(status, 200, body)
        # The start-up warning names the shortage.
        self.assertIn("descriptor limit (64)", self.svc.logs())


class CrashReportIntake(launcher.ServiceTestCase):
    settings = {"access_log": False, "trusted_proxies": "127.0.0.1", "crash_reports_per_address": 3}

    def post(self, source, forwarded_for=None, n=0):
        headers = {"X-Forwarded-For": forwarded_for} if forwarded_for else {}
        return request(self.svc.port, "POST", "/api/crash-reports", source=source, headers=headers,
                       body={"level": "error", "message": f"report {n}", "release": "1.0.0", "platform": "web"})

    def test_each_client_address_has_its_own_rate_and_accepted_reports_are_kept(self):
        # Behind the trusted balancer, each forwarded client has its own rate.
        for n in range(3):
            self.assertEqual(self.post("127.0.0.1", "203.0.113.5", n)[0], 202)
        status, headers, body = self.post("127.0.0.1", "203.0.113.5")
        self.assertEqual(status, 429, body)
        self.assertTrue(1 <= int(headers["retry-after"]) <= 60, headers)
        self.assertEqual(self.post("127.0.0.1", "6.6.6.6, 203.0.113.6")[0], 202)

        # Anyone else is counted by its own address, whatever it forwards.
        for n in range(3):
            self.assertEqual(self.post("127.0.0.2", f"198.51.100.{n}", n)[0], 202)
        self.assertEqual(self.post("127.0.0.2", "198.51.100.9")[0], 429)

        # Accepted reports wait in memory; stopping the service writes them.
        self.assertEqual(self.svc.stop(), 0)
        expected = ["report 0", "report 1", "report 2"] * 2 + ["report 0"]
        self.assertEqual(sorted(stored_messages(self.svc.data_dir)), sorted(expected))


if __name__ == "__main__":
    launcher.main()
