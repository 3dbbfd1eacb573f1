#!/usr/bin/env python3
"""Academies and graduations against the real binary: demo data from
seed-demo, joining by code, admission, graduations and paths over HTTP.

Usage: test_academies.py PATH/TO/veltra-service
"""
import launcher

PASSWORD = launcher.DEMO_PASSWORD


class Service(launcher.Service):
    """A copy of the seeded template, seeded once more (seeding twice must be harmless)."""

    def __init__(self, settings=None):
        super().__init__(settings=dict({"access_log": "false"}, **(settings or {})))

    def start(self):
        try:
            launcher.run_command(self.data_dir, "seed-demo", self.settings)
        except BaseException:
            self.close()
            raise
        return super().start()

    def call(self, method, path, body=None, token=None, lang="en"):
        headers = {"Authorization": "Bearer " + token} if token else {}
        status, _, parsed = self.request(method, path, body=body, headers=headers, lang=lang, timeout=10)
        return status, parsed

    def sign_in(self, email):
        status, body = self.call("POST", "/api/auth/login", {"login": email, "password": PASSWORD})
        assert status == 200, body
        return body["data"]["access_token"]


class AcademiesOverHttp(launcher.ServiceTestCase):
    service_class = Service
    service_per_class = True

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
    launcher.main()
