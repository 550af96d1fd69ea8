"""End-to-end harness: runs the real shell as a user would meet it, in a sealed session.

    with ShellSession() as s:
        main = s.main_window()
        s.key(main.xid, "ctrl+n")
        s.wait_for_windows(2)

A session owns, each in a process group of its own and stopped by group at the end:
  - an X server (Xvfb, on a free display) and a window manager (openbox);
  - a private D-Bus session bus with a notification recorder, and AT-SPI activatable
    on it so that dialogs and page elements can be found and pressed by label;
  - the demo suite server on the suite's port, optionally inside a network namespace
    of the session's own (then sessions can run side by side and cut their network);
  - the shell, with standard error captured line by line.
HOME and the XDG folders are fresh for every session; the system opener of the test
build is a recorder whose calls the session reads back.

Runs under Debian's /usr/bin/python3. Configuration comes from the environment that
CTest sets: QUADRIVIA_SHELL (the binary), QUADRIVIA_SUITE_PORT, QUADRIVIA_SOURCE_DIR.
QUADRIVIA_E2E_KEEP=1 keeps each session's folder for a look after the run;
QUADRIVIA_E2E_NETNS=1 puts every session in a network namespace of its own.
"""

import contextlib
import itertools
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
from dataclasses import dataclass
from pathlib import Path

HERE = Path(__file__).resolve().parent
SUPPORT_DIR = HERE.parent / "support"
sys.path.insert(0, str(SUPPORT_DIR))

import private_bus  # noqa: E402  (lives in tests/support)
from private_bus import start_group, stop_group  # noqa: E402

SOURCE_DIR = Path(os.environ.get("QUADRIVIA_SOURCE_DIR") or HERE.parents[1])
DEMO_SERVER = SOURCE_DIR / "demo" / "server.py"
ATSPI_TOOL = SUPPORT_DIR / "atspi_tool.py"
SYSTEM_PYTHON = "/usr/bin/python3"
A11Y_BUS_SERVICE = Path("/usr/share/dbus-1/services/org.a11y.Bus.service")

PRODUCT_NAME = "Quadrivia Suite"
BUNDLE_IDENTIFIER = "it.quadrivia.suite.guscio"
DEFAULT_PORT = 8765
SCREEN = "1920x1080x24"
FIRST_DISPLAY = 20

REQUIRED_PROGRAMS = ("Xvfb", "openbox", "xdotool", "wmctrl", "xprop", "xwininfo", "xdpyinfo",
                     "dbus-daemon", "dbus-send", "import", "ip", "nsenter")

_netns_numbers = itertools.count(1)


class HarnessError(AssertionError):
    """A session could not do what a test asked; reported as a test failure."""


def wait_until(condition, timeout, message, interval=0.1):
    """condition()'s first truthy value, polled until timeout seconds have passed."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise HarnessError(f"timed out after {timeout:g} s: {message}")
        time.sleep(interval)


def wait_for_value(fetch, accept, timeout, message, interval=0.1):
    """fetch()'s value once accept(value) holds, even when that value is empty."""
    deadline = time.monotonic() + timeout
    while True:
        value = fetch()
        if accept(value):
            return value
        if time.monotonic() >= deadline:
            raise HarnessError(f"timed out after {timeout:g} s: {message}; last: {value!r}")
        time.sleep(interval)


@contextlib.contextmanager
def read_only_mount(folder):
    """An empty read-only file system on folder for the time of the block (needs root).
    Unlike a folder without write permission, it refuses root as well."""
    subprocess.run(["mount", "-t", "tmpfs", "-o", "ro,size=64k,mode=0755", "tmpfs", str(folder)],
                   check=True)
    try:
        yield Path(folder)
    finally:
        # Lazily, so that a program still running below it cannot keep it mounted.
        subprocess.run(["umount", "--lazy", str(folder)], check=False)


def suite_port():
    return int(os.environ.get("QUADRIVIA_SUITE_PORT") or DEFAULT_PORT)


def missing_programs():
    return [name for name in REQUIRED_PROGRAMS if shutil.which(name) is None]


@dataclass(frozen=True)
class Window:
    """A client window as the window manager lists it."""
    xid: int
    pid: int | None
    name: str
    state: tuple
    frame_extents: tuple  # left, right, top, bottom

    @property
    def hex(self):
        return "0x%08x" % self.xid

    @property
    def maximized(self):
        return {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"} <= set(self.state)

    @property
    def minimized(self):
        return "_NET_WM_STATE_HIDDEN" in self.state

    @property
    def fullscreen(self):
        return "_NET_WM_STATE_FULLSCREEN" in self.state


@dataclass(frozen=True)
class Geometry:
    """Frame origin (x, y) and content size, which is what GTK reports for a window."""
    x: int
    y: int
    width: int
    height: int


def _xprop_string(text):
    """Undoes xprop's quoting of a string value."""
    body = text.strip()
    if body.startswith('"') and body.endswith('"'):
        body = body[1:-1]
    raw = body.encode("utf-8", "surrogateescape")
    out = bytearray()
    i = 0
    while i < len(raw):
        if raw[i] == 0x5C and i + 1 < len(raw):  # backslash
            nxt = raw[i + 1:i + 4]
            if re.fullmatch(rb"[0-7]{3}", nxt):
                out.append(int(nxt, 8))
                i += 4
                continue
            out.append({ord("n"): 0x0A, ord("t"): 0x09}.get(raw[i + 1], raw[i + 1]))
            i += 2
            continue
        out.append(raw[i])
        i += 1
    return out.decode("utf-8", "replace")


class _StderrReader:
    """Collects a process's standard error line by line, and copies it to a file."""

    def __init__(self, fd, copy_path):
        self._fd = fd
        self._copy_path = copy_path
        self._cond = threading.Condition()
        self.lines = []
        self.closed = False
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        pending = b""
        with open(self._copy_path, "ab") as copy:
            while True:
                try:
                    chunk = os.read(self._fd, 65536)
                except OSError:
                    chunk = b""
                if not chunk:
                    break
                copy.write(chunk)
                copy.flush()
                pending += chunk
                *complete, pending = pending.split(b"\n")
                if complete:
                    with self._cond:
                        self.lines.extend(l.decode("utf-8", "replace") for l in complete)
                        self._cond.notify_all()
        with self._cond:
            if pending:
                self.lines.append(pending.decode("utf-8", "replace"))
            self.closed = True
            self._cond.notify_all()

    def wait_for(self, pattern, timeout, after):
        regex = re.compile(pattern)
        deadline = time.monotonic() + timeout
        with self._cond:
            index = after
            while True:
                while index < len(self.lines):
                    found = regex.search(self.lines[index])
                    if found:
                        return found
                    index += 1
                remaining = deadline - time.monotonic()
                if remaining <= 0 or self.closed:
                    return None
                self._cond.wait(remaining)

    def finish(self, timeout=5.0):
        self._thread.join(timeout)
        if self._fd is not None:
            fd, self._fd = self._fd, None
            try:
                os.close(fd)
            except OSError:
                pass


class ShellSession:
    """One sealed run of the shell; see the module's documentation.

    A subclass may serve another suite (one that extends demo/server.py) by setting
    server_script; it is started with the port and --verbose.

    tmp: folder for the session's files (HOME, logs); a new one under /tmp when None,
         removed at the end unless QUADRIVIA_E2E_KEEP is set.
    shell: the binary (default: $QUADRIVIA_SHELL). port: the suite's port.
    netns: run the server and the shell in a network namespace of their own, online
         at start (see set_online). Default: off, unless QUADRIVIA_E2E_NETNS=1, which
         lets tests run beside other users of the suite's port on a shared machine.
    server, launch: start the demo server / the shell at once (both can be started
         later with start_server() and start_shell()).
    shell_env: extra environment variables for the shell.
    """

    server_script = None  # default: demo/server.py

    def __init__(self, tmp=None, *, shell=None, port=None, netns=None, server=True,
                 launch=True, shell_env=None):
        if netns is None:
            netns = os.environ.get("QUADRIVIA_E2E_NETNS") == "1"
        if not netns and os.environ.get("QUADRIVIA_E2E_REQUIRE_NETNS"):
            raise HarnessError("this test runs in parallel with others: its sessions need netns=True")
        self._own_tmp = tmp is None
        self.root = Path(tmp or tempfile.mkdtemp(prefix="qe2e-", dir="/tmp")).resolve()
        self.shell_path = shell or os.environ.get("QUADRIVIA_SHELL")
        self.port = port or suite_port()
        self.netns = None
        self._want_netns = netns
        self._start_server_now = server
        self._launch_now = launch
        self._shell_env = dict(shell_env or {})
        self._processes = {}  # name -> Popen, in start order
        self._short = None
        self.runtime_dir = None
        self.display = None
        self.bus = None
        self.shell = None
        self._stderr = None
        self._shell_runs = 0

        self.home = self.root / "home"
        self.logs = self.root / "logs"
        self.data_home = self.home / ".local" / "share"
        self.config_home = self.home / ".config"
        self.downloads = self.home / "Downloads"
        self.data_dir = self.data_home / BUNDLE_IDENTIFIER
        self.placement_file = self.data_dir / "finestra.txt"
        self.permission_file = self.data_dir / "notifiche.txt"
        self.notification_log = self.logs / "notifications.jsonl"
        self.opener_log = self.logs / "opener.jsonl"

    # ---- life cycle ---------------------------------------------------------------

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, kind, error, trace):
        if kind is not None:
            self._report_failure()
        self.stop()
        return False

    @property
    def suite_url(self):
        return f"http://127.0.0.1:{self.port}"

    def start(self):
        missing = missing_programs()
        if missing:
            raise HarnessError("missing programs: %s (tools/install-packages.sh installs them)"
                               % ", ".join(missing))
        # The Downloads folder exists, as on a desktop where xdg-user-dirs has run.
        for folder in (self.home, self.logs, self.data_home, self.config_home,
                       self.home / ".cache", self.downloads):
            folder.mkdir(parents=True, exist_ok=True)
        # XDG_RUNTIME_DIR and the bus hold sockets, whose paths must stay short.
        self._short = Path(tempfile.mkdtemp(prefix="qrun-", dir="/tmp"))
        self.runtime_dir = self._short / "run"
        self.runtime_dir.mkdir(mode=0o700)
        (self.config_home / "user-dirs.dirs").write_text(
            'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n', encoding="utf-8")
        if self._want_netns:
            self._make_netns()
        self._start_x()
        self._start_bus()
        if self._start_server_now:
            self.start_server()
        if self._launch_now:
            self.start_shell()

    def stop(self):
        """Stops everything the session started, newest first; safe to call twice."""
        if self.shell is not None:
            self.stop_shell()
        for name in reversed(list(self._processes)):
            process = self._processes.pop(name)
            try:
                stop_group(process)
            except Exception as error:  # keep stopping the others
                sys.stderr.write(f"harness: stopping {name}: {error}\n")
        if self.netns:
            subprocess.run(["ip", "netns", "del", self.netns], check=False,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.netns = None
        if self._short:
            shutil.rmtree(self._short, ignore_errors=True)
            self._short = None
        if self._own_tmp:
            if os.environ.get("QUADRIVIA_E2E_KEEP"):
                sys.stderr.write(f"harness: session kept in {self.root}\n")
            else:
                shutil.rmtree(self.root, ignore_errors=True)
            self._own_tmp = False

    def _report_failure(self):
        try:
            lines = self._stderr.lines[-40:] if self._stderr else []
            sys.stderr.write("harness: the shell's last lines on standard error:\n")
            sys.stderr.write("".join(f"  | {line}\n" for line in lines) or "  (none)\n")
            if self.display and os.environ.get("QUADRIVIA_E2E_KEEP"):
                shot = self.logs / "failure.png"
                self.screenshot(shot)
                sys.stderr.write(f"harness: screenshot at {shot}\n")
        except Exception as error:
            sys.stderr.write(f"harness: no diagnostics: {error}\n")

    # ---- environment ----------------------------------------------------------------

    def env(self, **extra):
        """The environment of the session's programs."""
        env = {
            "PATH": os.environ.get("PATH", "/usr/local/bin:/usr/bin:/bin"),
            "HOME": str(self.home),
            "USER": os.environ.get("USER", "root"),
            "LANG": "C.UTF-8",
            "XDG_DATA_HOME": str(self.data_home),
            "XDG_CONFIG_HOME": str(self.config_home),
            "XDG_CACHE_HOME": str(self.home / ".cache"),
            "GDK_BACKEND": "x11",
            "QUADRIVIA_TEST_OPENER_LOG": str(self.opener_log),
        }
        if self.runtime_dir:
            env["XDG_RUNTIME_DIR"] = str(self.runtime_dir)
        if self.display:
            env["DISPLAY"] = self.display
        if self.bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus.address
        env.update({k: str(v) for k, v in extra.items()})
        return env

    def _in_netns(self, argv):
        return ["nsenter", f"--net=/run/netns/{self.netns}", "--"] + list(argv) if self.netns else list(argv)

    def run(self, argv, timeout=15, check=True, netns=False):
        """Runs a short command with the session's environment; returns its stdout."""
        argv = self._in_netns(argv) if netns else list(argv)
        try:
            done = subprocess.run(argv, env=self.env(), stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=timeout, check=False)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"{argv[0]} did not finish within {timeout} s: {argv}") from None
        if check and done.returncode != 0:
            raise HarnessError(f"{argv} failed with {done.returncode}: "
                               f"{done.stderr.decode('utf-8', 'replace').strip()}")
        return done.stdout.decode("utf-8", "replace")

    def _start(self, name, argv, log_name=None, **popen):
        log = open(self.logs / (log_name or f"{name}.log"), "ab")
        try:
            process = start_group(argv, stdin=subprocess.DEVNULL, stdout=popen.pop("stdout", log),
                                  stderr=log, env=popen.pop("env", self.env()), **popen)
        finally:
            log.close()
        self._processes[name] = process
        return process

    # ---- network namespace -----------------------------------------------------------

    def _make_netns(self):
        if os.geteuid() != 0:
            raise HarnessError("network namespaces need root")
        name = f"qe2e-{os.getpid()}-{next(_netns_numbers)}"
        subprocess.run(["ip", "netns", "add", name], check=True)
        self.netns = name
        self.run(["ip", "-n", name, "link", "set", "lo", "up"])
        self.set_online(True)

    def set_online(self, online):
        """Inside the session's namespace, the computer is online while a default route
        exists. WebKit notices a change after 3 to 4 s."""
        if not self.netns:
            raise HarnessError("set_online needs a session with netns=True")
        has_route = "default" in self.run(["ip", "-n", self.netns, "route", "show", "default"])
        if online and not has_route:
            self.run(["ip", "-n", self.netns, "route", "add", "default", "dev", "lo"])
        elif not online and has_route:
            self.run(["ip", "-n", self.netns, "route", "del", "default"])

    # ---- X server and window manager ------------------------------------------------

    def _start_x(self):
        # A display is ours once the X server's lock file names our server: another
        # session that raced for the same number lost, and we try the next one.
        for number in range(FIRST_DISPLAY, FIRST_DISPLAY + 200):
            if Path(f"/tmp/.X{number}-lock").exists() or Path(f"/tmp/.X11-unix/X{number}").exists():
                continue
            process = self._start("xvfb", ["Xvfb", f":{number}", "-screen", "0", SCREEN,
                                           "-nolisten", "tcp", "-noreset"])
            if self._x_server_ready(process, number):
                self.display = f":{number}"
                break
            stop_group(self._processes.pop("xvfb"))
        else:
            raise HarnessError("no free X display (see %s)" % (self.logs / "xvfb.log"))
        self._start("openbox", ["openbox", "--sm-disable"])
        wait_until(lambda: "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                                   check=False),
                   10, "openbox manages the screen")

    def _x_server_ready(self, process, number, timeout=20):
        lock = Path(f"/tmp/.X{number}-lock")
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if process.poll() is not None:
                return False
            try:
                owner = int(lock.read_text().strip())
            except (OSError, ValueError):
                owner = None
            if owner is not None and owner != process.pid:
                return False
            if owner == process.pid and subprocess.run(
                    ["xdpyinfo", "-display", f":{number}"], stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL, timeout=10).returncode == 0:
                return True
            time.sleep(0.1)
        return False

    # ---- D-Bus, notifications, accessibility ------------------------------------------

    def _start_bus(self):
        bus_dir = self._short / "bus"
        (bus_dir / "services").mkdir(parents=True)
        # AT-SPI is activated on this bus, with this session's DISPLAY and HOME.
        shutil.copy(A11Y_BUS_SERVICE, bus_dir / "services")
        self.bus = private_bus.start_private_bus(str(bus_dir), env=self.env())
        self._processes["bus"] = self.bus.process
        self._processes["recorder"] = private_bus.start_notification_recorder(
            self.bus, str(self.notification_log))
        # Start the accessibility bus now: a program and the AT-SPI tool that both
        # activate it at the same moment can end up on different buses.
        self.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                  "/org/a11y/bus", "org.a11y.Bus.GetAddress"], timeout=20)

    # ---- the demo suite ---------------------------------------------------------------

    def start_server(self):
        if "server" in self._processes:
            return
        out = self.logs / "server.out"
        out.write_bytes(b"")
        with open(out, "ab") as stdout:
            process = self._start("server", self._in_netns(
                [SYSTEM_PYTHON, str(self.server_script or DEMO_SERVER), str(self.port), "--verbose"]),
                stdout=stdout)

        def listening():
            if process.poll() is not None:
                raise HarnessError("the demo server stopped: %s" % (
                    self.logs / "server.log").read_text(errors="replace").strip())
            return "in ascolto" in out.read_text(errors="replace")
        wait_until(listening, 10, "the demo server listens")

    def stop_server(self):
        process = self._processes.pop("server", None)
        if process is not None:
            stop_group(process)

    def http(self, method, path, body=None):
        """The text of the suite server's answer to one request made from inside the
        session's network."""
        url = self.suite_url + path
        if self.netns:
            # The server's loopback exists only inside the namespace.
            script = ("import sys, urllib.request as u;"
                      "r = u.urlopen(u.Request(sys.argv[2], method=sys.argv[1],"
                      " data=sys.argv[3].encode() if len(sys.argv) > 3 else None), timeout=10);"
                      "sys.stdout.write(r.read().decode())")
            argv = [SYSTEM_PYTHON, "-c", script, method, url] + ([body] if body is not None else [])
            return self.run(argv, netns=True)
        data = body.encode() if body is not None else None
        with urllib.request.urlopen(urllib.request.Request(url, data=data, method=method),
                                    timeout=10) as answer:
            return answer.read().decode("utf-8")

    _http = http  # the earlier name, still used by some tests

    def server_log(self):
        """Every request the suite's server received: dicts with method, path (with the
        query), headers and time."""
        return json.loads(self.http("GET", "/__log"))

    def clear_server_log(self):
        self.http("POST", "/__log/clear", "")

    def wait_for_request(self, path, method="GET", timeout=10, after=0):
        """The first request for path (exact, with query; or a compiled regex) from
        index after on."""
        def hit():
            for entry in self.server_log()[after:]:
                matched = path.search(entry["path"]) if hasattr(path, "search") else entry["path"] == path
                if matched and (method is None or entry["method"] == method):
                    return entry
            return None
        return wait_until(hit, timeout, f"the server sees {method} {path}", interval=0.2)

    def reports(self, tipo=None):
        """What the demo pages reported: their JSON objects, oldest first."""
        found = [entry["data"] for entry in json.loads(self.http("GET", "/__reports"))]
        return [r for r in found if tipo is None or (isinstance(r, dict) and r.get("tipo") == tipo)]

    def clear_reports(self):
        self.http("POST", "/__reports/clear", "")

    def wait_for_report(self, tipo, timeout=10, after=0, **fields):
        """The first report of kind tipo whose fields equal the given ones, from index
        after (of all reports) on."""
        def hit():
            for report in self.reports()[after:]:
                if isinstance(report, dict) and report.get("tipo") == tipo and all(
                        report.get(k) == v for k, v in fields.items()):
                    return report
            return None
        return wait_until(hit, timeout, f"a report {tipo} {fields}", interval=0.2)

    # ---- the shell --------------------------------------------------------------------

    def start_shell(self, **extra_env):
        """Starts the shell (again, after an earlier run ended)."""
        if self.shell is not None and self.shell.poll() is None:
            raise HarnessError("the shell is already running")
        if not self.shell_path or not os.access(self.shell_path, os.X_OK):
            raise HarnessError(f"no shell binary: set QUADRIVIA_SHELL (got {self.shell_path!r})")
        self._shell_runs += 1
        read_end, write_end = os.pipe()
        try:
            out = open(self.logs / f"shell-{self._shell_runs}.out", "ab")
            self.shell = start_group(
                self._in_netns([self.shell_path]), stdin=subprocess.DEVNULL, stdout=out,
                stderr=write_end, env=self.env(**{**self._shell_env, **extra_env}))
            out.close()
        finally:
            os.close(write_end)
        self._stderr = _StderrReader(read_end, self.logs / f"shell-{self._shell_runs}.err")
        return self.shell

    @property
    def pid(self):
        return self.shell.pid if self.shell else None

    def stop_shell(self):
        if self.shell is not None:
            stop_group(self.shell)
            self._stderr.finish()

    def wait_exit(self, timeout=15):
        """The shell's exit status (negative: the signal that ended it)."""
        try:
            status = self.shell.wait(timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"the shell did not end within {timeout} s") from None
        # WebKit's helper processes leave with it; give them a moment.
        try:
            wait_until(lambda: not private_bus._live_members(self.shell.pid), 10,
                       "the shell's helper processes end")
        finally:
            self.stop_shell()
        return status

    def stderr_lines(self):
        return list(self._stderr.lines) if self._stderr else []

    def guscio_lines(self):
        """The shell's own diagnostics; the rest of standard error is the toolkit's."""
        return [line for line in self.stderr_lines() if line.startswith("[guscio] ")]

    def stderr_mark(self):
        """An index for wait_for_stderr(after=...): only later lines count."""
        return len(self._stderr.lines) if self._stderr else 0

    def wait_for_stderr(self, pattern, timeout=10, after=0):
        """The re.Match of the first line from index after on that pattern matches."""
        found = self._stderr.wait_for(pattern, timeout, after) if self._stderr else None
        if found is None:
            tail = "".join(f"\n  | {line}" for line in self.stderr_lines()[-20:])
            raise HarnessError(f"no line matching {pattern!r} on the shell's stderr "
                               f"within {timeout} s; last lines:{tail}")
        return found

    # ---- windows ------------------------------------------------------------------------

    def _client_ids(self):
        text = self.run(["xprop", "-root", "_NET_CLIENT_LIST"], check=False)
        return [int(x, 16) for x in re.findall(r"0x[0-9a-fA-F]+", text.partition("#")[2])]

    def window(self, xid):
        """The window's properties, or None when it is gone."""
        text = self.run(["xprop", "-id", hex(xid), "_NET_WM_PID", "_NET_WM_NAME",
                         "_NET_WM_STATE", "_NET_FRAME_EXTENTS"], check=False)
        if not text:
            return None
        props = {}
        for line in text.splitlines():
            found = re.match(r"^(\w+)\([\w]+\) = ?(.*)$", line)
            if found:
                props[found.group(1)] = found.group(2)
        pid = int(props["_NET_WM_PID"]) if props.get("_NET_WM_PID", "").isdigit() else None
        state = tuple(s.strip() for s in props.get("_NET_WM_STATE", "").split(",") if s.strip())
        extents = tuple(int(v) for v in re.findall(r"\d+", props.get("_NET_FRAME_EXTENTS", "")))
        return Window(xid=xid, pid=pid, name=_xprop_string(props.get("_NET_WM_NAME", "")),
                      state=state, frame_extents=extents if len(extents) == 4 else (0, 0, 0, 0))

    def windows(self, pid="shell"):
        """Client windows of the shell (or of pid; None for all), in mapping order."""
        pid = self.pid if pid == "shell" else pid
        found = (self.window(xid) for xid in self._client_ids())
        return [w for w in found if w is not None and (pid is None or w.pid == pid)]

    def wait_for_windows(self, count, timeout=20, pid="shell"):
        """The shell's windows once there are exactly count of them."""
        return wait_for_value(lambda: self.windows(pid), lambda ws: len(ws) == count, timeout,
                              f"{count} window(s)", interval=0.2)

    def main_window(self, timeout=30):
        """The shell's first window, once it is mapped."""
        return wait_until(lambda: (self.windows() or [None])[0], timeout,
                          "the shell shows a window", interval=0.2)

    def client_geometry(self, xid):
        """Absolute position and size of the content area."""
        text = self.run(["xwininfo", "-id", hex(xid)])
        value = lambda label: int(re.search(label + r":\s+(-?\d+)", text).group(1))
        return Geometry(value("Absolute upper-left X"), value("Absolute upper-left Y"),
                        value("Width"), value("Height"))

    def geometry(self, xid):
        """Frame origin and content size: xwininfo's client area minus the frame extents."""
        client = self.client_geometry(xid)
        window = self.window(xid)
        left, _, top, _ = window.frame_extents if window else (0, 0, 0, 0)
        return Geometry(client.x - left, client.y - top, client.width, client.height)

    def xdotool(self, *args, timeout=15):
        return self.run(["xdotool", *map(str, args)], timeout=timeout)

    def wmctrl(self, *args):
        return self.run(["wmctrl", *map(str, args)])

    def activate(self, xid):
        self.xdotool("windowactivate", "--sync", hex(xid))

    def key(self, xid, *keys):
        """Presses keys (xdotool names: "ctrl+n", "Return") in the window, as a user
        would: the window is raised and focused first."""
        self.activate(xid)
        self.xdotool("key", "--clearmodifiers", *keys)

    def type_text(self, xid, text):
        self.activate(xid)
        self.xdotool("type", "--clearmodifiers", "--delay", "20", text)

    def close(self, xid):
        """A real close request, as from the title bar."""
        self.wmctrl("-i", "-c", hex(xid))

    def maximize(self, xid):
        self.wmctrl("-i", "-r", hex(xid), "-b", "add,maximized_vert,maximized_horz")

    def minimize(self, xid):
        self.xdotool("windowminimize", "--sync", hex(xid))

    def move_resize(self, xid, x, y, width, height):
        """Asks the window manager to place the frame at (x, y) with this content size."""
        self.wmctrl("-i", "-r", hex(xid), "-e", f"0,{x},{y},{width},{height}")

    def screenshot(self, path, xid=None):
        """The whole screen, or one window's content area, as an image file."""
        self.run(["import", "-window", hex(xid) if xid else "root", str(path)], timeout=30)
        return Path(path)

    # ---- what the shell handed out -------------------------------------------------------

    def notifications(self):
        """Notify calls received by the session's notification service, oldest first:
        dicts with app_name, summary, body, hints, ..."""
        return private_bus.read_notifications(str(self.notification_log))

    def wait_for_notifications(self, count, timeout=10):
        """The notifications once there are at least count of them."""
        return wait_for_value(self.notifications, lambda n: len(n) >= count, timeout,
                              f"{count} notification(s)")

    def opener_calls(self):
        """Calls of the system opener: dicts with argv (its arguments) and time."""
        try:
            with open(self.opener_log, encoding="utf-8") as log:
                return [json.loads(line) for line in log if line.endswith("\n")]
        except FileNotFoundError:
            return []

    def wait_for_opener_calls(self, count, timeout=10):
        """The opener's calls once there are at least count of them."""
        return wait_for_value(self.opener_calls, lambda c: len(c) >= count, timeout,
                              f"{count} call(s) of the system opener")

    # ---- accessibility --------------------------------------------------------------------

    def _atspi(self, command, label="", role=None, contains=False):
        if not self.shell:
            raise HarnessError("the shell is not running")
        argv = [SYSTEM_PYTHON, str(ATSPI_TOOL), command, "--pid", str(self.pid), "--name", label]
        if role:
            argv += ["--role", role]
        if contains:
            argv.append("--contains")
        return json.loads(self.run(argv, timeout=60, check=False) or "null")

    def _atspi_until(self, command, label, role, contains, timeout):
        deadline = time.monotonic() + timeout
        while True:
            found = self._atspi(command, label, role, contains)
            if (found and found.get("found")) or time.monotonic() >= deadline:
                return found if found and found.get("found") else None
            time.sleep(0.2)

    def atspi_find(self, label, role=None, contains=False, timeout=0.0):
        """The first element of the shell (its web pages included) named label, or
        None after timeout: a dict with role, name, states, text, actions. With
        contains, a part of the name or of the text is enough."""
        return self._atspi_until("find", label, role, contains, timeout)

    def atspi_find_all(self, label, role=None, contains=False):
        """Every element of the shell named label, as atspi_find gives one, as it is now."""
        return self._atspi("all", label, role, contains) or []

    def atspi_click(self, label, role=None, contains=False, timeout=10.0):
        """Presses the first element named label: a dialog button, a page button or link."""
        found = self._atspi_until("click", label, role, contains, timeout)
        if not found:
            raise HarnessError(f"no element {label!r} (role {role}) to press within {timeout} s")
        return found

    def atspi_documents(self):
        """The web documents shown: dicts with URI, Title, MimeType, ..."""
        return self._atspi("documents") or []

    def wait_for_document(self, uri, timeout=20):
        """A shown web document whose address is uri (or matches a compiled regex)."""
        def shown():
            for document in self.atspi_documents():
                address = document.get("URI", "")
                if (uri.search(address) if hasattr(uri, "search") else address == uri):
                    return document
            return None
        return wait_until(shown, timeout, f"a page at {uri} is shown", interval=0.3)
