#!/usr/bin/env bash
# Runs a command on this X display as a desktop user's windows open: framed by a window
# manager with a title bar, beside a panel along the screen's foot (the window manager's
# own margin there, which it leaves out of the work area as it does a panel's strip).
set -u
config=$(mktemp -d)
cat >"$config/rc.xml" <<'XML'
<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <margins><top>0</top><bottom>32</bottom><left>0</left><right>0</right></margins>
</openbox_config>
XML
manager=
# The program reads the work area as it starts: it must be the window manager's by then. On
# a machine busy with other test displays, the window manager may find the display not yet
# answering and give up at once, so it is started again until the work area is its own.
for _ in $(seq 600); do
  xprop -root _NET_WORKAREA 2>/dev/null | grep -q '=' && break
  if [ -z "$manager" ] || ! kill -0 "$manager" 2>/dev/null; then
    openbox --config-file "$config/rc.xml" &
    manager=$!
  fi
  sleep 0.05
done
xprop -root _NET_WORKAREA 2>/dev/null | grep -q '=' || echo "framed-session: no window manager took the display" >&2
# A work area set is not yet a window manager framing what maps: a window mapped a moment
# too soon may stay bare. A probe window is mapped and waited for until it is framed (its
# parent no longer the root).
probe=korvelo-frame-probe-$$
xev -name "$probe" >/dev/null 2>&1 &
prober=$!
for _ in $(seq 600); do
  tree=$(xwininfo -name "$probe" -tree 2>/dev/null)
  root=$(sed -n 's/.*Root window id: \(0x[0-9a-f]*\).*/\1/p' <<<"$tree")
  parent=$(sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p' <<<"$tree")
  [ -n "$parent" ] && [ "$parent" != "$root" ] && break
  sleep 0.05
done
[ -n "$parent" ] && [ "$parent" != "$root" ] || echo "framed-session: the window manager framed no probe window" >&2
kill "$prober" 2>/dev/null
wait "$prober" 2>/dev/null
"$@"
status=$?
kill -0 "$manager" 2>/dev/null || echo "framed-session: the window manager had ended" >&2
kill "$manager" 2>/dev/null
wait "$manager" 2>/dev/null
rm -rf "$config"
exit "$status"
