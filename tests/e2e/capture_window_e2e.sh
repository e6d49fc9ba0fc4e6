#!/usr/bin/env bash
# The window's capture keys under Xvfb, pressed with xdotool: F12 twice records boardad
# into boardad-0001.gif (and boardad, which ends on any key it sees, goes on), and
# Shift+PrintScreen on applicant's last screen writes applicant-0001.ans, which reads
# back to the page the headless frontend dumps for the same keys.
#
#   capture_window_e2e.sh CAPTURE_WINDOW_CHECK APPLICANT BOARDAD
#
# Exits 77 (skipped), saying why, only when no X server can be started here, and never
# under CI (CI set), where that is a failure.
set -uo pipefail
check=$(realpath "$1") applicant=$(realpath "$2") boardad=$(realpath "$3")

work=$(mktemp -d /tmp/capture_window_e2e.XXXXXX)
. "$(dirname "$(realpath "$0")")/../support/xvfb.sh"
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb capture_window_e2e "$work"

# until_true TRIES COMMAND...: runs COMMAND every 0.1 s until it succeeds.
until_true() {
  local tries=$1
  shift
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# start NAME BINARY: the program in a window, in $work/NAME; sets pid, win, dir.
start() {
  dir=$work/$1
  mkdir -p "$dir"
  (cd "$dir" && exec "$2" >"$dir/out" 2>"$dir/err") &
  pid=$!
  win=$(find_window "^$1") || { fail "$1: no window appeared: $(cat "$dir/err")"; return 1; }
  timeout 10 xdotool windowfocus --sync "$win"
}

said() { grep -q "$1" "$dir/err"; }
title_has() { [[ "$(xdotool getwindowname "$win" 2>/dev/null)" == *"$1"* ]]; }
# The window shows a picture other than the one in $1.
moved() {
  timeout 10 import -window "$win" "$work/now.png" 2>/dev/null && ! cmp -s "$1" "$work/now.png"
}

# --- boardad: F12, the animation goes on, F12 again: a GIF of it.
if start boardad "$boardad"; then
  xdotool key F12
  if until_true 300 said "recording boardad-0001.gif"; then
    # Once the window has shown a new picture after the start, the recording has more
    # than its first frame.
    timeout 10 import -window "$win" "$work/before.png"
    until_true 300 moved "$work/before.png" || fail "boardad: the picture does not move while recording"
    title_has "recording" || fail "boardad: the title does not say it records"
    xdotool key F12
    if until_true 300 said "saved boardad-0001.gif"; then
      out=$("$check" gif "$dir/boardad-0001.gif" 320 200) && echo "ok: boardad: F12 twice: $out" ||
        fail "boardad: $out"
    else
      fail "boardad: the second F12 did not end the recording: $(cat "$dir/err")"
    fi
    kill -0 "$pid" 2>/dev/null && ! title_has "ended" && echo "ok: boardad: F12 never reached the program" ||
      fail "boardad: F12 ended the advertisement"
    # In mode 13h there is no text page to save.
    xdotool key shift+Print
    until_true 100 said "no .ans file: the screen is not in text mode" || fail "boardad: Shift+PrintScreen in mode 13h"
    [ -e "$dir/boardad-0001.ans" ] && fail "boardad: an .ans file in mode 13h"
  else
    fail "boardad: F12 started no recording: $(cat "$dir/err")"
  fi
  xdotool key space
  until_true 100 title_has "ended" && xdotool key space
  until_true 100 eval '! kill -0 $pid 2>/dev/null' || fail "boardad: did not end"
fi

# --- applicant: Escape leaves the credits; Shift+PrintScreen saves them as .ans.
mkdir -p "$work/headless"
printf 'key Esc\nat-exit dump page\n' >"$work/headless/script"
(cd "$work/headless" && MORVA_VIDEO=headless MORVA_SCRIPT=script "$applicant" >/dev/null 2>&1) ||
  fail "applicant headless did not run"
if start applicant "$applicant"; then
  xdotool key Escape
  if until_true 300 title_has "ended"; then
    xdotool key shift+Print
    if until_true 100 said "saved applicant-0001.ans"; then
      out=$("$check" ans "$dir/applicant-0001.ans" "$work/headless/page.text") &&
        echo "ok: applicant: Shift+PrintScreen wrote the credits page as .ans" || fail "applicant: $out"
    else
      fail "applicant: Shift+PrintScreen wrote no .ans: $(cat "$dir/err")"
    fi
    [ -e "$dir/applicant-0001.png" ] && fail "applicant: Shift+PrintScreen also wrote a PNG"
    xdotool key space
  else
    fail "applicant: Escape did not end it"
  fi
  until_true 100 eval '! kill -0 $pid 2>/dev/null' || fail "applicant: did not end"
fi

[ "$failures" -gt 0 ] && { echo "--- Xvfb's log:"; cat "$work/xvfb.log"; }
echo "capture_window_e2e: $failures failed"
[ "$failures" -eq 0 ]
