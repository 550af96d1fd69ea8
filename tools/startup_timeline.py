#!/usr/bin/env python3
"""Request timeline of fresh starts against the start-up yardstick's stand-in suite.

  tools/startup_timeline.py -n 20 build-bench/src/quadrivia-suite
  tools/startup_timeline.py -n 20 ../shared/bench/bare_webkit http://127.0.0.1:47700/

Runs the yardstick's suite_server.py pages on 127.0.0.1:PORT with a log of when each
request arrives, its own Xvfb and session bus, and starts the client N times, each on a
fresh HOME, until the page's next-frame beacon. Per start it prints, in ms from the launch:
the start page's probe, the suite's navigation request, the gap from that request to
the first subresource request, the load beacon ("ready") and the beacon sent after the
next frame ("frame"); then medians.
The shell must be built for http://127.0.0.1:PORT. Run it inside a network namespace
with a default route (the start page asks the suite only when the computer is online):
  ip netns add NS; ip -n NS link set lo up; ip -n NS route add default dev lo
  ip netns exec NS tools/startup_timeline.py ...; ip netns del NS
--log FILE also keeps the client's standard error with timestamps (WEBKIT_DEBUG=...).
"""
import argparse
import http.server
import os
import queue
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("-n", type=int, default=20, help="starts")
    ap.add_argument("--port", type=int, default=47700)
    ap.add_argument("--bench", default=os.path.join(HERE, "..", "..", "shared", "bench"),
                    help="folder of the yardstick (suite_server.py)")
    ap.add_argument("--timeout", type=float, default=30)
    ap.add_argument("--second", action="store_true", help="keep one HOME for every start")
    ap.add_argument("--log", help="append the client's standard error here, timestamped")
    ap.add_argument("cmd", nargs=argparse.REMAINDER, help="the client and its arguments")
    a = ap.parse_args()
    if not a.cmd:
        ap.error("no client given")
    sys.path.insert(0, a.bench)
    import suite_server  # noqa: E402 (the yardstick's pages, unchanged)

    arrivals = queue.Queue()

    class Logged(suite_server.Handler):
        def do_GET(self):
            arrivals.put((time.monotonic_ns(), self.path, self.headers.get("Sec-Fetch-Mode", "")))
            if self.path.startswith("/ready"):  # noted above; the stand-in would print it
                return self._send(200, "text/plain", b"", "no-store")
            super().do_GET()

    Logged.files = {
        "/": ("text/html; charset=utf-8", suite_server.make_html().encode(), "no-cache"),
        "/static/suite.css": ("text/css", suite_server.make_css().encode(), "max-age=86400"),
        "/static/suite.js": ("text/javascript", suite_server.make_js().encode(), "max-age=86400"),
    }
    class Server(http.server.ThreadingHTTPServer):
        def handle_error(self, request, client_address):
            pass  # a client stopped mid-request: nothing to report

    server = Server(("127.0.0.1", a.port), Logged)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()

    work = tempfile.mkdtemp(prefix="startup-timeline-")
    os.makedirs(f"{work}/run", mode=0o700)
    base = dict(os.environ, XDG_RUNTIME_DIR=f"{work}/run")
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1920x1080x24",
                             "-nolisten", "tcp", "-noreset"], pass_fds=[w], start_new_session=True,
                            stderr=subprocess.DEVNULL)
    os.close(w)
    base["DISPLAY"] = ":" + os.read(r, 64).decode().strip()
    os.close(r)
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                           start_new_session=True, env=base)
    base["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()

    rows = []
    home = None
    try:
        for i in range(1, a.n + 1):
            if home is None or not a.second:
                home = tempfile.mkdtemp(dir=work, prefix="home-")
            env = dict(base, HOME=home, XDG_CONFIG_HOME=f"{home}/.config",
                       XDG_CACHE_HOME=f"{home}/.cache", XDG_DATA_HOME=f"{home}/.local/share",
                       XDG_STATE_HOME=f"{home}/.local/state")
            while not arrivals.empty():
                arrivals.get_nowait()
            t0 = time.monotonic_ns()
            client = subprocess.Popen(a.cmd, env=env, start_new_session=True,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.PIPE if a.log else subprocess.DEVNULL)
            if a.log:
                def stamp(stream, t0=t0, n=i):
                    with open(a.log, "a") as out:
                        out.write(f"[{n}] launched at CLOCK_MONOTONIC {t0 / 1e6:.1f} ms\n")
                        for line in stream:
                            out.write(f"[{n} {(time.monotonic_ns() - t0) / 1e6:8.1f}] "
                                      + line.decode(errors="replace"))
                threading.Thread(target=stamp, args=(client.stderr,), daemon=True).start()
            seen = []
            end = time.monotonic() + a.timeout
            while time.monotonic() < end:
                try:
                    seen.append(arrivals.get(timeout=0.1))
                except queue.Empty:
                    continue
                if seen[-1][1].startswith("/ready?ev=frame"):
                    break
            for sig, wait in ((signal.SIGTERM, 3), (signal.SIGKILL, 3)):
                try:
                    os.killpg(client.pid, sig)
                    client.wait(timeout=wait)
                    break
                except (ProcessLookupError, subprocess.TimeoutExpired):
                    pass
            client.wait()

            def ms(t):
                return (t - t0) / 1e6 if t else float("nan")
            nav = next((t for t, path, mode in seen if path == "/" and mode == "navigate"), None)
            probe = next((t for t, path, mode in seen if path == "/" and mode != "navigate"), None)
            sub = next((t for t, path, _ in seen if path.startswith("/static/") and nav and t > nav), None)
            ready = next((t for t, path, _ in seen if path.startswith("/ready?ev=load")), None)
            frame = next((t for t, path, _ in seen if path.startswith("/ready?ev=frame")), None)
            row = dict(probe=ms(probe), nav=ms(nav), gap=(sub - nav) / 1e6 if nav and sub else float("nan"),
                       ready=ms(ready), frame=ms(frame))
            rows.append(row)
            if a.log:
                with open(a.log, "a") as out:
                    out.writelines(f"[{i} {ms(t):8.1f}] request {path} {mode}\n" for t, path, mode in seen)
            print(f"{i:2}  probe {row['probe']:6.0f}  navigation {row['nav']:6.0f}  "
                  f"gap {row['gap']:5.0f}  ready {row['ready']:6.0f}  frame {row['frame']:6.0f} ms", flush=True)
            time.sleep(0.5)
    finally:
        for proc in (bus, xvfb):
            proc.terminate()
            proc.wait()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)

    def med(f):
        v = [x for x in map(f, rows) if x == x]
        return f"{statistics.median(v):.0f} [{min(v):.0f}-{max(v):.0f}]" if v else "-"
    print(f"medians [min-max] ms over {len(rows)} starts:\n"
          f"  launch -> probe          {med(lambda r: r['probe'])}\n"
          f"  probe -> navigation      {med(lambda r: r['nav'] - r['probe'])}\n"
          f"  launch -> navigation     {med(lambda r: r['nav'])}\n"
          f"  navigation -> 1st subresource (gap) {med(lambda r: r['gap'])}\n"
          f"  navigation -> ready      {med(lambda r: r['ready'] - r['nav'])}\n"
          f"  launch -> ready          {med(lambda r: r['ready'])}\n"
          f"  ready -> next frame      {med(lambda r: r['frame'] - r['ready'])}")
    gaps = [r["gap"] for r in rows if r["gap"] == r["gap"]]
    print(f"gaps over 100 ms: {sum(g > 100 for g in gaps)} of {len(gaps)}; largest "
          f"{max(gaps) if gaps else float('nan'):.0f} ms")


if __name__ == "__main__":
    main()
