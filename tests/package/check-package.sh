#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh) in a build folder of its own and checks it
# as the distribution would: every file in its place, the dependencies of what it links,
# loads by name and runs, no lintian error, a valid desktop entry and AppStream metainfo.
# Usage: check-package.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1
export KORVELO_PACKAGE_BUILD_DIR=$2
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

deb=$(bash "$source_dir/scripts/package.sh" | tail -n 1)
echo "package: $deb"
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"

expected=(
  ./usr/bin/korvelo
  ./usr/share/korvelo/C2PA/C2PA-TRUST-LIST.pem
  ./usr/share/applications/org.korvelo.Korvelo.desktop
  ./usr/share/dbus-1/services/org.korvelo.Korvelo.service
  ./usr/share/metainfo/org.korvelo.Korvelo.metainfo.xml
  ./usr/share/icons/hicolor/scalable/apps/org.korvelo.Korvelo.svg
  ./usr/share/doc/korvelo/copyright
  ./usr/share/doc/korvelo/changelog.gz
)
for side in 16 22 24 32 48 64 128 256 512; do
  expected+=("./usr/share/icons/hicolor/${side}x${side}/apps/org.korvelo.Korvelo.png")
done
# every module the build made, in the installed program's folder of modules
for module in "$KORVELO_PACKAGE_BUILD_DIR"/lib/libkorvelo-*.so; do
  expected+=("./usr/lib/korvelo/$(basename "$module")")
done
# the face networks, where the build had them
for model in "$KORVELO_PACKAGE_BUILD_DIR"/Models/*; do
  [[ -e "$model" ]] && expected+=("./usr/share/korvelo/Models/$(basename "$model")")
done
for path in "${expected[@]}"; do
  grep -qxF "$path" <<<"$contents" || fail "the package has no $path"
done

# The icon's pictures are of the sizes their folders name.
for side in 16 48 256; do
  size=$(file -b "$unpacked/usr/share/icons/hicolor/${side}x${side}/apps/org.korvelo.Korvelo.png" | grep -o '[0-9]* x [0-9]*')
  [[ "$size" == "$side x $side" ]] || fail "the ${side}-point icon is $size"
done

# The program finds its modules in the installed folder and the D-Bus service starts it
# where it is installed.
# (Qt's string literals are UTF-16)
texts=$(strings -e l "$unpacked/usr/bin/korvelo")
grep -qxF /usr/lib/korvelo <<<"$texts" || fail "the program does not look for its modules in /usr/lib/korvelo"
grep -qxF Exec=/usr/bin/korvelo "$unpacked/usr/share/dbus-1/services/org.korvelo.Korvelo.service" \
  || fail "the D-Bus service does not start /usr/bin/korvelo"
# Its updates come from the package manager: the package's program ships no feed.
if grep -q 'updates/feed' <<<"$texts"; then
  fail "the package's program checks an update feed of its own"
fi

# Dependencies: libraries the program links (Qt), those its modules link (LibRaw, FFmpeg,
# OpenCV), those it loads by name (Exiv2, libtiff), and the programs it runs.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libqt6widgets6 libjemalloc2 libraw20 libavformat59 libopencv-core406 libexiv2-27 libtiff6 \
  libblkid1 qt6-qpa-plugins curl openssh-client xdg-utils libglib2.0-bin; do
  grep -qE "(^|, |\| )$package( |,|$)" <<<"$depends" || fail "the package does not depend on $package"
done

# The software centres offer it for the media types the desktop entry opens.
desktop_types=$(grep '^MimeType=' "$unpacked/usr/share/applications/org.korvelo.Korvelo.desktop" | cut -d= -f2 | tr ';' '\n' | sed '/^$/d' | sort)
metainfo_types=$(grep -o '<mediatype>[^<]*</mediatype>' "$unpacked/usr/share/metainfo/org.korvelo.Korvelo.metainfo.xml" \
  | sed 's/<[^>]*>//g' | sort)
[[ -n "$desktop_types" && "$desktop_types" == "$metainfo_types" ]] || fail "the metainfo's media types are not the desktop entry's"

lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian finds errors"
desktop-file-validate "$unpacked/usr/share/applications/org.korvelo.Korvelo.desktop" || fail "the desktop entry is invalid"
appstreamcli validate --no-net --explain "$unpacked/usr/share/metainfo/org.korvelo.Korvelo.metainfo.xml" \
  || fail "the AppStream metainfo is invalid"

if ((failures)); then
  echo "0 passed, $failures failed"
  exit 1
fi
echo "1 passed, 0 failed"
