#!/usr/bin/env python3
"""Academies and graduations against the real binary: demo data from
seed-demo, joining by code, admission, graduations and paths over HTTP.

Usage: test_academies.py PATH/TO/veltra-service
"""
import http.client
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

BINARY = None
PASSWORD = "academies-demo-pw"


class Service:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="veltra-academies-")
        self.env = dict(os.environ)
        self.env.update({"VELTRA_DATA_DIR": self.dir, "VELTRA_DEMO_PASSWORD": PASSWORD,
                         "VELTRA_LISTEN": "127.0.0.1:0", "VELTRA_ACCESS_LOG": "false"})
        for command in ("migrate", "seed-demo", "seed-demo"):  # seeding twice must be harmless
            done = subprocess.run([BINARY, command], env=self.env, capture_output=True, text=True, timeout=60)
            if done.returncode != 0:
                raise AssertionError(f"{command} failed: {done.stderr}")
        self.log_path = os.path.join(self.dir, "service.log")
        self.log = open(self.log_path, "a")
        self.proc = subprocess.Popen([BINARY, "serve"], env=self.env, stdout=self.log, stderr=self.log)
        deadline = time.time() + 10
        self.port = None
        while time.time() < deadline and self.port is None:
            with open(self.log_path) as f:
                m = re.search(r"serving on 127\.0\.0\.1:(\d+)", f.read())
            if m:
                self.port = int(m.group(1))
            elif self.proc.poll() is not None:
                self.stop()
                raise AssertionError("service exited during start-up")
            else:
                time.sleep(0.02)
        if self.port is None:
            # setUpClass failed, so no tearDownClass will stop it: do not leave it running.
            self.stop()
            raise AssertionError("service did not start")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)

    def call(self, method, path, body=None, token=None, lang="en"):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        headers = {"Content-Type": "application/json"}
        if token:
            headers["Authorization"] = "Bearer " + token
        sep = "&" if "?" in path else "?"
        conn.request(method, f"{path}{sep}lang={lang}", body=json.dumps(body) if body is not None else None,
                     headers=headers)
        res = conn.getresponse()
        raw = res.read()
        conn.close()
        return res.status, (json.loads(raw) if raw else None)

    def sign_in(self, email):
        status, body = self.call("POST", "/api/auth/login", {"login": email, "password": PASSWORD})
        assert status == 200, body
        return body["data"]["access_token"]


class AcademiesOverHttp(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.svc = Service()

    @classmethod
    def tearDownClass(cls):
        cls.svc.stop()

    def me(self, token):
        return self.svc.call("GET", "/api/users/me", token=token)[1]["data"]

    def test_demo_owner_switches_between_two_academies(self):
        owner = self.svc.sign_in("owner@demo.veltra.test")
        status, body = self.svc.call("GET", "/api/academies", token=owner)
        self.assertEqual(status, 200)
        names = {a["name"]: a for a in body["data"]}
        self.assertEqual(set(names), {"Veltra Demo Academy", "Veltra North Academy"})
        roles = {r["academy_id"]: (r["role"], r["status"]) for r in self.me(owner)["user_roles"]}
        self.assertEqual(roles[names["Veltra Demo Academy"]["id"]], ("owner", "validated"))
        self.assertEqual(roles[names["Veltra North Academy"]["id"]], ("student", "validated"))
        # Staff screens in the first academy, not in the second.
        demo, north = names["Veltra Demo Academy"]["id"], names["Veltra North Academy"]["id"]
        status, paths = self.svc.call("GET", f"/api/academies/{demo}/graduation-paths", token=owner)
        self.assertEqual(status, 200)
        self.assertEqual([p["name"] for p in paths["data"]], ["Blue belt promotion", "Purple belt promotion"])
        self.assertEqual(self.svc.call("GET", f"/api/academies/{north}/graduation-paths/1/stats", token=owner)[0], 403)

    def test_signed_in_user_carries_the_same_academy_record_as_the_academy_endpoint(self):
        # The client keeps this academy as the active one and compares it field
        # by field with GET /api/academies/{id}: one record, in every language.
        for lang in ("en", "ja"):
            status, login = self.svc.call("POST", "/api/auth/login",
                                          {"login": "owner@demo.veltra.test", "password": PASSWORD}, lang=lang)
            self.assertEqual(status, 200, login)
            token = login["data"]["access_token"]
            me = self.svc.call("GET", "/api/users/me", token=token, lang=lang)[1]["data"]
            status, academy = self.svc.call("GET", f"/api/academies/{me['academy_id']}", token=token, lang=lang)
            self.assertEqual(status, 200)
            self.assertEqual(academy["data"]["name"], "Veltra Demo Academy")
            self.assertEqual(me["academy"], academy["data"], lang)
            self.assertEqual(login["data"]["user"]["academy"], academy["data"], lang)

    def test_newcomer_joins_is_admitted_and_is_promoted(self):
        newcomer = self.svc.sign_in("newcomer@demo.veltra.test")
        owner = self.svc.sign_in("owner@demo.veltra.test")
        status, body = self.svc.call("POST", "/api/academies/join", {"code": " demo2026 "}, token=newcomer)
        self.assertEqual(status, 201, body)
        academy = body["data"]["academy"]["id"]
        self.assertEqual(body["data"]["user_role"]["status"], "pending_for_approval")
        status, body = self.svc.call("POST", "/api/academies/join", {"code": "DEMO2026"}, token=newcomer)
        self.assertEqual(status, 409)
        status, body = self.svc.call("POST", "/api/academies/join", {"code": "WRONG1"}, token=newcomer, lang="fr")
        self.assertEqual((status, body["message"]), (404, "Code invalide. Vérifiez le code auprès de votre professeur."))

        user_id = self.me(newcomer)["id"]
        # Before admission the newcomer is nobody's student: no paths for him.
        self.assertEqual(self.svc.call("GET", f"/api/academies/{academy}/graduation-paths", token=newcomer)[0], 403)
        status, body = self.svc.call("PUT", f"/api/academies/{academy}/users/{user_id}/validate", token=owner)
        self.assertEqual((status, body["data"]["status"]), (200, "validated"))
        self.assertEqual(self.me(newcomer)["user_roles"][0]["status"], "validated")

        paths = self.svc.call("GET", f"/api/academies/{academy}/graduation-paths", token=owner)[1]["data"]
        blue = next(p for p in paths if p["name"] == "Blue belt promotion")
        status, students = self.svc.call("GET", f"/api/academies/{academy}/graduation-paths/{blue['id']}/students",
                                         token=owner)
        self.assertIn(user_id, [s["userId"] for s in students["data"]])

        # The owner records a blue belt: the newcomer leaves the blue path and wears blue.
        status, sports = self.svc.call("GET", "/api/sports", token=owner)
        jjb = next(s for s in sports["data"] if s["slug"] == "jjb")
        status, grad = self.svc.call("POST", f"/api/users/{user_id}/graduations/jjb",
                                     {"sportId": jjb["id"], "beltColor": "Blue", "dateAwarded": "2026-01-10",
                                      "awardedBy": "Olivia Owner"}, token=owner)
        self.assertEqual(status, 201, grad)
        status, history = self.svc.call("GET", f"/api/users/{user_id}/graduations/jjb", token=newcomer)
        self.assertEqual([g["beltColor"] for g in history["data"]], ["Blue"])
        self.assertEqual(self.me(newcomer)["beltColor"], "Blue")
        status, students = self.svc.call("GET", f"/api/academies/{academy}/graduation-paths/{blue['id']}/students",
                                         token=owner)
        self.assertNotIn(user_id, [s["userId"] for s in students["data"]])

        # A path with a validation error answers 422 with the field, in the asked language.
        status, body = self.svc.call("POST", f"/api/academies/{academy}/graduation-paths",
                                     {"sportId": jjb["id"], "name": "", "criteria": []}, token=owner)
        self.assertEqual(status, 422)
        self.assertEqual(set(body["errors"]), {"gradeId", "name", "criteria"})

    def test_grade_names_follow_the_language_parameter(self):
        token = self.svc.sign_in("student1@demo.veltra.test")
        for lang, expected in (("de", "Blau"), ("nl", "Blauw"), ("it", "Blu"), ("es", "Azul")):
            status, grades = self.svc.call("GET", "/api/sports/jjb/grades", token=token, lang=lang)
            self.assertEqual(status, 200)
            self.assertEqual(next(g["name"] for g in grades["data"] if g["code"] == "Blue"), expected, lang)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
