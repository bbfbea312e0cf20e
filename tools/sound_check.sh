#!/usr/bin/env bash
# Records what the game sounds like and draws it: the real game under Xvfb
# with SDL's disk audio driver, driven by xdotool through the menus (moves, a
# refused purchase, a purchase), into level 1 (engine, minigun fire) and
# back to the pause menu; then starvane-soundview draws the recording.
#
#   tools/sound_check.sh [BUILD_DIR] [OUT.png]
# Needs xvfb-run and xdotool (the test packages of tools/deps.sh).
set -euo pipefail
build=${1:-build/release}
out=${2:-$build/sound-check.png}
game="$build/Starvane/starvane"
view="$build/bin/starvane-soundview"
for f in "$game" "$view"; do [ -x "$f" ] || { echo "missing $f: build first" >&2; exit 1; }; done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config/Starvane!"
printf '[Options]\nVolume=3\n' >"$work/config/Starvane!/settings.ini"

cat >"$work/play.sh" <<'PLAY'
set -u
XDG_CONFIG_HOME="$WORK/config" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/out.raw" "$GAME" 2>"$WORK/err" &
pid=$!
win=""
for i in $(seq 1 100); do
  # A count of frames in the caption: the window the game settled on (it
  # may open one and make it again for the way it presents).
  win=$(xdotool search --name '^[1-9][0-9]*$' 2>/dev/null | head -n 1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { kill $pid; exit 1; }
xdotool windowfocus "$win" 2>/dev/null || true
key() { xdotool key --window "$win" "$1"; sleep 0.35; }
sleep 0.5
key Return                   # Играть: the shop
key Down; key Down           # onto the weapons
key Return                   # the weapon list
key Down; key Down; key Return   # rockets: too dear, refused
key Up; key Return           # the minigun: bought
key Up; key Return           # Вперед!: level 1
sleep 1
xdotool mousemove --window "$win" 600 300
xdotool keydown --window "$win" d; sleep 1.2; xdotool keyup --window "$win" d
xdotool mousedown --window "$win" 1; sleep 1.5; xdotool mouseup --window "$win" 1
sleep 1
xdotool keydown --window "$win" w; xdotool mousedown --window "$win" 1; sleep 1.5
xdotool keyup --window "$win" w; xdotool mouseup --window "$win" 1
sleep 0.8
key Escape                   # pause: the engine fades out
sleep 1.5
kill -TERM $pid
wait $pid
PLAY
WORK="$work" GAME="$(realpath "$game")" xvfb-run -a -s '-screen 0 1024x768x24' bash "$work/play.sh"
if [ -s "$work/err" ]; then echo "game's stderr:"; cat "$work/err"; fi
"$view" --raw 44100 2 "$work/out.raw" "$out"
