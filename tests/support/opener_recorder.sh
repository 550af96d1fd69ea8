#!/bin/sh
# Stands in for the system opener in test builds: appends the arguments it was
# given, as one JSON line {"argv": [...], "time": seconds, "sig_ign": hex,
# "sig_blk": hex, "fds": [...]}, to the file named by QUADRIVIA_TEST_OPENER_LOG
# (standard error when that is unset), and succeeds.
#
# sig_ign and sig_blk are the ignored and blocked signal masks it was started with
# (SigIgn and SigBlk of /proc/self/status); fds are the descriptors it inherited.
# The masks are read here, by the shell's own "read", before python starts: python
# ignores SIGPIPE by itself.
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
line = json.dumps({"argv": sys.argv[3:], "time": time.time(), "sig_ign": sys.argv[1],
                   "sig_blk": sys.argv[2], "fds": sorted(fds)}) + "\n"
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
' "$sig_ign" "$sig_blk" "$@"
