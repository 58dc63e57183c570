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
"$@"
status=$?
kill -0 "$manager" 2>/dev/null || echo "framed-session: the window manager had ended" >&2
kill "$manager" 2>/dev/null
wait "$manager" 2>/dev/null
rm -rf "$config"
exit "$status"
