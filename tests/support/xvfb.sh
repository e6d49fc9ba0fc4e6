# Sourced by the window tests: an X server of their own, and what they share around it.
#
#   start_xvfb NAME WORK   starts Xvfb (its files in WORK), sets xvfb_pid and exports
#                          DISPLAY; when none can start it exits 77 (skipped, saying why),
#                          or 1 under CI (CI set), where a missing server is a failure.
#   find_window PATTERN    prints the id of the first window whose name matches,
#                          waiting up to 20 s for it; fails when none appeared.
#   fail MESSAGE           counts a failure in $failures.
# The caller's cleanup kills $xvfb_pid.

xvfb_pid=
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

find_window() {
  local w
  for _ in $(seq 200); do
    w=$(xdotool search --name "$1" 2>/dev/null | head -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}

start_xvfb() {
  local name=$1 work=$2 tool why skip
  for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "$name: $tool is not installed (scripts/deps installs it)"; exit 1; }
  done
  # Xvfb finds a free display number itself and writes it to fd 3.
  # -noreset: when the last client leaves, Xvfb would otherwise reset itself and turn away
  # whoever connects at that moment (the next program).
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  # A loaded machine can take a while to start it: wait up to a minute, unless it ended.
  for _ in $(seq 600); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$work/display" ]; then
    if kill -0 "$xvfb_pid" 2>/dev/null; then why="Xvfb gave no display within 60 s"; else why="Xvfb ended"; fi
    case "${CI:-}" in
      ""|false|0) echo "$name: SKIPPED: no X server here: $why:"; skip=77 ;;
      *) echo "$name: FAIL: no X server under CI: $why:"; skip=1 ;;
    esac
    cat "$work/xvfb.log"
    exit $skip
  fi
  export DISPLAY=:$(head -1 "$work/display")
  unset WAYLAND_DISPLAY MORVA_VIDEO MORVA_SCRIPT
  # Under the sanitizers: system libraries under SDL keep some allocations to the end.
  export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "${BASH_SOURCE[0]}")/window_lsan.supp"
  echo "$name: Xvfb on $DISPLAY"
}
