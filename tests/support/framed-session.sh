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
openbox --config-file "$config/rc.xml" &
manager=$!
# The program reads the work area as it starts: it must be the window manager's by then.
for _ in $(seq 200); do
  xprop -root _NET_WORKAREA 2>/dev/null | grep -q '=' && break
  sleep 0.05
done
"$@"
status=$?
kill "$manager" 2>/dev/null
wait "$manager" 2>/dev/null
rm -rf "$config"
exit "$status"
