#!/usr/bin/env bash
# Installs the Debian package with apt on a clean Debian 12 root (debootstrap from the
# mirror this machine's apt uses), starts the program from its desktop entry under Xvfb with
# a folder of photos, waits for its window to show the folder, and removes the package
# again: nothing of it may stay behind but the user's own files.
# Usage: install-package.sh SOURCE_DIR WORK_DIR (the package is built in WORK_DIR/build)
set -euo pipefail
source_dir=$1
work=$2
mkdir -p "$work"

# In a mount namespace of its own, so the root's mounts end with the test however it ends.
if [[ -z "${KORVELO_IN_OWN_MOUNTS:-}" ]]; then
  exec env KORVELO_IN_OWN_MOUNTS=1 unshare --mount --propagation private bash "$0" "$@"
fi

deb=$(KORVELO_PACKAGE_BUILD_DIR="$work/build" bash "$source_dir/scripts/package.sh" | tail -n 1)
root="$work/root"
rm -rf --one-file-system "$root"
mirror=$(grep -h '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{print $2; exit}')
[[ -n "$mirror" ]] || mirror=$(grep -h '^deb ' /etc/apt/sources.list 2>/dev/null | awk '{print $2; exit}')
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log"
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount --rbind /sys "$root/sys"
mount -t tmpfs tmpfs "$root/tmp"
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root DEBIAN_FRONTEND=noninteractive "$@"; }

# What the run needs that a desktop brings: a display, a session bus, a launcher (gio), a
# reader of the windows' titles and a taker of the screen's picture.
in_root apt-get update -qq
in_root apt-get install -y -qq --no-install-recommends xvfb xauth dbus-daemon libglib2.0-bin x11-utils x11-apps >"$work/tools.log"

# What the package depends on and recommends, there before it: what stays of the package
# once it is removed is then its own.
in_root apt-get satisfy -y -qq "$(dpkg-deb -f "$deb" Depends), $(dpkg-deb -f "$deb" Recommends)" >"$work/dependencies.log"

# Everything on the root but the user's files and the package manager's own records.
files_on_root() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./tmp -o -path ./root \
    -o -path ./run -o -path ./var/lib/dpkg -o -path ./var/lib/apt -o -path ./var/cache -o -path ./var/log \) -prune -o -print | sort)
}
files_on_root >"$work/before.txt"

in_root apt-get install -y -qq "/tmp/$(basename "$deb")" >"$work/install.log"

# A folder of photos, as the user has them.
folder="$root/root/Pictures/Smith Wedding"
mkdir -p "$folder"
cp "$source_dir/docs/screens/home-1366x768.png" "$folder/"

cat >"$root/tmp/launch.sh" <<'LAUNCH'
#!/bin/bash
# Opens the folder through the desktop entry, as a file manager's "Open With" does, waits
# for the window that shows it, then ends the program (the one this bus started, by its
# process id) and waits for it to save its session and leave.
set -u
gio launch /usr/share/applications/org.korvelo.Korvelo.desktop "/root/Pictures/Smith Wedding" &
for _ in $(seq 1 240); do
  if xwininfo -root -tree 2>/dev/null | grep -q 'Smith Wedding'; then
    xwininfo -root -tree | grep 'Smith Wedding' | head -n 1
    # The screen once the window has drawn its photos (two pictures alike in a row), kept
    # for whoever reads the test's output.
    for _ in $(seq 1 120); do
      sleep 0.5
      xwd -root -silent >/tmp/screen.xwd
      cmp -s /tmp/screen.xwd /tmp/installed-window.xwd && break
      mv /tmp/screen.xwd /tmp/installed-window.xwd
    done
    pid=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.GetConnectionUnixProcessID org.korvelo.Korvelo | grep -o '[0-9]\+' | tail -n 1)
    kill -TERM "$pid"
    for _ in $(seq 1 120); do
      kill -0 "$pid" 2>/dev/null || exit 0
      sleep 0.5
    done
    echo "the program did not end" >&2
    exit 1
  fi
  sleep 0.5
done
echo "no window showed the folder" >&2
xwininfo -root -tree >&2
exit 1
LAUNCH
chmod +x "$root/tmp/launch.sh"
in_root xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- /tmp/launch.sh
ffmpeg -loglevel error -y -i "$root/tmp/installed-window.xwd" "$work/installed-window.png"
echo "The installed program's window: $work/installed-window.png"

# The installed program finds its face networks among its resources.
if [[ -e "$work/build/Models/BlazeFace256.onnx" ]]; then
  probe=$(in_root korvelo --facecheck /usr/share/icons/hicolor/256x256/apps/org.korvelo.Korvelo.png || true)
  echo "$probe"
  if ! grep -q 'loaded: true' <<<"$probe"; then
    echo "The installed program does not find its face networks" >&2
    echo "0 passed, 1 failed"
    exit 1
  fi
fi

in_root apt-get purge -y -qq korvelo >"$work/remove.log"
files_on_root >"$work/after.txt"
left=$(comm -13 "$work/before.txt" "$work/after.txt")
if [[ -n "$left" ]]; then
  echo "The package left behind:" >&2
  echo "$left" >&2
  echo "0 passed, 1 failed"
  exit 1
fi
# (a failed run leaves the root in WORK_DIR to look into)
umount -R "$root/proc" "$root/dev" "$root/sys" "$root/tmp"
rm -rf --one-file-system "$root"
echo "1 passed, 0 failed"
