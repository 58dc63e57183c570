#!/usr/bin/env bash
# Takes the README's window pictures from the real program as a user sees it: on a laptop's
# 1366 x 768 screen (Xvfb), framed by a window manager with a title bar beside a panel, with
# a day's photographs (scripts/screenshot-photos.py) on the contact sheet with a selection,
# one of them in the preview, and a card of them in the ingest window. The program runs
# with settings, a home and a session bus of its own; nothing of the user's is read or
# changed. Writes optimised PNGs to OUT_DIR (docs/screens/desktop when none is given).
# Usage: screenshots.sh [OUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ -z "${KORVELO_SCREENSHOT_SESSION:-}" ]]; then
  out=$(realpath -m "${1:-docs/screens/desktop}")
  build_dir=$(realpath "${KORVELO_BUILD_DIR:-build}")
  bash scripts/build.sh --target korvelo
  work=$(mktemp -d)
  trap 'rm -rf --one-file-system "$work"' EXIT

  # A user's home past the first launch: the welcome and the Space Saver offer seen, the
  # contact sheet one by one with cells small enough for three rows of six, and the ingest's
  # copy and backup folders chosen.
  home="$work/home"
  mkdir -p "$home/.config/Korvelo" "$home/.local/share" "$home/.cache" "$work/runtime" "$out" \
    "$home/Pictures/Ingested" "$work/media/Backup"
  chmod 700 "$work/runtime"
  cat >"$home/.config/Korvelo/Defaults.json" <<JSON
{
"cullModeDefault": "single",
"ingestBackup": "$work/media/Backup",
"ingestPMSecondary": true,
"ingestPrimary": "$home/Pictures/Ingested",
"spaceSaverOffered": true,
"thumbSize": {"\$double": 150},
"welcomeShown": true
}
JSON

  # The day's frames in its Pictures, dated one to three minutes apart from the morning on,
  # as one camera writes them; then a card holding the same frames.
  folder="$home/Pictures/Smith Wedding"
  /usr/bin/python3 scripts/screenshot-photos.py "$folder" >/dev/null
  taken=$(date -u -d '2026-06-13 10:02:00' +%s)
  for photo in "$folder"/*.JPG; do
    stamp=$(date -u -d "@$taken" '+%Y:%m:%d %H:%M:%S')
    printf '%s\n' "-AllDates=$stamp" "-OffsetTimeOriginal=+02:00" "$photo" -execute
    taken=$((taken + 60 + (taken % 7) * 20))
  done >"$work/dates.args"
  exiftool -@ "$work/dates.args" -common_args -q -overwrite_original >/dev/null
  card="$work/media/NIKON D750"
  mkdir -p "$card/DCIM/100ND750"
  cp -p "$folder"/*.JPG "$card/DCIM/100ND750/"

  env KORVELO_SCREENSHOT_SESSION=1 SCREENSHOT_PROGRAM="$build_dir/Korvelo/korvelo" SCREENSHOT_OUT="$out" \
    SCREENSHOT_FOLDER="$folder" SCREENSHOT_CARD="$card" HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$work/runtime" \
    bash tests/support/display-session.sh 1366x768x24 \
    bash tests/support/framed-session.sh dbus-run-session -- bash "$0"
  # Photographs make large PNGs: fewer colours, then the smallest coding of them.
  for picture in "$out"/*.png; do
    if ! pngquant --force --quality 70-95 --output "$picture" "$picture"; then
      echo "screenshots: $picture kept in full colour" >&2
    fi
    optipng -quiet -o2 -strip all "$picture"
    echo "$picture $(stat -c %s "$picture") bytes"
  done
  exit 0
fi

# ---- On the display, under the window manager, on the session bus ----------------------

# Waits, up to two minutes, for a window whose title holds TEXT; prints its id.
window_titled() {
  for _ in $(seq 240); do
    if id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1) && [[ -n "$id" ]]; then
      echo "$id"
      return 0
    fi
    sleep 0.5
  done
  echo "screenshots: no window titled \"$1\" showed" >&2
  xwininfo -root -tree >&2
  return 1
}

# The whole screen, as the user sees it, into NAME.png once it has stopped changing:
# thumbnails and previews are drawn a while after their window shows.
shot() {
  local last='' now
  for _ in $(seq 120); do
    sleep 1
    ffmpeg -loglevel error -y -f x11grab -video_size 1366x768 -i "$DISPLAY" -frames:v 1 "$SCREENSHOT_OUT/$1.png"
    now=$(md5sum <"$SCREENSHOT_OUT/$1.png")
    [[ "$now" == "$last" ]] && return 0
    last=$now
  done
  echo "screenshots: the screen did not settle for $1" >&2
  return 1
}

# Ends the program (this bus's, by its process id) and waits for it to save and leave.
end_program() {
  kill -TERM "$1"
  wait "$1" || true
}

keys() { xdotool key --clearmodifiers --delay 150 "$@"; }

"$SCREENSHOT_PROGRAM" "$SCREENSHOT_FOLDER" &
program=$!
sheet=$(window_titled "Smith Wedding")
xdotool windowactivate --sync "$sheet"
# A cull under way: stars and colour classes on some frames, then four frames selected.
keys Right alt+4 Right Right alt+5 ctrl+1 Right alt+3 Right Right alt+4 Right Right Right alt+5 ctrl+2
keys Right Right Right alt+5 ctrl+1 Right Right Right alt+4 Left Left Left shift+Right shift+Right shift+Right
# The pointer off the sheet, in the panel's strip, as the hand is on the keyboard.
xdotool mousemove 1300 760
shot contact-sheet
keys ctrl+r
window_titled "DSC_" >/dev/null
shot preview
keys Escape
end_program "$program"

"$SCREENSHOT_PROGRAM" --ingest "$SCREENSHOT_CARD" &
program=$!
window_titled "Ingest" >/dev/null
# The card is among the folders and drives: the window opens on the cards the desktop
# mounted. The window stands in the screen's middle, its "Folders or Drives" button here.
xdotool mousemove 734 90 click 1 mousemove 1300 760
shot ingest
end_program "$program"
