"""A private D-Bus session bus with a notification recorder, for tests.

Standard library only, so that any python3 can import it; the recorder itself runs under
/usr/bin/python3, which has python3-gi. Every process starts in a process group of its
own and is stopped by group: SIGTERM, then SIGKILL. A zombie counts as gone, because
PID 1 may reap orphans late.

    with private_session_bus(workdir) as bus:
        with notification_recorder(bus, log_path):
            subprocess.run(program, env={..., "DBUS_SESSION_BUS_ADDRESS": bus.address})
        notes = read_notifications(log_path)
"""

import contextlib
import json
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time

SUPPORT_DIR = os.path.dirname(os.path.abspath(__file__))
RECORDER_SCRIPT = os.path.join(SUPPORT_DIR, "notification_recorder.py")
SYSTEM_PYTHON = "/usr/bin/python3"
NOTIFICATIONS_NAME = "org.freedesktop.Notifications"

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path={socket}</listen>
  <servicedir>{service_dir}</servicedir>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


# ---- process groups ---------------------------------------------------------------

def _live_members(pgid):
    """Process ids in the group that are neither gone nor zombies."""
    members = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry, "rb") as stat:
                text = stat.read().decode("ascii", "replace")
        except OSError:
            continue
        # The command name may hold spaces and parentheses: fields follow the last ')'.
        fields = text[text.rfind(")") + 2:].split()
        if len(fields) < 3:
            continue
        state, pgrp = fields[0], int(fields[2])
        if pgrp == pgid and state != "Z":
            members.append(int(entry))
    return members


def _wait_group_gone(process, timeout):
    deadline = time.monotonic() + timeout
    while True:
        process.poll()  # reaps the leader, which is our child
        if not _live_members(process.pid):
            return True
        if time.monotonic() >= deadline:
            return False
        time.sleep(0.05)


def start_group(argv, **popen_args):
    """Starts argv as the leader of a new session and process group."""
    return subprocess.Popen(argv, start_new_session=True, **popen_args)


def stop_group(process, grace=5.0):
    """Stops every process of the group that process leads."""
    for signum, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, grace)):
        try:
            os.killpg(process.pid, signum)
        except ProcessLookupError:
            break
        if _wait_group_gone(process, wait):
            break
    try:
        process.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        pass
    for stream in (process.stdin, process.stdout, process.stderr):
        if stream:
            stream.close()


# ---- the bus ----------------------------------------------------------------------

class PrivateBus:
    def __init__(self, directory, process, address):
        self.directory = directory
        self.service_dir = os.path.join(directory, "services")
        self.process = process
        self.address = address

    def env(self, base=None):
        """A copy of base (default: os.environ) that talks to this bus."""
        result = dict(os.environ if base is None else base)
        result["DBUS_SESSION_BUS_ADDRESS"] = self.address
        return result

    def stop(self):
        stop_group(self.process)


def _read_line(stream, process, timeout):
    deadline = time.monotonic() + timeout
    data = b""
    while not data.endswith(b"\n"):
        remaining = deadline - time.monotonic()
        if remaining <= 0 or process.poll() is not None:
            return None
        ready, _, _ = select.select([stream], [], [], remaining)
        if ready:
            chunk = os.read(stream.fileno(), 4096)
            if not chunk:
                return None
            data += chunk
    return data.decode().strip()


def start_private_bus(directory=None, env=None, timeout=10.0):
    """Starts dbus-daemon on a socket in directory (a new temporary one when None).

    env is the daemon's environment: services it activates inherit it (AT-SPI wants
    HOME, XDG_RUNTIME_DIR and DISPLAY there). Service files go into bus.service_dir.
    """
    # Socket paths are limited to about 100 bytes: keep them short and under /tmp.
    directory = directory or tempfile.mkdtemp(prefix="qbus-", dir="/tmp")
    service_dir = os.path.join(directory, "services")
    os.makedirs(service_dir, exist_ok=True)
    config_path = os.path.join(directory, "bus.conf")
    with open(config_path, "w", encoding="utf-8") as config:
        config.write(BUS_CONFIG.format(socket=os.path.join(directory, "bus"),
                                       service_dir=service_dir))
    process = start_group(
        ["dbus-daemon", "--nofork", "--config-file=" + config_path, "--print-address=1"],
        stdout=subprocess.PIPE, stdin=subprocess.DEVNULL,
        env=dict(os.environ if env is None else env))
    address = _read_line(process.stdout, process, timeout)
    if not address:
        stop_group(process)
        raise RuntimeError("dbus-daemon did not report its address")
    return PrivateBus(directory, process, address)


def name_has_owner(bus, name):
    result = subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
         "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name],
        env=bus.env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=10,
        check=False)
    return result.returncode == 0 and b"boolean true" in result.stdout


def start_notification_recorder(bus, log_path, timeout=10.0, options=()):
    """Starts the recorder on the bus; returns once it owns the notifications name.
    options: the recorder's own options (--capabilities ..., --never-reply, --reply-after ...)."""
    process = start_group([SYSTEM_PYTHON, RECORDER_SCRIPT, *options, log_path],
                          stdin=subprocess.DEVNULL, env=bus.env())
    deadline = time.monotonic() + timeout
    while not name_has_owner(bus, NOTIFICATIONS_NAME):
        if process.poll() is not None or time.monotonic() >= deadline:
            stop_group(process)
            raise RuntimeError("the notification recorder did not take %s" % NOTIFICATIONS_NAME)
        time.sleep(0.05)
    return process


@contextlib.contextmanager
def private_session_bus(directory=None, env=None):
    """The bus for the with-block; the temporary directory goes when it made one."""
    made = directory is None
    bus = start_private_bus(directory, env)
    try:
        yield bus
    finally:
        bus.stop()
        if made:
            shutil.rmtree(bus.directory, ignore_errors=True)


@contextlib.contextmanager
def notification_recorder(bus, log_path, options=()):
    process = start_notification_recorder(bus, log_path, options=options)
    try:
        yield process
    finally:
        stop_group(process)


# ---- the recorder's log -------------------------------------------------------------

def read_notifications(log_path):
    """The Notify calls recorded so far, oldest first."""
    try:
        with open(log_path, encoding="utf-8") as log:
            return [json.loads(line) for line in log if line.endswith("\n")]
    except FileNotFoundError:
        return []


def wait_for_notifications(log_path, count, timeout=10.0):
    """The recorded calls once there are at least count of them, or all there are."""
    deadline = time.monotonic() + timeout
    notes = read_notifications(log_path)
    while len(notes) < count and time.monotonic() < deadline:
        time.sleep(0.05)
        notes = read_notifications(log_path)
    return notes
