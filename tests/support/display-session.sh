#!/usr/bin/env bash
# Runs a command on an X display of its own: display-session.sh SCREEN COMMAND...
# (SCREEN as Xvfb's -screen takes it, e.g. 1920x1200x24). KORVELO_TEST_SCREEN, when set,
# takes SCREEN's place: a suite's cases run again on another screen that way.
# Xvfb chooses the display number itself (-displayfd), claiming it as it binds: xvfb-run -a
# chooses by looking for lock files first, and two suites starting in one moment can choose
# the same number, one then running on a display that is not there.
set -u
screen=${KORVELO_TEST_SCREEN:-$1}
shift
session=$(mktemp -d)
server=
finish() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$session"
}
trap finish EXIT
trap 'exit 143' TERM INT

# The server reads every cookie of its file whatever display the entry names, so the cookie
# can be written before the number is known; the clients' file names the display.
touch "$session/server" "$session/client"
cookie=$(mcookie)
xauth -q -f "$session/server" add :0 . "$cookie"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -auth "$session/server" \
  3>"$session/display" 2>"$session/log" &
server=$!

# Xvfb writes the number once it accepts connections; a machine busy with other suites can
# take long to get there, so the limit is generous and the wait ends early if Xvfb fails.
for _ in $(seq 1200); do
  [ -s "$session/display" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
if ! [ -s "$session/display" ]; then
  echo "display-session: Xvfb did not start" >&2
  cat "$session/log" >&2
  exit 1
fi
display=:$(head -n 1 "$session/display")
xauth -q -f "$session/client" add "$display" . "$cookie"
DISPLAY=$display XAUTHORITY=$session/client "$@"
