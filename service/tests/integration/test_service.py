#!/usr/bin/env python3
"""Integration suite: starts the real veltra-service binary on a free loopback
port with a temporary data directory and speaks HTTP to it.

Usage: test_service.py PATH/TO/veltra-service
"""
import base64
import hashlib
import hmac
import http.client
import re
import shutil
import signal
import socket
import struct
import sys
import threading
import time
import unittest

import launcher
from launcher import DEMO_PASSWORD, OWNER

ALLOWED_ORIGIN = "http://localhost:5173"
# Settings every service of this suite runs with.
SUITE_SETTINGS = {"shutdown_grace": 5}


class Service(launcher.Service):
    """The launcher's service with this suite's settings and sign-in helpers."""

    def __init__(self, data_dir=None, settings=None, log_name="service.log"):
        super().__init__(data_dir, dict(SUITE_SETTINGS, **(settings or {})), log_name)

    def call(self, method, path, body=None, headers=None, raw=None, lang=None):
        return self.request(method, path, body=body, headers=headers, raw=raw, lang=lang)

    def login(self, email=OWNER, password=DEMO_PASSWORD, lang=None):
        return self.call("POST", "/api/auth/login", {"login": email, "password": password}, lang=lang)

    def sign_in(self, email=OWNER):
        status, headers, body = self.login(email)
        assert status == 200, (status, body)
        return body["data"]


def totp(secret_b32, offset_steps=0, at=None):
    key = base64.b32decode(secret_b32 + "=" * (-len(secret_b32) % 8))
    counter = int((at or time.time()) // 30) + offset_steps
    digest = hmac.new(key, struct.pack(">Q", counter), hashlib.sha1).digest()
    o = digest[-1] & 15
    return "%06d" % ((struct.unpack(">I", digest[o:o + 4])[0] & 0x7FFFFFFF) % 1000000)


def bearer(token):
    return {"Authorization": "Bearer " + token}


class ServiceTest(launcher.ServiceTestCase):
    """Each test gets its own service over a fresh copy of the seeded template."""
    service_class = Service


class SignInTest(ServiceTest):
    def test_sign_in_refresh_and_sign_out(self):
        data = self.svc.sign_in()
        self.assertRegex(data["expires_at"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        status, _, me = self.svc.call("GET", "/api/users/me", headers=bearer(data["access_token"]))
        self.assertEqual(status, 200)
        self.assertEqual(me["data"]["email"], OWNER)
        self.assertEqual(me["data"]["academy"]["name"], "Veltra Demo Academy")
        self.assertEqual(me["data"]["user_roles"][0]["role"], "owner")

        status, headers, fresh = self.svc.call("POST", "/api/auth/refresh", {}, headers=bearer(data["refresh_token"]))
        self.assertEqual(status, 200)
        for field in ("access_token", "refresh_token", "expires_at"):
            self.assertIn(field, fresh)  # at the top level
        self.assertIn("HttpOnly", headers["set-cookie"])

        # Browser style: no bearer, the cookie carries the refresh token, and
        # the answer leaves it out of the body.
        cookie = headers["set-cookie"].split(";")[0]
        status, headers, again = self.svc.call("POST", "/api/auth/refresh", {}, headers={"Cookie": cookie})
        self.assertEqual(status, 200)
        self.assertNotIn("refresh_token", again)
        next_cookie = headers["set-cookie"].split(";")[0]

        status, _, _ = self.svc.call("POST", "/api/auth/logout", headers=bearer(again["access_token"]))
        self.assertEqual(status, 200)
        self.assertEqual(self.svc.call("GET", "/api/users/me", headers=bearer(again["access_token"]))[0], 401)
        self.assertEqual(self.svc.call("POST", "/api/auth/refresh", {}, headers={"Cookie": next_cookie})[0], 401)

    def test_wrong_password_and_lock_with_minutes(self):
        status, _, body = self.svc.login(password="wrong", lang="en")
        self.assertEqual(status, 401)
        self.assertEqual(body["message"], "Incorrect email or password.")
        status, _, body = self.svc.login(password="wrong")
        self.assertEqual(body["message"], "Email ou mot de passe incorrect.")  # French by default
        for _ in range(2):
            self.assertEqual(self.svc.login(password="wrong")[0], 401)
        status, _, body = self.svc.login(password="wrong", lang="en")
        self.assertEqual(status, 429)
        self.assertRegex(body["message"], r"\b15m\b")
        status, _, body = self.svc.login(lang="en")  # right password, still locked
        self.assertEqual(status, 429)
        self.assertRegex(body["message"], r"\d+(m|h)\b")

    def test_reused_refresh_token_ends_the_sign_in(self):
        data = self.svc.sign_in()
        status, _, rotated = self.svc.call("POST", "/api/auth/refresh", {}, headers=bearer(data["refresh_token"]))
        self.assertEqual(status, 200)
        # A retry while the successor is unused gets that same successor ...
        status, _, retried = self.svc.call("POST", "/api/auth/refresh", {}, headers=bearer(data["refresh_token"]))
        self.assertEqual(status, 200)
        self.assertEqual(retried["refresh_token"], rotated["refresh_token"])
        status, _, rotated = self.svc.call("POST", "/api/auth/refresh", {}, headers=bearer(rotated["refresh_token"]))
        self.assertEqual(status, 200)
        # ... once it is used, the old token again is someone else's copy.
        self.assertEqual(self.svc.call("POST", "/api/auth/refresh", {}, headers=bearer(data["refresh_token"]))[0], 401)
        self.assertEqual(self.svc.call("POST", "/api/auth/refresh", {}, headers=bearer(rotated["refresh_token"]))[0], 401)
        self.assertEqual(self.svc.call("GET", "/api/users/me", headers=bearer(rotated["access_token"]))[0], 401)

    def test_second_factor_wrong_and_reused_codes(self):
        access = self.svc.sign_in()["access_token"]
        status, _, setup = self.svc.call("POST", "/api/auth/mfa/setup", headers=bearer(access))
        self.assertEqual(status, 200)
        secret = setup["data"]["secret"]
        self.assertTrue(setup["data"]["qr_code_url"].startswith("otpauth://totp/"))
        self.assertIn("secret=" + secret, setup["data"]["qr_code_url"])
        backups = setup["data"]["backup_codes"]
        self.assertTrue(all(re.fullmatch(r"\d{8}", c) for c in backups))
        status, _, _ = self.svc.call("POST", "/api/auth/mfa/verify-setup", {"code": totp(secret)}, headers=bearer(access))
        self.assertEqual(status, 200)
        status, _, st = self.svc.call("GET", "/api/auth/mfa/status", headers=bearer(access))
        self.assertTrue(st["data"]["mfa_enabled"])

        def challenge():
            status, _, body = self.svc.login()
            self.assertEqual(status, 200)
            self.assertTrue(body["data"]["mfa_required"])
            return body["data"]["challenge_token"]

        def verify(token, code):
            return self.svc.call("POST", "/api/auth/login/verify-mfa", {"challenge_token": token, "mfa_code": code})

        valid_now = {totp(secret, d) for d in (-1, 0, 1)}
        wrong = next(c for c in ("123456", "654321", "111111", "222222") if c not in valid_now)
        token = challenge()
        self.assertEqual(verify(token, wrong)[0], 401)
        # verify-setup spent the current step; the next one is within the allowed drift.
        code = totp(secret, 1)
        status, _, signed = verify(token, code)
        self.assertEqual(status, 200, signed)
        self.assertIn("access_token", signed["data"])
        self.assertEqual(verify(token, code)[0], 401)          # challenge spent
        self.assertEqual(verify(challenge(), code)[0], 401)    # code spent
        self.assertEqual(verify(challenge(), backups[0])[0], 200)
        self.assertEqual(verify(challenge(), backups[0])[0], 401)
        self.assertEqual(verify(challenge(), "12345")[0], 422)

    def test_logs_hold_no_secrets(self):
        data = self.svc.sign_in()
        self.svc.login(password="a-wrong-password")
        self.svc.call("POST", "/api/auth/refresh", {}, headers=bearer(data["refresh_token"]))
        status, _, setup = self.svc.call("POST", "/api/auth/mfa/setup", headers=bearer(data["access_token"]))
        logs = self.svc.logs()
        self.assertIn("POST /api/auth/login 200", logs)
        for secret in [DEMO_PASSWORD, "a-wrong-password", data["access_token"], data["refresh_token"],
                       setup["data"]["secret"]] + setup["data"]["backup_codes"]:
            self.assertNotIn(secret, logs)


class BadInputTest(ServiceTest):
    settings = {"max_body_bytes": 4096}

    def test_refusals_are_json_with_their_status(self):
        cases = [
            ("POST", "/api/auth/login", b'{"login": "x", ', 400),
            ("POST", "/api/auth/login", b'[1, 2]', 400),
            ("POST", "/api/auth/login", b'{"login": 5, "password": true}', 422),
            ("GET", "/api/no/such/route", None, 404),
            ("DELETE", "/api/users/me", None, 405),
            ("GET", "/api/users/me", None, 401),
            ("GET", "/not-api", None, 404),
        ]
        for method, path, raw, expected in cases:
            with self.subTest(method=method, path=path):
                status, headers, body = self.svc.call(method, path, raw=raw, lang="en")
                self.assertEqual(status, expected)
                self.assertTrue(headers["content-type"].startswith("application/json"))
                self.assertIsInstance(body["message"], str)
                self.assertTrue(body["message"])
        status, _, body = self.svc.call("POST", "/api/auth/login", raw=b'{"login": 5}', lang="en")
        self.assertEqual(set(body["errors"]), {"login", "password"})

    def test_oversized_body_is_413_and_service_keeps_serving(self):
        status, _, body = self.svc.call("POST", "/api/auth/login", raw=b'{"login":"' + b"a" * 3_000_000 + b'"}')
        self.assertEqual(status, 413)
        self.assertIn("message", body)
        self.assertEqual(self.svc.call("GET", "/api/config")[0], 200)

    def test_cors_preflight_from_allowed_and_foreign_origins(self):
        pre = {"Origin": ALLOWED_ORIGIN, "Access-Control-Request-Method": "POST",
               "Access-Control-Request-Headers": "authorization, content-type"}
        status, headers, _ = self.svc.call("OPTIONS", "/api/auth/login", headers=pre)
        self.assertIn(status, (200, 204))
        self.assertEqual(headers["access-control-allow-origin"], ALLOWED_ORIGIN)
        self.assertEqual(headers["access-control-allow-credentials"], "true")
        self.assertIn("POST", headers["access-control-allow-methods"])
        self.assertIn("authorization", headers["access-control-allow-headers"].lower())

        status, headers, _ = self.svc.call("OPTIONS", "/api/auth/login", headers=dict(pre, Origin="https://evil.example"))
        self.assertFalse(any(k.startswith("access-control-") for k in headers))

        _, headers, _ = self.svc.call("GET", "/api/config", headers={"Origin": "veltra://localhost"})
        self.assertEqual(headers["access-control-allow-origin"], "veltra://localhost")
        _, headers, _ = self.svc.call("GET", "/api/config", headers={"Origin": "https://evil.example"})
        self.assertNotIn("access-control-allow-origin", headers)

    def test_config_is_open(self):
        status, _, body = self.svc.call("GET", "/api/config")
        self.assertEqual(status, 200)
        self.assertEqual(set(body["data"]), {"maintenance", "maintenanceMessage", "androidAppLastVersion",
                                             "androidAppLastMandatoryVersion", "mapsSearchUrl"})


class CorsSettingTest(ServiceTest):
    settings = {"cors_origins": "https://app.example"}

    def test_setting_replaces_the_default_list(self):
        _, headers, _ = self.svc.call("GET", "/api/config", headers={"Origin": "https://app.example"})
        self.assertEqual(headers["access-control-allow-origin"], "https://app.example")
        _, headers, _ = self.svc.call("GET", "/api/config", headers={"Origin": ALLOWED_ORIGIN})
        self.assertNotIn("access-control-allow-origin", headers)


class SignInAddressLimitTest(ServiceTest):
    settings = {"login_address_max_attempts": 3}

    def test_attempts_from_one_address_are_limited(self):
        # A forwarded address from a peer that is no trusted proxy changes nothing.
        spoofed = [{"X-Forwarded-For": "198.51.100.%d" % i} for i in range(4)]
        statuses = [self.svc.call("POST", "/api/auth/login", {"login": OWNER, "password": "wrong"}, headers=h)[0]
                    for h in spoofed[:3]]
        self.assertEqual(statuses, [401, 401, 401])
        status, headers, body = self.svc.call("POST", "/api/auth/login", {"login": OWNER, "password": DEMO_PASSWORD},
                                              headers=spoofed[3], lang="en")
        self.assertEqual(status, 429, body)
        self.assertIn("this address", body["message"])
        self.assertGreater(int(headers["retry-after"]), 0)
        self.assertEqual(self.svc.call("GET", "/api/config")[0], 200)


class SignInFloodTest(ServiceTest):
    # One hash thread and no queue: a second sign-in at once finds the pool full.
    settings = {"hash_threads": 1, "hash_queue": 0, "login_max_attempts": 1000,
                "login_address_max_attempts": 1000000}

    def test_a_full_hash_pool_answers_503_and_other_requests_still_answer(self):
        refused, others = [], []
        for _ in range(5):  # bursts until one overlaps, which the first nearly always does
            results = []
            threads = [threading.Thread(target=lambda: results.append(self.svc.login()[:2])) for _ in range(12)]
            for t in threads:
                t.start()
            others.append(self.svc.call("GET", "/api/config")[0])
            for t in threads:
                t.join()
            self.assertTrue(all(status in (200, 503) for status, _ in results), [s for s, _ in results])
            refused = [headers for status, headers in results if status == 503]
            if refused:
                break
        self.assertTrue(refused, "no sign-in found the pool full")
        self.assertTrue(all(h.get("retry-after") == "1" for h in refused))
        self.assertEqual(set(others), {200})


class ShortLivedTokenTest(ServiceTest):
    # Expiry is counted in whole seconds, so a TTL of 3 lasts between 2 and 3 s.
    settings = {"access_token_ttl": 3, "request_timeout": 1}

    def test_expired_access_token_is_401_and_refresh_recovers(self):
        data = self.svc.sign_in()
        self.assertEqual(self.svc.call("GET", "/api/users/me", headers=bearer(data["access_token"]))[0], 200)
        time.sleep(3.5)
        self.assertEqual(self.svc.call("GET", "/api/users/me", headers=bearer(data["access_token"]))[0], 401)
        status, _, fresh = self.svc.call("POST", "/api/auth/refresh", {}, headers=bearer(data["refresh_token"]))
        self.assertEqual(status, 200)
        self.assertEqual(self.svc.call("GET", "/api/users/me", headers=bearer(fresh["access_token"]))[0], 200)

    def test_slow_and_idle_connections_time_out(self):
        slow = socket.create_connection(("127.0.0.1", self.svc.port))
        slow.sendall(b"GET /api/config HTTP/1.1\r\nHost: x\r\n")  # never finishes its headers
        idle = socket.create_connection(("127.0.0.1", self.svc.port))
        for s in (slow, idle):
            s.settimeout(5)
        started = time.time()
        self.assertEqual(slow.recv(100), b"")
        self.assertEqual(idle.recv(100), b"")
        self.assertLess(time.time() - started, 4)
        slow.close()
        idle.close()


class LifecycleTest(unittest.TestCase):
    def setUp(self):
        self.dir = launcher.fresh_data_dir()
        self.addCleanup(shutil.rmtree, self.dir, True)

    # Bursts and loops of sign-ins to one account from one address: the hash
    # pool admits the whole burst, and the limits on attempts in flight per
    # account and per address are lifted.
    settings = {"workers": 20, "login_max_attempts": 1000, "login_address_max_attempts": 1000000}

    def started(self, log_name="service.log"):
        svc = Service(self.dir, settings=self.settings, log_name=log_name).start()
        self.addCleanup(svc.close)
        return svc

    def test_kill_9_keeps_every_acknowledged_write(self):
        svc = self.started()
        acknowledged = []
        lock = threading.Lock()
        stop = threading.Event()
        emails = [OWNER, "professor@demo.veltra.test", "student1@demo.veltra.test", "student2@demo.veltra.test"]

        def writer(email):
            while not stop.is_set():
                try:
                    status, _, body = svc.login(email)
                except (OSError, http.client.HTTPException, ValueError):
                    return  # the process is gone mid-answer: not acknowledged
                if status == 200:
                    with lock:
                        acknowledged.append(body["data"]["access_token"])

        threads = [threading.Thread(target=writer, args=(e,)) for e in emails]
        for t in threads:
            t.start()
        deadline = time.time() + 30
        while time.time() < deadline:
            with lock:
                if len(acknowledged) >= 40:
                    break
            time.sleep(0.05)
        svc.kill()  # while writes are in flight
        stop.set()
        for t in threads:
            t.join()
        self.assertGreater(len(acknowledged), 5)
        print(f"\n    {len(acknowledged)} sign-ins acknowledged before kill -9", file=sys.stderr)

        svc2 = self.started("service2.log")  # over the same data directory
        missing = [t for t in acknowledged if svc2.call("GET", "/api/users/me", headers=bearer(t))[0] != 200]
        self.assertEqual(missing, [], f"{len(missing)} of {len(acknowledged)} acknowledged sign-ins lost")

    def test_sigterm_finishes_requests_in_flight_and_exits(self):
        svc = self.started()
        results = []  # (status or error name, time finished)
        first_done = threading.Event()

        def one_login():
            try:
                outcome = svc.login()[0]
            except (OSError, http.client.HTTPException) as e:
                outcome = type(e).__name__
            results.append((outcome, time.monotonic()))
            first_done.set()

        # Password hashing makes each sign-in slow; a burst keeps several
        # being handled when the signal arrives.
        threads = [threading.Thread(target=one_login) for _ in range(16)]
        for t in threads:
            t.start()
        self.assertTrue(first_done.wait(30))
        signalled = time.monotonic()
        svc.send_signal(signal.SIGTERM)
        for t in threads:
            t.join()
        code = svc.wait(timeout=15)
        self.assertEqual(code, 0)
        # Nothing is cut short: each request got its whole answer or was never taken up.
        for outcome, _ in results:
            self.assertIn(outcome, (200, "ConnectionRefusedError", "RemoteDisconnected", "ConnectionResetError"))
        self.assertTrue(any(o == 200 and t > signalled for o, t in results),
                        "no request in flight was finished after SIGTERM")
        self.assertIn("stopped", svc.logs())

if __name__ == "__main__":
    launcher.main()
