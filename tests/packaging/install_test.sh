#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks the layout, that the
# installed headless runner plays the level 1 fight exactly as the build
# tree's does, and that playing writes nothing below the prefix.
# Usage: install_test.sh CMAKE BUILD_DIR GOLDEN_DIR
set -euo pipefail
cmake=$1 build=$2 golden=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
"$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log"

fail=0
for f in bin/starvane bin/starvane-headless bin/starvane-levelcheck lib/starvane/libvexel.so \
         share/starvane/1.smf share/starvane/2.smf share/starvane/3.smf share/starvane/notex.bmp \
         share/starvane/Ships/Talon.png share/starvane/Ships/TalonNorm.png share/starvane/Tiles/0.png \
         share/starvane/LiberationMono-Regular.ttf share/applications/starvane.desktop \
         share/icons/hicolor/64x64/apps/starvane.png share/icons/hicolor/256x256/apps/starvane.png; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; fail=1; }
done
# The build tree's programs and library stay out of share/.
for f in starvane starvane-headless libvexel.so; do
  [ ! -e "$prefix/share/starvane/$f" ] || { echo "installed into share/starvane: $f"; fail=1; }
done

touch "$tmp/before"
sleep 0.01
play() { # program, name
  local cfg=$tmp/config-$2
  mkdir -p "$cfg/Starvane!" "$tmp/$2"
  cp "$golden/level1_fight.ini" "$cfg/Starvane!/settings.ini"
  # From a folder of its own, with relative outputs: they must land there.
  (cd "$tmp/$2" && XDG_CONFIG_HOME=$cfg "$1" --replay "$golden/level1_fight.replay" --frames 700 \
     --report report.json --shot 700:shot.png)
  grep -v '"settingsFile"' "$tmp/$2/report.json" >"$tmp/$2/report.txt"
}
play "$prefix/bin/starvane-headless" installed
play "$build/Starvane/starvane-headless" built
cmp -s "$tmp/installed/report.txt" "$tmp/built/report.txt" ||
  { echo "the reports differ:"; diff "$tmp/installed/report.txt" "$tmp/built/report.txt" | head; fail=1; }
cmp -s "$tmp/installed/shot.png" "$tmp/built/shot.png" || { echo "frame 700 differs"; fail=1; }
grep -q '"PlayerX": null' "$tmp/installed/report.txt" && { echo "no mission was played"; fail=1; }
written=$(find "$prefix" -newer "$tmp/before")
[ -z "$written" ] || { echo "written below the prefix:"; echo "$written"; fail=1; }

"$prefix/bin/starvane-levelcheck" "$prefix/share/starvane/1.smf" >"$tmp/check.txt" ||
  { echo "starvane-levelcheck fails on the installed level 1:"; cat "$tmp/check.txt"; fail=1; }
[ $fail -eq 0 ] && echo "installed game plays like the build tree's"
exit $fail
