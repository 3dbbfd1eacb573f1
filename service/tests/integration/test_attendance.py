#!/usr/bin/env python3
"""Check-in against the real binary: a class taking place now, its code,
students checking in over HTTP while staff follow the count on the WebSocket
(the access token offered as the sub-protocol "Bearer-<token>"), and no
acknowledged check-in lost to kill -9.

Usage: test_attendance.py PATH/TO/veltra-service
"""
import base64
import datetime
import json
import os
import socket
import struct
import threading
import time
import unittest

import launcher

PASSWORD = launcher.DEMO_PASSWORD
STUDENTS = ["student1@demo.veltra.test", "student2@demo.veltra.test", "student3@demo.veltra.test"]


class Service(launcher.Service):
    def call(self, method, path, body=None, token=None, lang="en"):
        headers = {"Authorization": "Bearer " + token} if token else {}
        status, _, parsed = self.request(method, path, body=body, headers=headers, lang=lang, timeout=10)
        return status, parsed

    def sign_in(self, email):
        status, body = self.call("POST", "/api/auth/login", {"login": email, "password": PASSWORD})
        assert status == 200, body
        return body["data"]["access_token"]


class Socket:
    """The smallest WebSocket client the test needs: the handshake, then text frames from the server."""

    def __init__(self, port, path, protocol=None):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)
        key = base64.b64encode(os.urandom(16)).decode()
        head = (f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n")
        if protocol:
            head += f"Sec-WebSocket-Protocol: {protocol}\r\n"
        self.sock.sendall((head + "\r\n").encode())
        self.buffer = b""
        while b"\r\n\r\n" not in self.buffer:
            chunk = self.sock.recv(4096)
            if not chunk:
                break
            self.buffer += chunk
        head, _, self.buffer = self.buffer.partition(b"\r\n\r\n")
        lines = head.decode().split("\r\n")
        self.status = int(lines[0].split()[1])
        self.headers = {k.strip().lower(): v.strip() for k, _, v in (line.partition(":") for line in lines[1:])}

    def _read(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ConnectionError("closed")
            self.buffer += chunk
        out, self.buffer = self.buffer[:n], self.buffer[n:]
        return out

    def message(self):
        """The next text message, parsed."""
        while True:
            b0, b1 = self._read(2)
            length = b1 & 0x7F
            if length == 126:
                length = struct.unpack(">H", self._read(2))[0]
            elif length == 127:
                length = struct.unpack(">Q", self._read(8))[0]
            payload = self._read(length)
            if b0 & 0x0F == 0x1:
                return json.loads(payload)
            if b0 & 0x0F == 0x8:
                raise ConnectionError("closed by the service")

    def close(self):
        self.sock.close()


def iso(moment):
    return moment.strftime("%Y-%m-%dT%H:%M:%S.000Z")


def class_now(test, svc):
    """A class of the demo academy that started ten minutes ago, with the demo students booked."""
    owner = svc.sign_in(launcher.OWNER)
    academies = {a["name"]: a["id"] for a in svc.call("GET", "/api/academies", token=owner)[1]["data"]}
    academy = academies["Veltra Demo Academy"]
    start = datetime.datetime.now(datetime.timezone.utc).replace(second=0, microsecond=0) - datetime.timedelta(minutes=10)
    status, rule = svc.call("POST", f"/api/academies/{academy}/recurrence-rules",
                            {"title": "Check-in drill", "frequency": "daily", "interval": 1, "count": 1,
                             "start_date": iso(start), "duration_min": 60}, token=owner)
    test.assertEqual(status, 201, rule)
    status, made = svc.call("PUT", f"/api/academies/{academy}/recurrence-rules/{rule['data']['id']}/classes",
                            {"class_date": iso(start)}, token=owner)
    test.assertIn(status, (200, 201), made)
    class_id = made["data"]["id"]
    students = [svc.sign_in(email) for email in STUDENTS]
    for token in students:
        status, body = svc.call("POST", f"/api/classes/{class_id}/join", token=token)
        test.assertIn(status, (200, 201), body)
    return owner, class_id, students


class CheckInOverHttp(launcher.ServiceTestCase):
    service_class = Service

    def test_staff_follow_the_count_live_while_students_check_in(self):
        owner, class_id, students = class_now(self, self.svc)
        ws_path = f"/api/classes/{class_id}/attendance/ws"
        refused = Socket(self.svc.port, ws_path)
        self.assertEqual(refused.status, 401)
        refused.close()
        refused = Socket(self.svc.port, ws_path, "Bearer-" + students[0])
        self.assertEqual(refused.status, 403)
        refused.close()

        status, token = self.svc.call("POST", f"/api/classes/{class_id}/attendance/qr-token",
                                      {"expires_in_minutes": 10}, token=owner)
        self.assertEqual(status, 201, token)
        code = token["data"]["token"]
        viewer = Socket(self.svc.port, ws_path, "Bearer-" + owner)
        self.addCleanup(viewer.close)
        self.assertEqual(viewer.status, 101)
        self.assertEqual(viewer.headers.get("sec-websocket-protocol"), "Bearer-" + owner)
        first = viewer.message()
        self.assertEqual((first["event"], first["data"]["usageCount"]), ("qr_scan_count_updated", 0))

        for i, student in enumerate(students, start=1):
            status, body = self.svc.call("POST", "/api/classes/attendance/validate", {"token": code}, token=student)
            self.assertEqual(status, 200, body)
            heard = viewer.message()
            self.assertEqual(heard["data"]["usageCount"], i)
            self.assertEqual(heard["data"]["tokenId"], token["data"]["token_id"])
            self.assertRegex(heard["data"]["lastScanAt"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$")
        status, again = self.svc.call("POST", "/api/classes/attendance/validate", {"token": code}, token=students[0])
        self.assertEqual((status, again["code"]), (409, "already_validated"))
        self.assertNotIn(code, self.svc.logs(), "a code reached the log")


class CheckInSurvivesKill(unittest.TestCase):
    def test_kill_9_keeps_every_acknowledged_check_in(self):
        data_dir = launcher.fresh_data_dir()
        self.addCleanup(launcher.forget_data_dir, data_dir)
        svc = Service(data_dir).start()
        self.addCleanup(svc.close)
        owner, class_id, students = class_now(self, svc)
        student_ids = {t: svc.call("GET", "/api/users/me", token=t)[1]["data"]["id"] for t in students}
        status, token = svc.call("POST", f"/api/classes/{class_id}/attendance/qr-token", {}, token=owner)
        self.assertEqual(status, 201, token)
        code = token["data"]["token"]

        acknowledged = []
        lock = threading.Lock()

        def check_in(student):
            try:
                status, _ = svc.call("POST", "/api/classes/attendance/validate", {"token": code}, token=student)
            except (OSError, ValueError):
                return  # the process went away mid-answer: not acknowledged
            if status == 200:
                with lock:
                    acknowledged.append(student)

        threads = [threading.Thread(target=check_in, args=(s,)) for s in students]
        for t in threads:
            t.start()
        deadline = time.time() + 10
        while time.time() < deadline and not acknowledged:
            time.sleep(0.005)
        svc.kill()  # the other check-ins may be in flight
        for t in threads:
            t.join()
        self.assertGreater(len(acknowledged), 0)

        again = Service(data_dir, log_name="service2.log").start()
        self.addCleanup(again.close)
        owner = again.sign_in(launcher.OWNER)
        status, records = again.call("GET", f"/api/classes/{class_id}/attendance", token=owner)
        self.assertEqual(status, 200, records)
        attended = {r["student"]["id"] for r in records["data"] if r["status"] == "attended"}
        status, state = again.call("GET", f"/api/classes/{class_id}/attendance/qr-token", token=owner)
        self.assertEqual(status, 200, state)
        count = state["data"]["token"]["usage_count"]
        # Each acknowledged check-in is there, and the count matches the rows.
        self.assertLessEqual({student_ids[t] for t in acknowledged}, attended)
        self.assertEqual(count, len(attended))

if __name__ == "__main__":
    launcher.main()
