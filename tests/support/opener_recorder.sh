#!/bin/sh
# Stands in for the system opener in test builds: appends the arguments it was
# given, as one JSON line {"argv": [...], "time": seconds, "uptime": seconds,
# "sig_ign": hex, "sig_blk": hex, "fds": [...]}, to the file named by
# QUADRIVIA_TEST_OPENER_LOG (standard error when that is unset), and succeeds.
#
# uptime is the system's uptime when the script started (10 ms steps), read before
# python, whose start takes a varying while on a loaded machine: the spacing of two
# calls is measured on it.
#
# sig_ign and sig_blk are the ignored and blocked signal masks it was started with
# (SigIgn and SigBlk of /proc/self/status); fds are the descriptors it inherited.
# The masks are read here, by the shell's own "read", before python starts: python
# ignores SIGPIPE by itself.
read -r uptime _ < /proc/uptime
sig_ign=""
sig_blk=""
while read -r key value; do
  case "$key" in
    SigIgn:) sig_ign=$value ;;
    SigBlk:) sig_blk=$value ;;
  esac
done < /proc/self/status
exec /usr/bin/python3 -c '
import json, os, sys, time
# Listing the folder opens a descriptor of its own, which is left out.
fds = []
for name in os.listdir("/proc/self/fd"):
    try:
        target = os.readlink("/proc/self/fd/" + name)
    except OSError:
        continue  # the listing descriptor, closed again
    if target != "/proc/%d/fd" % os.getpid():
        fds.append(int(name))
line = json.dumps({"argv": sys.argv[4:], "time": time.time(), "uptime": float(sys.argv[1]),
                   "sig_ign": sys.argv[2], "sig_blk": sys.argv[3], "fds": sorted(fds)}) + "\n"
target = os.environ.get("QUADRIVIA_TEST_OPENER_LOG")
if target:
    # One write on an O_APPEND descriptor: lines from concurrent calls never interleave.
    fd = os.open(target, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o644)
    try:
        os.write(fd, line.encode("ascii"))
    finally:
        os.close(fd)
else:
    sys.stderr.write("opener_recorder: " + line)
' "$uptime" "$sig_ign" "$sig_blk" "$@"
