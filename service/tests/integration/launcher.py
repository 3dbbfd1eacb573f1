#!/usr/bin/env python3
"""Starts the real veltra-service for the integration suites.

One module for every suite: it finds the binary, keeps one template data
directory (migrated and seeded once per run) and copies it for each service a
test starts, starts `veltra-service serve` on a loopback port the system picks,
waits until it accepts connections, stops it (SIGTERM, then SIGKILL if it does
not stop in time), always removes what it made, and keeps the service's log
so that a failing test shows it.

A suite is run as `test_x.py PATH/TO/veltra-service` and ends with
`launcher.main()`. ctest builds the template once before the suites with
`launcher.py make-template BINARY DIR` and names it in VELTRA_TEST_TEMPLATE;
without it (a suite run by hand) each process makes its own template once.

With VELTRA_TEST_ENGINE=postgresql the service runs on PostgreSQL, on the
server VELTRA_TEST_DATABASE_URL names (scripts/test starts one): the template
also holds a database, migrated and seeded once, and each data directory the
launcher makes gets its own copy of it (CREATE DATABASE … TEMPLATE, through
psql), dropped when the service is closed or, at the latest, when the process
ends. Without a server such a run skips, saying so.
"""
import atexit
import hashlib
import http.client
import itertools
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

# The password seed-demo gives every demo account of the template.
DEMO_PASSWORD = "integration-demo-pw"
OWNER = "owner@demo.veltra.test"

# The file beside the template's data that says which binary made it.
STAMP = "template-stamp.json"
START_TIMEOUT = 15
STOP_TIMEOUT = 10
LOG_TAIL = 6000

# Several instances share PostgreSQL, so the service requires the key there.
TEST_SECRET_KEY = "5be0c1d2e3f405162738495a6b7c8d9eafb0c1d2e3f405162738495a6b7c8d9e"
SKIP_MESSAGE = ("PostgreSQL tests skipped: VELTRA_TEST_ENGINE=postgresql but VELTRA_TEST_DATABASE_URL "
                "names no server (make test starts one with scripts/pg-sandbox)")

_binary = None
_private_template = None
# The database of each data directory this process made, on PostgreSQL.
_databases = {}
_names = itertools.count(1)


def on_postgres():
    """Whether this run's services use PostgreSQL (VELTRA_TEST_ENGINE=postgresql)."""
    return os.environ.get("VELTRA_TEST_ENGINE") == "postgresql"


def server_url():
    """The PostgreSQL server of the run, "" when none is named."""
    return os.environ.get("VELTRA_TEST_DATABASE_URL", "")


def database_url(name):
    """The server's URL with its database replaced by `name`."""
    parts = urllib.parse.urlsplit(server_url())
    return urllib.parse.urlunsplit(parts._replace(path="/" + name))


def psql(sql):
    """Runs one statement on the server's maintenance database (names made here, never outside text)."""
    done = subprocess.run(["psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", server_url(), "-c", sql],
                          capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError(f"psql failed ({done.returncode}) on {sql!r}:\n{done.stderr}")


def new_database_name(kind="it"):
    return f"veltra_{kind}{os.getpid()}_{next(_names)}"


def create_database(name, template=None):
    psql(f"CREATE DATABASE {name}" + (f" TEMPLATE {template}" if template else ""))


def drop_database(name):
    psql(f"DROP DATABASE IF EXISTS {name} WITH (FORCE)")


def _drop_quietly(name):
    try:
        drop_database(name)
    except Exception as error:  # at exit, or after another failure: say so and go on
        print(f"launcher: could not drop test database {name}: {error}", file=sys.stderr)


def database_of(data_dir):
    """The PostgreSQL database this process made for `data_dir`, or None."""
    return _databases.get(os.path.abspath(data_dir))


def forget_data_dir(data_dir):
    """Drops the database of a data directory (if any) and removes the directory."""
    name = _databases.pop(os.path.abspath(data_dir), None)
    if name:
        _drop_quietly(name)
    shutil.rmtree(data_dir, ignore_errors=True)


@atexit.register
def _drop_leftover_databases():
    while _databases:
        _drop_quietly(_databases.popitem()[1])


def binary():
    """The service binary: the suite's first argument, or VELTRA_SERVICE_BINARY."""
    global _binary
    if _binary is None:
        path = os.environ.get("VELTRA_SERVICE_BINARY")
        if not path:
            raise RuntimeError("no service binary: pass it as the suite's first argument")
        _binary = os.path.abspath(path)
    if not os.access(_binary, os.X_OK):
        raise RuntimeError(f"{_binary} is not an executable service binary")
    return _binary


def set_binary(path):
    global _binary
    _binary = os.path.abspath(path)


DEV_CORS_ORIGINS = ("veltra://localhost,http://localhost:5173,http://127.0.0.1:5173,http://localhost:4173,"
                    "http://127.0.0.1:4173")


def service_env(data_dir, settings=None):
    """The environment of a service command: settings by name, as VELTRA_<NAME>."""
    env = dict(os.environ)
    env.pop("VELTRA_TEST_TEMPLATE", None)
    env.pop("VELTRA_DATABASE_URL", None)
    env.update({
        "VELTRA_DATA_DIR": data_dir,
        "VELTRA_DEMO_PASSWORD": DEMO_PASSWORD,
        "VELTRA_LISTEN": "127.0.0.1:0",
        # The browser development origins, which the service does not allow by default.
        "VELTRA_CORS_ORIGINS": DEV_CORS_ORIGINS,
    })
    database = database_of(data_dir)
    if database:
        env["VELTRA_DATABASE_URL"] = database_url(database)
        env["VELTRA_SECRET_KEY"] = TEST_SECRET_KEY
    for key, value in (settings or {}).items():
        name = key if key.startswith("VELTRA_") else "VELTRA_" + key.upper().replace("-", "_")
        env[name] = str(value).lower() if isinstance(value, bool) else str(value)
    return env


def run_command(data_dir, command, settings=None, timeout=60, args=()):
    """Runs one short command (migrate, seed-demo) over a data directory (and its database)."""
    done = subprocess.run([binary(), command, *args], env=service_env(data_dir, settings), capture_output=True,
                          text=True, timeout=timeout)
    if done.returncode != 0:
        raise AssertionError(f"veltra-service {command} failed ({done.returncode}):\n{done.stderr}{done.stdout}")
    return done


def _stamp_of(path):
    """What makes a template usable: the binary that made it and, on PostgreSQL, the server."""
    st = os.stat(path)
    stamp = {"binary": path, "size": st.st_size, "mtime_ns": st.st_mtime_ns}
    if on_postgres():
        stamp["server"] = hashlib.sha256(server_url().encode()).hexdigest()
    return stamp


def _read_stamp(directory):
    try:
        with open(os.path.join(directory, STAMP)) as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def template_database(directory):
    """The name of the database a template directory records (PostgreSQL), or None."""
    stamp = _read_stamp(directory) or {}
    return stamp.get("database")


def drop_template(directory):
    """Removes a template directory and the database it records."""
    if os.path.isdir(directory):
        name = template_database(directory)
        if name and on_postgres() and server_url():
            _drop_quietly(name)
        shutil.rmtree(directory, ignore_errors=True)


def make_template(directory):
    """Migrates and seeds a new data directory at `directory` (replacing one there)."""
    parent = os.path.dirname(os.path.abspath(directory)) or "."
    os.makedirs(parent, exist_ok=True)
    work = tempfile.mkdtemp(prefix=".template-", dir=parent)
    stamp = _stamp_of(binary())
    database = None
    try:
        args = ()
        if on_postgres():
            database = new_database_name("itt")
            create_database(database)
            args = ("--database", database_url(database))
            stamp["database"] = database
        settings = {"secret_key": TEST_SECRET_KEY} if database else None
        run_command(work, "migrate", settings, args=args)
        run_command(work, "seed-demo", settings, args=args)
        with open(os.path.join(work, STAMP), "w") as f:
            json.dump(stamp, f)
        old = None
        if os.path.exists(directory):
            old = tempfile.mkdtemp(prefix=".old-template-", dir=parent)
            os.rename(directory, os.path.join(old, "t"))
        os.rename(work, directory)
        if old:
            drop_template(os.path.join(old, "t"))
            shutil.rmtree(old, ignore_errors=True)
    except BaseException:
        shutil.rmtree(work, ignore_errors=True)
        if database:
            _drop_quietly(database)
        raise
    return directory


def _template_is_current(directory):
    stamp = _read_stamp(directory)
    if not stamp:
        return False
    stamp.pop("database", None)
    return stamp == _stamp_of(binary())


def template_dir():
    """The run's template: the one ctest made if it belongs to this binary, else one of this process."""
    global _private_template
    shared = os.environ.get("VELTRA_TEST_TEMPLATE")
    if shared and _template_is_current(shared):
        return shared
    if _private_template is None:
        if shared:
            print(f"launcher: {shared} was not made by {binary()}; making a template for this run",
                  file=sys.stderr)
        holder = tempfile.mkdtemp(prefix="veltra-it-template-")
        atexit.register(shutil.rmtree, holder, True)
        _private_template = make_template(os.path.join(holder, "data"))
        atexit.register(drop_template, _private_template)
    return _private_template


def fresh_data_dir(seeded=True, prefix="veltra-it-"):
    """A new temporary data directory: a copy of the template, or empty when not seeded.

    On PostgreSQL it comes with a database of its own (a copy of the template's,
    or an empty one), which service_env names; forget_data_dir drops both.
    """
    source = template_dir() if seeded else None
    directory = tempfile.mkdtemp(prefix=prefix)
    try:
        for name in os.listdir(source) if source else []:
            if name == STAMP:
                continue
            path = os.path.join(source, name)
            if os.path.isdir(path):
                shutil.copytree(path, os.path.join(directory, name))
            else:
                shutil.copy2(path, os.path.join(directory, name))
        if on_postgres():
            database = new_database_name()
            create_database(database, template_database(source) if source else None)
            _databases[os.path.abspath(directory)] = database
    except BaseException:
        forget_data_dir(directory)
        raise
    return directory


class Service:
    """One `veltra-service serve` process over one data directory.

    `data_dir=None` makes a fresh copy of the template that close() removes;
    a given directory is left where it is (a test that restarts a service over
    the same data passes it). The log goes to `log_name` in a folder of its own.
    """

    def __init__(self, data_dir=None, settings=None, log_name="service.log"):
        self.settings = dict(settings or {})
        self.owns_dir = data_dir is None
        self.data_dir = fresh_data_dir() if data_dir is None else data_dir
        self.env = service_env(self.data_dir, self.settings)
        try:
            self.log_dir = tempfile.mkdtemp(prefix="veltra-it-log-")
        except BaseException:
            if self.owns_dir:
                forget_data_dir(self.data_dir)
            raise
        self.log_path = os.path.join(self.log_dir, log_name)
        self.kept_log = ""
        self.proc = None
        self.port = None
        self._log = None

    # -- lifecycle -----------------------------------------------------------

    def start(self):
        """Starts serving and waits until the port accepts connections; cleans up if it cannot."""
        try:
            self._log = open(self.log_path, "a")
            self.proc = subprocess.Popen([binary(), "serve"], env=self.env, stdout=self._log,
                                         stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
            self.port = self._wait_for_port()
            return self
        except BaseException as error:
            log = self.logs()
            self.close()
            if isinstance(error, AssertionError):
                raise AssertionError(f"{error}\n--- service log ---\n{log[-LOG_TAIL:]}") from None
            raise

    def _wait_for_port(self):
        deadline = time.monotonic() + START_TIMEOUT
        port = None
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise AssertionError(f"service exited during start-up with {self.proc.returncode}")
            if port is None:
                m = re.search(r"serving on 127\.0\.0\.1:(\d+)", self.logs())
                port = int(m.group(1)) if m else None
            if port is not None:
                try:
                    socket.create_connection(("127.0.0.1", port), timeout=1).close()
                    return port
                except OSError:
                    pass
            time.sleep(0.02)
        raise AssertionError(f"service did not accept connections within {START_TIMEOUT} s")

    @property
    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def send_signal(self, sig):
        self.proc.send_signal(sig)

    def wait(self, timeout=STOP_TIMEOUT):
        """Waits for the process to end and returns its exit code (keeps the log)."""
        code = self.proc.wait(timeout=timeout)
        self._close_log()
        return code

    def stop(self, sig=signal.SIGTERM, timeout=STOP_TIMEOUT):
        """Ends the process (`sig`, then SIGKILL after `timeout` s); returns its exit code."""
        if self.proc is None:
            return None
        if self.proc.poll() is None:
            self.proc.send_signal(sig)
            try:
                self.proc.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self._close_log()
        return self.proc.returncode

    def kill(self):
        """SIGKILL at once, as a crash would."""
        return self.stop(signal.SIGKILL)

    def close(self):
        """Stops the process if needed and removes everything this service made."""
        try:
            if self.proc is not None:
                self.stop()
        finally:
            self._close_log()
            self.kept_log = self.logs()
            shutil.rmtree(self.log_dir, ignore_errors=True)
            if self.owns_dir:
                forget_data_dir(self.data_dir)

    def _close_log(self):
        if self._log is not None:
            self._log.close()
            self._log = None

    def logs(self):
        """Everything the service has printed so far."""
        try:
            with open(self.log_path, errors="replace") as f:
                return f.read()
        except OSError:
            return self.kept_log

    # -- HTTP ----------------------------------------------------------------

    @property
    def url(self):
        return f"http://127.0.0.1:{self.port}"

    def request(self, method, path, body=None, headers=None, raw=None, lang=None, timeout=15):
        """One request on a new connection: (status, lower-cased headers, parsed JSON or None)."""
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        h = {"Content-Type": "application/json"}
        h.update(headers or {})
        if lang:
            path += ("&" if "?" in path else "?") + "lang=" + lang
        data = raw if raw is not None else (json.dumps(body).encode() if body is not None else None)
        try:
            conn.request(method, path, body=data, headers=h)
            res = conn.getresponse()
            payload = res.read()
        finally:
            conn.close()
        parsed = json.loads(payload) if payload else None
        return res.status, {k.lower(): v for k, v in res.getheaders()}, parsed


def start_service(settings=None, data_dir=None, log_name="service.log"):
    """A started service over a fresh copy of the template (or over `data_dir`)."""
    return Service(data_dir, settings, log_name).start()


class ServiceTestCase(unittest.TestCase):
    """A test case with a service over a fresh copy of the template for each test (`self.svc`).

    Set `settings` on the class for service settings; set `service_per_class
    = True` to share one service among the class's tests (`cls.svc`). When a
    test fails, the end of the service's log is printed after it.
    """

    settings = {}
    service_per_class = False
    service_class = Service

    @classmethod
    def make_service(cls):
        return cls.service_class(settings=cls.settings).start()

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.class_svc = None
        if cls.service_per_class:
            cls.class_svc = cls.make_service()
            cls.svc = cls.class_svc

    @classmethod
    def tearDownClass(cls):
        if cls.class_svc is not None:
            cls.class_svc.close()
        super().tearDownClass()

    def setUp(self):
        super().setUp()
        if not self.service_per_class:
            self.svc = self.make_service()
            self.addCleanup(self.svc.close)

    def run(self, result=None):
        failures_before = _failure_count(result)
        outcome = super().run(result)
        if result is not None and _failure_count(result) > failures_before:
            svc = getattr(self, "svc", None)
            if svc is not None:
                log = svc.logs()
                print(f"\n--- service log of {self.id()} (last {LOG_TAIL} characters) ---\n"
                      f"{log[-LOG_TAIL:]}--- end of service log ---", file=sys.stderr)
        return outcome


def _failure_count(result):
    if result is None:
        return 0
    return len(result.failures) + len(result.errors) + len(getattr(result, "unexpectedSuccesses", []))


def main():
    """Entry point of a suite: `test_x.py PATH/TO/veltra-service [unittest arguments]`."""
    if len(sys.argv) < 2 and not os.environ.get("VELTRA_SERVICE_BINARY"):
        sys.exit(f"usage: {os.path.basename(sys.argv[0])} PATH/TO/veltra-service [unittest arguments]")
    if len(sys.argv) >= 2 and os.path.isfile(sys.argv[1]):
        set_binary(sys.argv.pop(1))
    binary()
    if on_postgres() and not server_url():
        print(SKIP_MESSAGE)
        sys.exit(0)
    unittest.main(module="__main__", verbosity=2)


if __name__ == "__main__":
    if len(sys.argv) in (3, 4) and sys.argv[1] in ("make-template", "drop-template") and on_postgres() \
            and not server_url():
        print(SKIP_MESSAGE)
    elif len(sys.argv) == 4 and sys.argv[1] == "make-template":
        set_binary(sys.argv[2])
        started = time.monotonic()
        make_template(os.path.abspath(sys.argv[3]))
        print(f"template data directory {sys.argv[3]} made in {time.monotonic() - started:.1f} s"
              + (f", database {template_database(sys.argv[3])}" if on_postgres() else ""))
    elif len(sys.argv) == 3 and sys.argv[1] == "drop-template":
        drop_template(os.path.abspath(sys.argv[2]))
    else:
        sys.exit("usage: launcher.py make-template PATH/TO/veltra-service DIRECTORY\n"
                 "       launcher.py drop-template DIRECTORY")
