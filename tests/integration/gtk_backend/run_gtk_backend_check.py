"""Runs gtk_backend_check under its own Xvfb and openbox, on a private session bus, with
a small HTTP server on loopback standing in for the suite.

    run_gtk_backend_check.py PROGRAM MODE

Standard library only. Every helper runs in its own process group and is stopped by group.
"""

import http.server
import os
import select
import signal
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent.parent / "support"))
from private_bus import private_session_bus, start_group, stop_group  # noqa: E402

PAGE = b"<!doctype html><meta charset='utf-8'><title>pagina</title><p>pagina del server</p>"
DOWNLOAD = b"contenuto di prova\n"


class Site(http.server.BaseHTTPRequestHandler):
    requests = []

    def do_GET(self):
        Site.requests.append(self.path)
        if self.path.startswith("/scarica"):
            self._answer(DOWNLOAD, "application/octet-stream",
                         {"Content-Disposition": 'attachment; filename="prova.txt"'})
        else:
            self._answer(PAGE, "text/html; charset=utf-8", {})

    def _answer(self, body, content_type, headers):
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers.items():
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def wait_until(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.1)
    raise RuntimeError(f"timed out waiting until {what}")


def start_x(env, logs):
    """Xvfb chooses a free display itself and names it on the pipe once it is ready."""
    read_end, write_end = os.pipe()
    with open(logs / "xvfb.log", "wb") as log:
        xvfb = start_group(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24",
                            "-nolisten", "tcp", "-noreset"], stdin=subprocess.DEVNULL,
                           stdout=log, stderr=log, pass_fds=(write_end,), env=env)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 20
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        if select.select([read_end], [], [], 0.5)[0]:
            chunk = os.read(read_end, 32)
            if not chunk:
                break
            number += chunk
    os.close(read_end)
    if not number.strip().isdigit():
        stop_group(xvfb)
        raise RuntimeError("Xvfb did not start")
    return xvfb, ":" + number.strip().decode()


def main():
    program, mode = sys.argv[1], sys.argv[2]
    processes = []
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Site)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = f"http://127.0.0.1:{server.server_address[1]}"

    with tempfile.TemporaryDirectory(prefix="gtk-backend-") as tmp:
        home = Path(tmp)
        logs = home / "logs"
        for folder in ("logs", "Scaricati", ".config", ".local/share", ".cache", "run"):
            (home / folder).mkdir(parents=True)
        os.chmod(home / "run", 0o700)
        (home / ".config/user-dirs.dirs").write_text('XDG_DOWNLOAD_DIR="$HOME/Scaricati"\n')
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(home),
            "LANG": "C.UTF-8",
            "XDG_CONFIG_HOME": str(home / ".config"),
            "XDG_DATA_HOME": str(home / ".local/share"),
            "XDG_CACHE_HOME": str(home / ".cache"),
            "XDG_RUNTIME_DIR": str(home / "run"),
            "GDK_BACKEND": "x11",
            "NO_AT_BRIDGE": "1",
        }
        # A sanitizer build's settings (tools/test-sanitizers.sh) reach the checked program.
        env.update({name: value for name, value in os.environ.items()
                    if name.split("_")[0] in ("ASAN", "LSAN", "UBSAN", "TSAN")})
        try:
            xvfb, display = start_x(env, logs)
            processes.append(xvfb)
            env["DISPLAY"] = display
            with open(logs / "openbox.log", "wb") as log:
                processes.append(start_group(["openbox", "--sm-disable"], stdin=subprocess.DEVNULL,
                                             stdout=log, stderr=log, env=env))
            wait_until(lambda: "window id" in subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True,
                text=True).stdout, 10, "openbox manages the screen")

            with private_session_bus(str(home / "bus"), env=env) as bus:
                env["DBUS_SESSION_BUS_ADDRESS"] = bus.address
                check = start_group([program, mode, str(HERE / "pages"), str(HERE / "scripts"), base],
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, env=env)
                try:
                    out, err = check.communicate(timeout=170)
                except subprocess.TimeoutExpired:
                    stop_group(check)
                    out, err = check.communicate()
                    print("the check did not end within 170 s")
                finally:
                    stop_group(check)
        finally:
            for process in reversed(processes):
                stop_group(process)
            server.shutdown()

    out = out.decode("utf-8", "replace")
    err = err.decode("utf-8", "replace")
    sys.stdout.write(out)
    sys.stdout.write("".join(f"stderr | {line}\n" for line in err.splitlines()))
    return verdict(mode, check.returncode, out, err)


def verdict(mode, status, out, err):
    failures = []
    if mode == "full":
        if status != 0:
            failures.append(f"exit status {status}, want 0")
        if "all checks passed" not in out or "FAIL: " in out:
            failures.append("some checks failed")
        if "/vietato" in Site.requests:
            failures.append("a refused navigation reached the server")
        if "/negato" in Site.requests:
            failures.append("a denied window reached the server")
    elif mode == "quit":
        if status != 0 or "all checks passed" not in out or "FAIL:" in out:
            failures.append(f"Quit did not end the run cleanly (status {status})")
    elif mode == "setup-fails":
        if status != -signal.SIGABRT:
            failures.append(f"exit status {status}, want the abort signal")
        if "Failed to setup app: error encountered during setup hook: setup rotto" not in err:
            failures.append("no fatal report of the setup hook's error")
        if "event: menu-hook:windows=0" not in out:
            failures.append("the menu hook did not run before the setup hook")
    elif mode == "menu-fails":
        if status != 4 or "build failed: menu rotto" not in out:
            failures.append(f"the build did not fail with the menu hook's error (status {status})")
        if "event: setup" in out or "event: run:" in out:
            failures.append("the application ran although its build failed")
    for failure in failures:
        print(f"FAIL: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
