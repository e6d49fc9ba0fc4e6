#!/usr/bin/env bash
# The programs in a real SDL window under Xvfb: keys typed with xdotool, the window
# photographed with ImageMagick's import, and each photograph held against what the
# headless frontend draws for the same keys (scaled as the window scales).
#
#   window_e2e.sh WINDOW_SHOT_CHECK TOOLKIT_DEMO APPLICANT BOARDAD
#
# Exits 77 (skipped), saying why, only when no X server can be started here, and never
# under CI (CI set), where that is a failure.
set -uo pipefail
check=$(realpath "$1") demo=$(realpath "$2") applicant=$(realpath "$3") boardad=$(realpath "$4")

work=$(mktemp -d /tmp/window_e2e.XXXXXX)
. "$(dirname "$(realpath "$0")")/../support/xvfb.sh"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb window_e2e "$work"

# headless NAME BINARY STATUS SCRIPT: the headless frontend's shots for a script, in
# $work/NAME; the program is to end with STATUS.
headless() {
  local dir=$work/$1 status
  mkdir -p "$dir"
  printf '%s\n' "$4" >"$dir/script"
  (cd "$dir" && MORVA_VIDEO=headless MORVA_SCRIPT=script "$2" >/dev/null 2>"$dir/headless.err")
  status=$?
  [ "$status" -eq "$3" ] || fail "$1 headless: status $status, not $3: $(cat "$dir/headless.err")"
}

# Shots over 36 frames, 4 frames apart: every phase of the cursor and of blinking text.
phase_shots() {
  local prefix=$1 i
  for i in 0 1 2 3 4 5 6 7 8; do
    printf 'shot %s%d.png\n' "$prefix" "$i"
    [ "$i" -lt 8 ] && printf 'wait 57\n'
  done
}

# start NAME BINARY: runs the program in a window, working directory $work/NAME/win.
start() {
  local dir=$work/$1/win
  mkdir -p "$dir"
  (cd "$dir" && exec "$2" >"$dir/out" 2>"$dir/err") &
  pid=$!
  piddir=$dir
  pids+=("$pid")
  if ! win=$(find_window "^$1\$"); then
    fail "$1: no window appeared ($(kill -0 "$pid" 2>/dev/null && echo "still running, in $(cat /proc/$pid/wchan)" || echo ended))"
    cat "$dir/err"
    return 1
  fi
  timeout 10 xdotool windowfocus --sync "$win"
}

# expect_screen WHAT EXPECTED.png...: photographs the window until it shows one of the
# expected screens (a fade or a key's effect may still be under way), for up to 30 s.
expect_screen() {
  local what=$1 shot=$work/shot.png out
  shift
  for _ in $(seq 60); do
    if timeout 10 import -window "$win" "$shot" 2>/dev/null; then
      out=$("$check" "$shot" "$@") && { echo "ok: $what"; return 0; }
    fi
    sleep 0.5
  done
  cp "$shot" "$work/../window_e2e_last_failure.png" 2>/dev/null
  fail "$what: $out"
  return 1
}

# expect_size WHAT WIDTH HEIGHT: the window reaches that size within 20 s.
expect_size() {
  local what=$1 want="$2x$3" size=
  for _ in $(seq 200); do
    size=$(xdotool getwindowgeometry "$win" 2>/dev/null | sed -n 's/^ *Geometry: //p')
    [ "$size" = "$want" ] && { echo "ok: $what ($size)"; return 0; }
    sleep 0.1
  done
  fail "$what: the window is $size, not $want"
  return 1
}

# expect_ended: the last started program has ended and its window holds the last
# screen until a key; a key then closes it.
expect_ended() {
  local what=$1 name
  for _ in $(seq 100); do
    name=$(xdotool getwindowname "$win" 2>/dev/null) || true
    [[ "$name" == *"press a key to close"* ]] && { echo "ok: $what: holds its last screen"; xdotool key space; return 0; }
    sleep 0.1
  done
  fail "$what: the window does not show that the program ended (title: $name)"
  return 1
}

# expect_exit STATUS: the last started program ends with STATUS.
expect_exit() {
  local what=$1 want=$2 status
  for _ in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "$what: still running"
    kill "$pid"
    return 1
  fi
  wait "$pid"
  status=$?
  if [ "$status" -ne "$want" ]; then
    fail "$what: exit status $status, not $want: $(cat "$piddir/err")"
    return 1
  fi
  echo "ok: $what (status $status)"
}

# --- No display and no MORVA_VIDEO: one line that says what to set, and status 1.
msg=$(env -u DISPLAY -u WAYLAND_DISPLAY "$demo" 2>&1 </dev/null)
status=$?
if [ "$status" -ne 1 ] || [ "$(printf '%s\n' "$msg" | wc -l)" -ne 1 ] || [[ "$msg" != *MORVA_VIDEO=headless* ]]; then
  fail "without a display: status $status, message: $msg"
else
  echo "ok: without a display ($msg)"
fi

# --- The toolkit demo: a text screen with a blinking star and the cursor, then mode 13h.
headless demo "$demo" 0 "$(phase_shots t)
key Enter
wait 2000
shot g.png
key Esc"
if start toolkit_demo "$demo"; then
  expect_screen "demo: the text screen" "$work"/demo/t?.png
  xdotool key Return
  expect_screen "demo: mode 13h after Enter" "$work/demo/g.png"
  # PrintScreen writes exactly the headless frontend's PNG, under a name of its own.
  xdotool key Print Print
  for _ in $(seq 50); do [ -s "$work/toolkit_demo/win/toolkit_demo-0002.png" ] && break; sleep 0.1; done
  for n in 0001 0002; do
    cmp -s "$work/demo/g.png" "$work/toolkit_demo/win/toolkit_demo-$n.png" ||
      fail "demo: PrintScreen's toolkit_demo-$n.png is not the headless screenshot"
  done
  echo "ok: demo: PrintScreen"
  # A wider window: the picture keeps 4:3 between black bars.
  xdotool windowmove "$win" 0 0 windowsize "$win" 1200 720
  expect_screen "demo: mode 13h in a 1200x720 window" "$work/demo/g.png"
  # Alt+Enter with no window manager (as on this X server): the window covers the screen
  # itself and the picture fits it; Alt+Enter again brings the window back as it was.
  xdotool key alt+Return
  expect_size "demo: Alt+Enter covers the screen" 1280 1024
  expect_screen "demo: mode 13h full screen" "$work/demo/g.png"
  xdotool key alt+Return
  expect_size "demo: Alt+Enter again, the window as it was" 1200 720
  expect_screen "demo: mode 13h back in the window" "$work/demo/g.png"
  xdotool key Escape
  expect_ended "demo: Escape ends it"
  expect_exit "demo: Escape ends it" 0
fi

# --- applicant: the title menu, a move on it, a form's first field, typing, Ctrl+Break.
headless applicant "$applicant" 255 "wait 3000
shot menu.png
key Right
wait 500
shot menu2.png
key Enter
wait 3000
$(phase_shots f)
text Ab
wait 500
$(phase_shots a)
key Ctrl+Break"
if start applicant "$applicant"; then
  expect_screen "applicant: the title menu" "$work/applicant/menu.png"
  xdotool key Right
  expect_screen "applicant: Right moves the selection" "$work/applicant/menu2.png"
  xdotool key Return
  expect_screen "applicant: the coder form, first field" "$work"/applicant/f?.png
  xdotool type --delay 100 Ab
  expect_screen "applicant: typed into the field" "$work"/applicant/a?.png
  xdotool key ctrl+Pause
  expect_exit "applicant: Ctrl+Break" 255
fi

# --- boardad: the animation runs in the window; a key ends it.
if start boardad "$boardad"; then
  sleep 1
  timeout 10 import -window "$win" "$work/b1.png"
  sleep 0.5
  timeout 10 import -window "$win" "$work/b2.png"
  if out=$("$check" --moving "$work/b1.png" "$work/b2.png"); then
    echo "ok: boardad: the background moves"
  else
    fail "boardad: $out"
  fi
  xdotool key space
  expect_ended "boardad: a key ends it"
  expect_exit "boardad: a key ends it" 0
fi

# --- Closing: the desktop's request to quit (here SIGTERM, which SDL turns into the
# same quit event as the window's close button) ends the program with 255.
if start toolkit_demo "$demo"; then
  kill -TERM "$pid"
  expect_exit "demo: closed" 255
fi

if [ "$failures" -gt 0 ]; then
  echo "--- Xvfb's log:"
  cat "$work/xvfb.log"
fi
echo "window_e2e: $failures failed"
[ "$failures" -eq 0 ]
