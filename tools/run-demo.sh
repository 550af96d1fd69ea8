#!/usr/bin/env bash
# Builds the shell for the bundled demo suite and opens it.
#
# Installs the missing Debian packages (as root), builds the shell in build/ for the
# demo suite on http://127.0.0.1:8765, starts demo/server.py and runs the shell until
# its last window closes. Without a display (DISPLAY unset) it brings its own screen
# (Xvfb with openbox), waits until the suite's page shows, saves a screenshot, prints
# where, and stops everything.
#
#   tools/run-demo.sh [SCREENSHOT]     (default: build/quadrivia-demo.png)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
port=8765
suite="http://127.0.0.1:$port"
build=${QUADRIVIA_DEMO_BUILD:-$root/build}
screenshot=${1:-$build/quadrivia-demo.png}
python=/usr/bin/python3
[[ -x $python ]] || python=python3

say() { printf 'run-demo: %s\n' "$*" >&2; }

headless=false
[[ -z ${DISPLAY:-} ]] && headless=true

sections=(build run)
$headless && sections+=(display)
"$root/tools/install-packages.sh" "${sections[@]}"

say "building the shell in $build"
cmake -S "$root" -B "$build" -DQUADRIVIA_SUITE_URL="$suite" -DSYSTEM_OPENER=/usr/bin/xdg-open \
  -DQUADRIVIA_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target quadrivia-suite
shell="$build/src/quadrivia-suite"

work=$(mktemp -d "${TMPDIR:-/tmp}/quadrivia-demo.XXXXXX")
groups=()

# Every helper runs in a process group of its own (setsid), so that stopping it
# also stops whatever it started.
start() {
  local log=$1
  shift
  setsid "$@" >"$work/$log.out" 2>"$work/$log.err" </dev/null &
  groups+=($!)
}

stop_all() {
  local status=$?
  local pid index
  for ((index = ${#groups[@]} - 1; index >= 0; index--)); do
    pid=${groups[index]}
    kill -TERM -- "-$pid" 2>/dev/null || true
  done
  for pid in "${groups[@]}"; do
    for _ in $(seq 50); do
      kill -0 -- "-$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL -- "-$pid" 2>/dev/null || true
  done
  rm -rf "$work"
  exit "$status"
}
trap stop_all EXIT
trap 'exit 130' INT TERM

# Polls a command (a shell function or program) every 0.2 s for up to $1 seconds.
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 5))); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

port_answers() { "$python" -c "import socket,sys; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null; }
if port_answers; then
  say "something already listens on $suite: stop it first"
  exit 1
fi

start server "$python" "$root/demo/server.py" "$port"
server_ready() { grep -q "in ascolto" "$work/server.out"; }
wait_for 10 server_ready || { say "the demo server did not start:"; cat "$work/server.err" >&2; exit 1; }
say "demo suite on $suite"

if ! $headless; then
  say "opening Quadrivia Suite; close its window to end the demo"
  if [[ -z ${DBUS_SESSION_BUS_ADDRESS:-} && ! -S ${XDG_RUNTIME_DIR:-/nonexistent}/bus ]]; then
    # No session bus to join: bring one that ends with the shell.
    dbus-run-session -- "$shell"
  else
    "$shell"
  fi
  exit 0
fi

# Without a display: a throw-away screen, session bus and HOME.
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
printf 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n' >"$XDG_CONFIG_HOME/user-dirs.dirs"

# A free display is one without lock file or socket; it is ours once its lock file
# names our X server (another program may have raced us for it: then try the next).
x_server_is_ours() {
  local number=$1 pid=$2
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || return 1
    local owner
    owner=$({ tr -d '[:space:]' <"/tmp/.X$number-lock"; } 2>/dev/null || true)
    [[ -n $owner && $owner != "$pid" ]] && return 1
    [[ $owner == "$pid" ]] && xdpyinfo -display ":$number" >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  return 1
}
for number in $(seq 20 219); do
  [[ -e /tmp/.X$number-lock || -e /tmp/.X11-unix/X$number ]] && continue
  start xvfb Xvfb ":$number" -screen 0 1920x1080x24 -nolisten tcp -noreset
  if x_server_is_ours "$number" "${groups[-1]}"; then
    export DISPLAY=":$number"
    break
  fi
  kill -KILL -- "-${groups[-1]}" 2>/dev/null || true
  unset 'groups[-1]'
done
[[ -n ${DISPLAY:-} ]] || { say "no free X display"; exit 1; }
start openbox openbox --sm-disable
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
wait_for 10 wm_ready || say "openbox did not start; going on without a window manager"

# dbus-run-session gives the shell a session bus and takes it down when the shell ends.
start shell dbus-run-session -- "$shell"
page_shown() {
  "$python" - "$suite" <<'EOF'
import json, sys, urllib.request
reports = json.load(urllib.request.urlopen(sys.argv[1] + "/__reports", timeout=2))
sys.exit(0 if any(r["data"].get("tipo") == "caricata" for r in reports) else 1)
EOF
}
if ! wait_for 60 page_shown; then
  say "the suite's page did not show within 60 s; the shell said:"
  cat "$work/shell.err" >&2
  exit 1
fi
# The first frame of a page comes a few seconds after it loaded (software rendering):
# shoot until the middle of the screen, inside the centred window's page, has content.
mkdir -p "$(dirname "$screenshot")"
painted() {
  import -window root "$screenshot" &&
    (($(convert "$screenshot" -crop 800x400+560+340 -format %k info:) > 16))
}
if wait_for 20 painted; then
  sleep 2 # the rest of the page follows its first frame
  import -window root "$screenshot"
else
  say "the page looks blank in the screenshot"
fi
say "the shell shows the demo suite; screenshot: $screenshot"
echo "$screenshot"
