#!/bin/sh
# Stands in for the system opener in test builds: appends the arguments it was
# given, as one JSON line {"argv": [...], "time": seconds}, to the file named by
# QUADRIVIA_TEST_OPENER_LOG (standard error when that is unset), and succeeds.
exec /usr/bin/python3 -c '
import json, os, sys, time
line = json.dumps({"argv": sys.argv[1:], "time": time.time()}) + "\n"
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
' "$@"
